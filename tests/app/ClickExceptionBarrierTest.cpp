// An exception escaping a button's click handler in the running program's
// main window: it reaches the error report (and its log), the program goes
// on, and the window's buttons still answer.
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

// Checks the whole path of an error thrown in a click: a real mouse event runs the button's
// handler, the exception leaves it, and the outcome is read from the dialog title, the log file
// and the window itself. SetUp points the log at a file under the test's root and replaces the
// message dialog with a hook that stores titles in reports, so nothing waits for a user. The
// window must be built after these hooks and dropped before the fixture is torn down.
class ClickExceptionBarrierTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        logFile = root.filePath(QStringLiteral("q11.ErrorLog.Txt"));
        SetErrorLogFileName(logFile);
        Hooks().messageDlgChoice = [this](const QString& title, const QString&, const QString&, int, bool) {
            reports << title;
            // Answers as if a button had been pressed, so the report returns at once and the click
            // can finish.
            return 1;
        };
        Hooks().sessionExists = [] { return true; };
        // Cleared here so that the check after the first click shows that the report did not set
        // it.
        ErrorFatal = false;
        window = std::make_unique<TFrmMDI>(*context);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        SetErrorLogFileName(QString());
        ProgramFixture::TearDown();
    }
    QString log() const
    {
        // A log that cannot be opened reads as empty text, so a report that was never written
        // fails the contains check.
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QString logFile;
    QStringList reports;
    std::unique_ptr<TFrmMDI> window;
};

} // namespace

TEST_F(ClickExceptionBarrierTest, AThrowingClickIsReportedAndTheProgramGoesOn)
{
    // Both buttons are children of the window, which deletes them in TearDown.
    auto* failing = new PaintedImageButton(PaintedButtonKind::Generic, window.get());
    auto* working = new PaintedImageButton(PaintedButtonKind::Generic, window.get());
    failing->setGeometry(10, 10, 54, 33);
    working->setGeometry(80, 10, 54, 33);
    failing->show();
    working->show();
    int throws = 0;
    int works = 0;
    QObject::connect(failing, &PaintedImageButton::clicked, window.get(), [&] {
        // The counter rises before the throw, so the first click raises the program's own AppError
        // and later ones a standard exception. Both kinds have to be caught.
        if (++throws == 1)
            throw AppError(QStringLiteral("E77clk: fallo en el clic"));
        throw std::out_of_range("index out of range");
    });
    QObject::connect(working, &PaintedImageButton::clicked, window.get(), [&] { ++works; });

    QTest::mouseClick(failing, Qt::LeftButton);
    // Comparing the whole list also proves that the failure was reported once, not twice.
    EXPECT_EQ(reports, QStringList{QStringLiteral("ERROR E77clk: fallo en el clic")});
    EXPECT_TRUE(log().contains(QStringLiteral("E77clk: fallo en el clic")));
    EXPECT_FALSE(ErrorFatal);

    // Still running: the window shows, its buttons answer, and a second
    // failure (of another kind) is reported as well.
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(working, Qt::LeftButton);
    EXPECT_EQ(works, 1);
    QTest::mouseClick(failing, Qt::LeftButton);
    EXPECT_EQ(reports.size(), 2);
    // The title is "ERROR " followed by the exception's text. value(1) gives an empty string if
    // the second report is absent, so the check fails without reading past the end.
    EXPECT_EQ(reports.value(1), QStringLiteral("ERROR index out of range"));
    QTest::mouseClick(working, Qt::LeftButton);
    EXPECT_EQ(works, 2);
}
