// The error report: its text, its log entry, its dialog and the fatal end.
#include "core/ProcessHooks.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/Stopwatch.h"
#include "platform/dataset/DataSetError.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// A log entry opens with this run of twenty-one ">" marks, so counting the run in the log counts
// the entries. QString::count also counts overlapping matches, so the length must equal the run
// that is written: a shorter one would match several times in one entry.
const QString Arrows = QString(21, u'>');

// Fixes the application name, the revision and the two contacts, so that the tests can compare
// whole texts as literals and vary only the message, the extra information and the fatal flag.
TExceptionReport Build(const QString& message, const QString& info, bool fatal = false)
{
    return BuildExceptionReport(message, info, fatal, QStringLiteral("Q11"), QStringLiteral("1.2.3.4"),
                                {QStringLiteral("+34 600 000 000"), QStringLiteral("soporte@example.org")});
}

TEST(ErrorReportText, OneLineMessage)
{
    // The message has no separator, so all of it becomes the title, trailing space included, and
    // the text starts with an empty line. The heading for additional information appears even
    // though none was given.
    const TExceptionReport r = Build(QStringLiteral("E7254ufm: ID not found. "), QString());
    EXPECT_EQ(r.Title, QStringLiteral("E7254ufm: ID not found. "));
    EXPECT_EQ(r.Text, CRLF + QStringLiteral("ADDITIONAL INFORMATION - INFORMACIÓN ADICIONAL") + CRLF + CRLF +
                          QStringLiteral("Application: Q11") + CRLF + QStringLiteral("Revision: 1.2.3.4"));
    EXPECT_EQ(r.DialogTitle, QStringLiteral("ERROR E7254ufm: ID not found. "));
    EXPECT_EQ(r.Button, QStringLiteral("Continue=Close this message and continue."));
    // The contact lines belong to the dialog text, where the e-mail address is shown in capitals
    // although it was passed in lower case.
    EXPECT_TRUE(r.DialogText.contains(QStringLiteral("Call or WhatsApp at phone number: +34 600 000 000") + CRLF +
                                      QStringLiteral("or Email to: SOPORTE@EXAMPLE.ORG")));
}

TEST(ErrorReportText, InfoItemsAndFurtherLines)
{
    const TExceptionReport r = Build(QStringLiteral("Fallo"), QStringLiteral("uno|dos"));
    // The log keeps the whole report on one line after the marks: each line break of the text
    // turns into "|", so "||" stands for an empty line.
    EXPECT_EQ(r.LogEntry, Arrows + CRLF + QStringLiteral("Exception: Fallo||ADDITIONAL INFORMATION - INFORMACIÓN "
                                                          "ADICIONAL|uno|dos||Application: Q11|Revision: 1.2.3.4"));
    EXPECT_TRUE(r.Text.contains(QStringLiteral("uno") + CRLF + QStringLiteral("dos") + CRLF + CRLF));

    // CR LF and "|" both separate lines; the path becomes the first line of the text.
    const TExceptionReport path = Build(QStringLiteral("E376umd: Traslation file not found.|/opt/q11/English.Traslate_Q11\r\nsegunda"),
                                        QString());
    // The title ends at the first separator. What follows moves to the text, ahead of the
    // additional information.
    EXPECT_EQ(path.Title, QStringLiteral("E376umd: Traslation file not found."));
    EXPECT_TRUE(path.Text.startsWith(QStringLiteral("/opt/q11/English.Traslate_Q11") + CRLF + QStringLiteral("segunda") + CRLF + CRLF));
}

TEST(ErrorReportText, FatalReportSaysSoAndOffersClose)
{
    const TExceptionReport r = Build(QStringLiteral("Arranque"), QString(), true);
    // The fatal notice, in both languages, comes before the additional information, and the button
    // text changes from Continue to Close.
    EXPECT_TRUE(r.Text.startsWith(CRLF + QStringLiteral("THE PROGRAM CANNOT CONTINUE") + CRLF +
                                  QStringLiteral("EL PROGRAMA NO PUEDE CONTINUAR") + CRLF + CRLF));
    EXPECT_EQ(r.Button, QStringLiteral("Close=Close this message and finalize program."));
}

