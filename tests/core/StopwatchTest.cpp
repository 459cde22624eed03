#include "core/Stopwatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(StopwatchTest, CounterConvertsOneSecondToAThousandMs)
{
    PerfCounterTicks();
    ASSERT_GT(PerfCounterFrequency(), 0);
    EXPECT_EQ(TicksToMs(PerfCounterFrequency()), 1000);
    EXPECT_EQ(TicksToMs(PerfCounterFrequency() / 4), 250);
}

TEST(StopwatchTest, NamedStopwatchesMeasureAndReport)
{
    tCronoParcial cronos;
    cronos.StartCrono(QStringLiteral("Espera"));
    EXPECT_LT(cronos.GetInterval(QStringLiteral("Espera")), 50u);
    WaitMs(250, 10);
    cronos.StopCrono(QStringLiteral("Espera"));
    const QString resume = cronos.Resume();
    const QRegularExpression line(QStringLiteral("^Espera = (\\d+),00\\n$"));
    const auto match = line.match(resume);
    ASSERT_TRUE(match.hasMatch()) << resume.toStdString();
    EXPECT_GE(match.captured(1).toInt(), 250);
    EXPECT_LT(match.captured(1).toInt(), 1000);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}(\\.\\d{3})* ms$"))
                    .match(cronos.GetIntervalStr(QStringLiteral("Espera")))
                    .hasMatch());
    EXPECT_EQ(cronos.FindOrAppend(QStringLiteral("Espera")), 0);
    EXPECT_EQ(cronos.FindOrAppend(QStringLiteral("espera")), 1); // names are case-sensitive
    cronos.Clear();
    EXPECT_TRUE(cronos.Cronos().isEmpty());
}

TEST(StopwatchTest, ThreadsShareTheStopwatchesSafely)
{
    tCronoParcial cronos;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cronos] {
            for (int i = 0; i < 500; ++i) {
                const QString name = QStringLiteral("Crono%1").arg(i % 7);
                cronos.StartCrono(name);
                cronos.StopCrono(name);
                cronos.GetInterval(name);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    const QVector<tCronos> all = cronos.Cronos();
    ASSERT_EQ(all.size(), 7);
    QSet<QString> names;
    for (const tCronos& c : all)
        names.insert(c.Name);
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(cronos.Resume().count(u'\n'), 7);
}

TEST(StopwatchTest, EscapeIsSeenHeldAndTapped)
{
    QWidget widget;
    widget.show();
    InstallKeyTracker();
    EXPECT_FALSE(KeyIsDown(Qt::Key_Escape));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    EXPECT_TRUE(KeyIsDown(Qt::Key_Escape));
    EXPECT_TRUE(KeyIsDown(Qt::Key_Escape)); // still held
    QApplication::sendEvent(&widget, &release);
    EXPECT_FALSE(KeyIsDown(Qt::Key_Escape));
    // A tap between two polls is not lost, and is reported once.
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
    EXPECT_TRUE(KeyIsDown(Qt::Key_Escape));
    EXPECT_FALSE(KeyIsDown(Qt::Key_Escape));
}

TEST(StopwatchTest, WaitsLetEventsThroughAndStopWhenTerminating)
{
    bool fired = false;
    // The timer's handler ends the wait, which lasts until then.
    QTimer::singleShot(20, [&fired] {
        fired = true;
        RequestApplicationTerminate();
    });
    WaitMs(120000, 0);
    EXPECT_TRUE(fired);
    ResetApplicationTerminate();

    TickMark();
    WaitSinceTickMark(30);
    LapStart();
    EXPECT_GE(LapElapsedMs(), 0.0);

    RequestApplicationTerminate();
    EXPECT_TRUE(ApplicationTerminating());
    QElapsedTimer timer;
    timer.start();
    WaitMs(120000, 10);
    WaitSinceTickMark(120000);
    EXPECT_LT(timer.elapsed(), 30000);
    ResetApplicationTerminate();
}
