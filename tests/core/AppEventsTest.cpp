// Application events: an exception escaping an event handler reaches the
// error report (a cancellation does not), the forced regional formats, and
// the wake-up of a slowed cloud-status cycle.
#include "core/AppEvents.h"
#include "core/ProcessHooks.h"
#include "core/DateText.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/NumberText.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <clocale>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Throws from its mouse handler the exception chosen by kind: the program's own error, a
// cancellation, or a standard library exception that the program does not define.
class ThrowingWidget : public QWidget
{
public:
    enum class Kind { Error, Cancel, Foreign };
    Kind kind = Kind::Error;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        switch (kind) {
        case Kind::Error: throw AppError(QStringLiteral("E12abc: fallo en el clic|segunda línea"));
        case Kind::Cancel: throw AbortError();
        case Kind::Foreign: throw std::out_of_range("index out of range");
        }
    }
};

// What the program's application object does with every event: the
// delivery, guarded. The handler is reached through the receiver's own
// event(): unwinding through the toolkit's delivery frames would leave their
// cleanup undone (they are built without exception support).
bool SendGuarded(QWidget* receiver, QEvent* event)
{
    // event() is protected in QWidget but public in QObject, hence the cast. The call is virtual,
    // so the widget's own handling still runs.
    return AppEvents::DeliverGuarded([&] { return static_cast<QObject*>(receiver)->event(event); });
}

// Replaces the process-wide hooks with recorders, so a report can be observed without a dialog
// opening or the test process ending.
class AppEventsReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        logFile = dir.filePath(QStringLiteral("q11.ErrorLog.Txt"));
        SetErrorLogFileName(logFile);
        Hooks().terminateAfterFatalReport = ([this] { ++terminations; });
        Hooks().messageDlgChoice = ([this](const QString& title, const QString&, const QString&, int, bool) {
            shown << title;
            return 1;
        });
        // With a session present an error is reported and the program goes on; the test of the
        // fatal case overrides this hook.
        Hooks().sessionExists = ([] { return true; });
        ErrorFatal = false;
    }
    // The hooks are global and two of their lambdas capture this fixture, so they must be cleared
    // before it is destroyed.
    void TearDown() override
    {
        ErrorFatal = false;
        Hooks().sessionExists = nullptr;
        Hooks().messageDlgChoice = nullptr;
        Hooks().terminateAfterFatalReport = nullptr;
        SetErrorLogFileName(QString());
    }
    void Click(ThrowingWidget& w)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // False is the result for a delivery cut short by an exception, and it is expected for all
        // three kinds, cancellation included.
        EXPECT_FALSE(SendGuarded(&w, &press));
    }
    // A log that was never created reads as empty text, which is what the cancellation test relies
    // on.
    QString Log() const
    {
        QFile f(logFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString logFile;
    QStringList shown;
    int terminations = 0;
};

TEST_F(AppEventsReport, ExceptionInAnEventHandlerReachesTheReport)
{
    ThrowingWidget w;
    Click(w);
    // The "|" splits the message: the dialog title takes only the part before it, while the log
    // keeps both parts.
    EXPECT_EQ(shown, QStringList{QStringLiteral("ERROR E12abc: fallo en el clic")});
    const QString log = Log();
    // The text searched for stops before the accented letter, so the check does not depend on how
    // the log encodes it.
    EXPECT_TRUE(log.contains(QStringLiteral("Exception: E12abc: fallo en el clic|segunda l")));
    EXPECT_FALSE(ErrorFatal);
    EXPECT_EQ(terminations, 0);

    w.kind = ThrowingWidget::Kind::Foreign;
    Click(w);
    EXPECT_EQ(shown.last(), QStringLiteral("ERROR index out of range"));
    EXPECT_TRUE(Log().contains(QStringLiteral("Exception: index out of range|")));
}

TEST_F(AppEventsReport, CancellationPassesSilently)
{
    ThrowingWidget w;
    w.kind = ThrowingWidget::Kind::Cancel;
    Click(w);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(AppEventsReport, ErrorBeforeTheSessionExistsEndsTheProgram)
{
    // Must be set before the click, because SetUp has already installed a hook that reports a
    // session.
    Hooks().sessionExists = ([] { return false; });
    ThrowingWidget w;
    Click(w);
    EXPECT_TRUE(ErrorFatal);
    EXPECT_EQ(terminations, 1);
}

// Starts from the opposite settings, a decimal point in QLocale and a differently named C locale,
// so the checks fail if the formats are not forced.
TEST(AppEventsFormats, ForcedWhateverTheSystemSays)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_NUMERIC, "C.UTF-8");

    AppEvents::AppSettingChange(QStringLiteral("Intl")); // another section (compared with case)
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));

    AppEvents::AppSettingChange(QStringLiteral("intl"));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(QLocale().groupSeparator(), QStringLiteral("."));
    // A null locale name only queries the current setting; it changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char buffer[16];
    // The C library must keep the point although QLocale now uses the comma: 12.5 prints as "12.5"
    // here and as "12,5" in the program's own texts.
    std::snprintf(buffer, sizeof buffer, "%.1f", 12.5);
    EXPECT_STREQ(buffer, "12.5");

    // The program's own texts never depend on either.
    EXPECT_EQ(FloatToGeneralText(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), EncodeDate(2025, 3, 5)), QStringLiteral("05/03/2025"));

    const TRegionalFormats& f = ForcedRegionalFormats();
    EXPECT_EQ(f.DecimalSeparator, u',');
    EXPECT_EQ(f.ThousandSeparator, u'.');
    EXPECT_EQ(f.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(f.DateSeparator, u'/');
}

// Stands in for the cloud-status cycle. ResetTimer shortens the interval to 1000 as well as
// counting, so a woken cycle no longer looks slowed.
class FakeCloudCycle : public CloudCycleState
{
public:
    bool visible = true;
    bool enabled = true;
    int interval = 60000;
    int resets = 0;
    bool ButtonVisible() const override { return visible; }
    bool TimerEnabled() const override { return enabled; }
    int TimerInterval() const override { return interval; }
    void ResetTimer() override
    {
        ++resets;
        interval = 1000;
    }
};

TEST(AppEventsActivate, WakesOnlyASlowedCycle)
{
    FakeCloudCycle cycle;
    AppEvents::AppActivate(); // no cycle registered: nothing happens
    // The hook holds a plain pointer to a local object, so it is cleared at the end of the test.
    Hooks().cloudCycle = (&cycle);
    AppEvents::AppActivate();
    EXPECT_EQ(cycle.resets, 1);
    EXPECT_EQ(cycle.interval, 1000);

    // Intervals up to and including 5000 do not count as slowed, so the counter stays at the 1
    // left by the 60000 case.
    for (int interval : {999, 1000, 2000, 5000}) {
        cycle.interval = interval;
        AppEvents::AppActivate();
    }
    EXPECT_EQ(cycle.resets, 1);

    // The interval is now longer than those just tried, and one condition fails at a time: first
    // the button is hidden, then the timer is stopped. Either one prevents the reset.
    cycle.interval = 8000;
    cycle.visible = false;
    AppEvents::AppActivate();
    cycle.visible = true;
    cycle.enabled = false;
    AppEvents::AppActivate();
    EXPECT_EQ(cycle.resets, 1);
    Hooks().cloudCycle = (nullptr);
}

} // namespace