TEST(ErrorReportText, PasswordsNeverReachTheReport)
{
    // The secrets sit in both the message and the information, after ":" or "=", with or without a
    // space, and end at "|", at ";" or at the end of the text. HashClave checks a longer name that
    // ends in a known one.
    const TExceptionReport r = Build(QStringLiteral("E10: fallo al guardar|Nombre:Ana|Clave:secreto1|HashClave:123456|Edad:30"),
                                     QStringLiteral("password=hunter2|PWD: abc;Contraseña:xyz"));
    // The log entry and the dialog text are separate strings, so each secret is looked for in
    // both.
    for (const char* secret : {"secreto1", "123456", "hunter2", "abc", "xyz"}) {
        EXPECT_FALSE(r.LogEntry.contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(r.DialogText.contains(QLatin1String(secret))) << secret;
    }
    // Only the values are masked. The items around them survive, which shows that a mask stops at
    // the next "|".
    EXPECT_TRUE(r.LogEntry.contains(QStringLiteral("Nombre:Ana|Clave:***|HashClave:***|Edad:30")));
    // A word that only looks like a name is left alone.
    EXPECT_EQ(RedactPasswords(QStringLiteral("Clave incorrecta")), QStringLiteral("Clave incorrecta"));
}

// Runs the full report without a user: one hook answers the dialog, another counts the requests to
// end the program, and the log goes to a temporary folder. Hooks, fatal flag and log name outlive
// a test, and the lambdas hold a pointer to the fixture, so TearDown must clear them before the
// fixture is destroyed.
class ErrorReportShow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetErrorLogFileName(dir.filePath(QStringLiteral("q11.ErrorLog.Txt")));
        Hooks().terminateAfterFatalReport = ([this] { ++terminations; });
        // Records title and buttons joined by "#" and returns the next prepared answer. With none
        // left it returns 1, the button, because the report asks again after a 0 and would
        // otherwise never finish.
        Hooks().messageDlgChoice = ([this](const QString& title, const QString&, const QString& buttons, int, bool) {
            shown << title + u'#' + buttons;
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
        ErrorFatal = false;
    }
    void TearDown() override
    {
        ErrorFatal = false;
        Hooks().messageDlgChoice = nullptr;
        Hooks().terminateAfterFatalReport = nullptr;
        SetErrorLogFileName(QString());
    }
    QString Log() const
    {
        QFile f(dir.filePath(QStringLiteral("q11.ErrorLog.Txt")));
        // A log that cannot be opened reads as empty text, so a test that expects an entry fails
        // on its own check.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QStringList shown;
    QList<int> answers;
    int terminations = 0;
};

TEST_F(ErrorReportShow, RepeatsUntilAnsweredAndEndsTheProgramWhenFatal)
{
    ErrorFatal = true;
    answers = {0, 0, 1}; // Escape twice, then the button
    ShowExceptionReport(AppError(QStringLiteral("E1abc: arranque")), QStringLiteral("detalle"));
    // Answers 0, 0 and 1 make three dialogs, but the program is asked to end just once, after the
    // last of them.
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.first(), QStringLiteral("ERROR E1abc: arranque#Close=Close this message and finalize program."));
    EXPECT_EQ(terminations, 1);
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral(" : ") + Arrows + CRLF + QStringLiteral("Exception: E1abc: arranque||THE PROGRAM CANNOT CONTINUE|")));
    EXPECT_TRUE(log.contains(QStringLiteral("|detalle||Application: ")));
}

TEST_F(ErrorReportShow, NotFatalContinues)
{
    ShowExceptionReport(std::runtime_error("plain failure"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), QStringLiteral("ERROR plain failure#Continue=Close this message and continue."));
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(Log().count(Arrows), 1);
    ShowExceptionReport(QStringLiteral("segundo"));
    // A second report adds its entry to the log and leaves the first one in place.
    EXPECT_EQ(Log().count(Arrows), 2);
}

// Every exception of the program shares one base: its text reaches the dialog
// as written, accents and all, whatever layer raised it.
TEST_F(ErrorReportShow, EveryProgramErrorShowsItsTextAsWritten)
{
    const QString text = QStringLiteral("Índice dañado en «Año»: ñ");
    // Exception pointers let four unrelated constructors share one array while each keeps its own
    // type. Rethrowing one and catching the base proves the inheritance: a type outside it would
    // escape the handler and fail the test.
    const std::exception_ptr errors[] = {
        std::make_exception_ptr(AppError(text)), std::make_exception_ptr(db::DbError(text)),
        std::make_exception_ptr(dataset::DataSetError(text)), std::make_exception_ptr(ini::IniError(text))};
    for (const std::exception_ptr& error : errors) {
        try {
            std::rethrow_exception(error);
        } catch (const Q11Error& e) {
            // The text must come out of what() as UTF-8, since reading it in any other encoding
            // would spoil the accents.
            EXPECT_EQ(QString::fromUtf8(e.what()), text);
            ShowExceptionReport(e);
        }
    }
    ASSERT_EQ(shown.size(), 4);
    for (const QString& title : shown)
        EXPECT_TRUE(title.startsWith(QStringLiteral("ERROR ") + text + u'#')) << title.toStdString();
}

// Without a hook of its own, a fatal report tells the application to end, so
// that waits still running return at once.
TEST_F(ErrorReportShow, FatalReportTellsTheApplicationToTerminate)
{
    // Removes the counter installed by SetUp, so that the default way of ending runs instead.
    Hooks().terminateAfterFatalReport = nullptr;
    ErrorFatal = true;
    ShowExceptionReport(QStringLiteral("E2abc: arranque"));
    EXPECT_TRUE(ApplicationTerminating());
    QElapsedTimer timer;
    timer.start();
    // The wait asks for two minutes. Returning in less than thirty seconds shows that it was cut
    // short, with ample margin for a slow machine.
    WaitMs(120000, 10);
    EXPECT_LT(timer.elapsed(), 30000);
    // The terminating state belongs to the whole process, so it is taken back before other tests
    // need their waits to last.
    ResetApplicationTerminate();
}

TEST_F(ErrorReportShow, UnwritableLogDoesNotStopTheReport)
{
    // The folder does not exist, so the log cannot be created. The dialog must still appear, and
    // no error may leave the call.
    SetErrorLogFileName(dir.filePath(QStringLiteral("no/such/folder/q11.ErrorLog.Txt")));
    ShowExceptionReport(QStringLiteral("sin log"));
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
