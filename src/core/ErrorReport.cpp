#include "core/ErrorReport.h"

#include "core/ProcessHooks.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LogFile.h"
#include "core/Stopwatch.h"
#include "core/TextRoutines.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

bool ErrorFatal = false;

namespace {

const QString CRLF = QStringLiteral("\r\n");

SupportContact& Contact()
{
    static SupportContact contact;
    return contact;
}

QString& LogFileOverride()
{
    static QString fileName;
    return fileName;
}

// Told like every other request to end, so that running waits and loops stop
// too; the run ends with an error code.
void TerminateAfterFatalReport()
{
    RequestApplicationTerminate(1);
}

QString MessageOf(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const Q11Error*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

// The lines of a "|"-list, read as the separated-field routines read them.
QStringList MessageLines(const QString& message)
{
    QStringList lines;
    const int count = PipeFieldCount(message);
    for (int i = 1; i <= count; ++i)
        lines.append(PipeField(message, i));
    return lines;
}

} // namespace

void SetSupportContact(const SupportContact& contact)
{
    Contact() = contact;
}

const SupportContact& GetSupportContact()
{
    return Contact();
}

QString RedactPasswords(const QString& text)
{
    // An item begins the text or follows a separator ("|", a line break, a
    // blank, ";" or ","); its value runs to the next "|", ";" or line break.
    static const QRegularExpression item(
        QStringLiteral("(^|[|\\r\\n\\s;,])((?:Hash)?Clave\\w*|Passw(?:or)?d\\w*|Pwd|Contrase(?:ñ|n)a)(\\s*[:=]\\s*)[^|;\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(item, QStringLiteral("\\1\\2\\3***"));
    return result;
}

TExceptionReport BuildExceptionReport(const QString& message, const QString& Info, bool fatal,
                                      const QString& applicationTitle, const QString& revision,
                                      const SupportContact& contact)
{
    QString cleanMessage = RedactPasswords(message);
    const QStringList lines = MessageLines(cleanMessage.replace(CRLF, QStringLiteral("|")));

    TExceptionReport r;
    r.Title = lines.value(0);
    for (int i = 1; i < lines.size(); ++i)
        r.Text += lines.at(i) + CRLF;
    if (fatal)
        r.Text += CRLF + QStringLiteral("THE PROGRAM CANNOT CONTINUE") + CRLF + QStringLiteral("EL PROGRAMA NO PUEDE CONTINUAR") + CRLF;
    r.Text += CRLF + QStringLiteral("ADDITIONAL INFORMATION - INFORMACIÓN ADICIONAL");
    if (!Info.isEmpty())
        r.Text += CRLF + RedactPasswords(Info).replace(u'|', CRLF);
    if (!r.Text.endsWith(CRLF))
        r.Text += CRLF + CRLF;
    r.Text += QStringLiteral("Application: ") + applicationTitle + CRLF + QStringLiteral("Revision: ") + revision;

    r.LogEntry = QString(21, u'>') + CRLF + QStringLiteral("Exception: ") + r.Title + u'|' +
                 QString(r.Text).replace(CRLF, QStringLiteral("|"));

    r.DialogTitle = QStringLiteral("ERROR ") + r.Title;
    r.DialogText = r.Text + CRLF + CRLF +
                   QStringLiteral("If you need more information you can call (or send a Photo) of this message to:") + CRLF +
                   QStringLiteral("Call or WhatsApp at phone number: ") + contact.Telefono + CRLF +
                   QStringLiteral("or Email to: ") + contact.Email.toUpper() + CRLF;
    r.Button = fatal ? QStringLiteral("Close=Close this message and finalize program.")
                     : QStringLiteral("Continue=Close this message and continue.");
    return r;
}

QString ErrorLogFileName()
{
    if (!LogFileOverride().isEmpty())
        return LogFileOverride();
    return AppFileWithExtension(QStringLiteral(".ErrorLog.Txt"));
}

void SetErrorLogFileName(const QString& fileName)
{
    LogFileOverride() = fileName;
}

void ShowExceptionReport(const std::exception& E, const QString& Info)
{
    ShowExceptionReport(MessageOf(E), Info);
}

void ShowExceptionReport(const QString& message, const QString& Info)
{
    const bool fatal = ErrorFatal;
    TExceptionReport report;
    try {
        report = BuildExceptionReport(message, Info, fatal, QCoreApplication::applicationName(), FileVersionStr(),
                                      Contact());
        AppendToLog(report.LogEntry, ErrorLogFileName());
    } catch (...) {
        // The report never raises; a failing log is ignored.
    }

    try {
        if (Hooks().messageDlgChoice && !Hooks().unattended) {
            while (CallMessageDlgChoice(report.DialogTitle, report.DialogText, report.Button, 1, true) != 1) {
            }
        } else {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(report.DialogTitle), qPrintable(report.Text));
        }
    } catch (...) {
        // A dialog that fails cannot stop the report: the entry is in the log.
    }

    if (fatal) {
        if (Hooks().terminateAfterFatalReport)
            Hooks().terminateAfterFatalReport();
        else
            TerminateAfterFatalReport();
    }
}
