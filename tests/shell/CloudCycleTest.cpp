// The cloud-status cycle as a decision table over a fake timer and a fake
// world, the change count on a real data file, and the chat count with its
// back-off.
#include "core/RecordText.h"
#include "shell/ChatCounter.h"
#include "shell/CloudCycle.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/CloudSyncService.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace {

struct FakeTimer : CycleTimer
{
    int ms = 3000;
    bool active = false;
    int starts = 0;
    void stop() override { active = false; }
    void start(int intervalMs) override
    {
        ms = intervalMs;
        active = true;
        ++starts;
    }
    int interval() const override { return ms; }
    bool isActive() const override { return active; }
};

struct FakeWorkers : CloudSyncService
{
    int bajar = -1;
    bool probeBusy = false, backgroundBusy = false, manualBusy = false;
    int presenceResumes = 0, backgroundResumes = 0;
    qint64 resumedFor = 0, conCambios = 0;
    double lastSincro = -1;
    bool requestProbe(TDateTime last) override
    {
        ++presenceResumes;
        lastSincro = last;
        return true;
    }
    bool probeRunning() const override { return probeBusy; }
    int aBajar() const override { return bajar; }
    bool ultimoFueOk() const override { return bajar >= 0; }
    bool requestBackgroundPass(qint64 id) override
    {
        ++backgroundResumes;
        resumedFor = id;
        return true;
    }
    bool backgroundRunning() const override { return backgroundBusy; }
    qint64 takeIdRegistroConCambios(qint64 id) override
    {
        return id > 0 && conCambios == id ? std::exchange(conCambios, 0) : 0;
    }
    bool requestManualPass(bool) override { return false; }
    bool manualRunning() const override { return manualBusy; }
    void setBackgroundPaused(bool) override {}
    bool backgroundPaused() const override { return false; }
    bool syncInProgress() const override { return manualBusy || backgroundBusy; }
    TDateTime lastSyncTime() override { return 0; }
    int localChangesSince(TDateTime) override { return 0; }
};

struct FakeWorld : CloudCycleWorld
{
    bool visible = true;
    QPoint mouse{10, 10};
    QString hash = QStringLiteral("123");
    QString rec7, rec8;
    qint64 changes = 0;
    TDateTime countedSince = -1;
    qint64 onScreen = 0;
    int repaints = 0, changedPanels = 0;
    FakeWorkers* w = nullptr;
    QStringList logs;
    bool failRecords = false;
    bool buttonVisible() const override { return visible; }
    QPoint mousePosition() const override { return mouse; }
    QString computeHashPcAndPath() const override { return hash; }
    QString record(qint64 id) override
    {
        if (failRecords)
            throw std::runtime_error("store closed");
        return id == 14000007 ? rec7 : rec8;
    }
    qint64 countChangesSince(TDateTime since) override
    {
        countedSince = since;
        return changes;
    }
    qint64 patientOnScreen() const override { return onScreen; }
    void repaintButton() override { ++repaints; }
    void showChangedElsewhere() override { ++changedPanels; }
    CloudSyncService* workers() const override { return w; }
    void log(const QString& line) override { logs << line; }
};

QString SincroRecord(const QString& pcid, TDateTime last)
{
    QString reg;
    SetRegStr(reg, QStringLiteral("PCID"), pcid);
    SetRegDate(reg, QStringLiteral("LastSincro"), last);
    return reg;
}

class CloudCycle : public ::testing::Test
{
protected:
    FakeTimer timer;
    FakeWorld world;
    FakeWorkers workers;
    TNubeRTCycle cycle{timer, world};
};

TEST_F(CloudCycle, IntervalDoublesWithinOneToSixtySeconds)
{
    const std::pair<int, int> cases[] = {{100, 1000}, {999, 1998}, {1000, 2000}, {16000, 32000},
                                         {32000, 60000}, {60000, 60000}, {3000, 6000}};
    for (auto [current, next] : cases)
        EXPECT_EQ(TNubeRTCycle::NextInterval(current), next) << current;

    // The rhythm after the start-up's 999 ms, the mouse still.
    cycle.StartAtStartup(false);
    EXPECT_EQ(timer.ms, 999);
    std::vector<int> gaps;
    for (int i = 0; i < 8; ++i) {
        cycle.Pass();
        gaps.push_back(timer.ms);
    }
    EXPECT_EQ(gaps, (std::vector<int>{1998, 3996, 7992, 15984, 31968, 60000, 60000, 60000}));
}

TEST_F(CloudCycle, HiddenButtonOrSwitchedOffLeavesTheTimerStopped)
{
    world.visible = false;
    cycle.StartAtStartup(false);
    EXPECT_FALSE(timer.active);
    timer.active = true;
    cycle.Pass();
    EXPECT_FALSE(timer.active);
    cycle.rearmAfterWrite();
    EXPECT_FALSE(timer.active);

    world.visible = true;
    cycle.StartAtStartup(true);
    EXPECT_EQ(cycle.Estado, eNubeRt::enInactivo);
    EXPECT_FALSE(timer.active);
    cycle.Pass();
    cycle.rearmAfterWrite();
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(world.countedSince, -1);
}

TEST_F(CloudCycle, VisibleSyncDialogOnlyRestartsAtOneSecond)
{
    world.w = &workers;
    workers.manualBusy = true;
    timer.ms = 16000;
    cycle.Pass();
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.ms, 1000);
    EXPECT_EQ(world.countedSince, -1);
    EXPECT_EQ(workers.presenceResumes, 0);
}

TEST_F(CloudCycle, MouseMovementBringsTheCycleBackExceptAfterWritesAndStart)
{
    timer.ms = 16000;
    cycle.Pass(); // the first pass remembers the mouse and counts
    EXPECT_EQ(world.countedSince, 0);
    EXPECT_EQ(timer.ms, 32000);
    world.countedSince = -1;
    world.mouse = {40, 40};
    cycle.Pass();
    EXPECT_EQ(timer.ms, 1000);
    EXPECT_EQ(world.countedSince, -1) << "a moved mouse restarts without counting";
    EXPECT_EQ(cycle.LastMousePost, QPoint(40, 40));

    for (int shortEnd : {100, 999}) {
        world.mouse += QPoint(5, 5);
        timer.ms = shortEnd;
        world.countedSince = -1;
        cycle.Pass();
        EXPECT_NE(world.countedSince, -1) << shortEnd << " ms passes run without the mouse test";
        EXPECT_EQ(timer.ms, TNubeRTCycle::NextInterval(shortEnd));
    }
}

TEST_F(CloudCycle, NeverSynchronisedHereRequiresAFullSyncOnceTheServerAnswers)
{
    world.w = &workers;
    // Another computer's record only: r stays 0.
    world.rec7 = SincroRecord(QStringLiteral("999"), 46000.5);
    // Server unreachable: the cycle keeps counting local changes.
    cycle.Pass();
    EXPECT_EQ(world.countedSince, 0);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(cycle.Estado, eNubeRt::enDesconocido);
    // The presence probe reports a count: a manual synchronisation is required, the timer stops.
    workers.bajar = 0;
    world.countedSince = -1;
    cycle.Pass();
    EXPECT_EQ(cycle.Estado, eNubeRt::enRequiereFull);
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(world.countedSince, -1);
    // A record write starts it again; after a synchronisation from here the state clears.
    cycle.rearmAfterWrite();
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.ms, 100);
    world.rec7 = SincroRecord(QStringLiteral("123"), 46000.5);
    cycle.Pass();
    EXPECT_EQ(cycle.Estado, eNubeRt::enDesconocido);
    EXPECT_DOUBLE_EQ(world.countedSince, 46000.5);
}

TEST_F(CloudCycle, LaterOfTheTwoSyncRecordsOfThisComputerIsTheStart)
{
    world.w = &workers;
    world.rec7 = SincroRecord(QStringLiteral("123"), 46000.25);
    world.rec8 = SincroRecord(QStringLiteral("123"), 46001.75);
    cycle.Pass();
    EXPECT_DOUBLE_EQ(world.countedSince, 46001.75);
    EXPECT_DOUBLE_EQ(workers.lastSincro, 46001.75);
    // Record 14000008 of another computer is not taken.
    world.rec8 = SincroRecord(QStringLiteral("777"), 46009.0);
    cycle.Pass();
    EXPECT_DOUBLE_EQ(world.countedSince, 46000.25);
}

TEST_F(CloudCycle, WorkersResumeOnlyWhenSuspendedAndChangesWait)
{
    world.w = &workers;
    world.rec7 = SincroRecord(QStringLiteral("123"), 46000.0);
    world.onScreen = 12000042;
    workers.bajar = 0;
    world.changes = 0;
    cycle.Pass();
    EXPECT_EQ(workers.presenceResumes, 1);
    EXPECT_EQ(workers.backgroundResumes, 0) << "nothing waits";

    world.changes = 3;
    cycle.Pass();
    EXPECT_EQ(cycle.aSubir, 3);
    EXPECT_EQ(workers.backgroundResumes, 1);
    EXPECT_EQ(workers.resumedFor, 12000042);

    // A thread that runs is not resumed again.
    workers.probeBusy = workers.backgroundBusy = true;
    cycle.Pass();
    EXPECT_EQ(workers.presenceResumes, 2);
    EXPECT_EQ(workers.backgroundResumes, 1);

    // Another patient's mark is left for when that patient is on screen.
    workers.conCambios = 12000077;
    cycle.Pass();
    EXPECT_EQ(world.changedPanels, 0);
    EXPECT_EQ(workers.conCambios, 12000077);
    // The patient on screen changed elsewhere: the panel shows once.
    workers.conCambios = 12000042;
    cycle.Pass();
    cycle.Pass();
    EXPECT_EQ(world.changedPanels, 1);
    EXPECT_EQ(workers.conCambios, 0);
}

TEST_F(CloudCycle, ProbeOutcomeSetsTheIntervalAndTheButton)
{
    cycle.StartAtStartup(false);
    cycle.Pass(); // 1998 ms
    CloudProbeOutcome failed;
    failed.interval = CloudProbeOutcome::Interval::AddTenSeconds;
    cycle.ProbeDone(failed);
    EXPECT_EQ(timer.ms, 11998);
    timer.ms = 55000;
    cycle.ProbeDone(failed);
    EXPECT_EQ(timer.ms, 60000);
    CloudProbeOutcome good;
    good.interval = CloudProbeOutcome::Interval::OneSecond;
    good.ultimoFueOk = true;
    const int repaints = world.repaints;
    cycle.ProbeDone(good);
    EXPECT_EQ(timer.ms, 1000);
    EXPECT_TRUE(cycle.UltimoFueOk);
    EXPECT_EQ(world.repaints, repaints + 1);
    cycle.PassDone();
    EXPECT_EQ(timer.ms, 100);
}

TEST_F(CloudCycle, FailingPassIsLoggedAndTheCycleGoesOn)
{
    world.failRecords = true;
    timer.ms = 4000;
    cycle.Pass();
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.ms, 8000);
    ASSERT_EQ(world.logs.size(), 1);
    EXPECT_TRUE(world.logs[0].contains(QStringLiteral("store closed")));
}

TEST_F(CloudCycle, ResetTimerAndActivationState)
{
    timer.ms = 32000;
    cycle.ResetTimer();
    EXPECT_EQ(cycle.TimerInterval(), 1000);
    EXPECT_TRUE(cycle.TimerEnabled());
    EXPECT_TRUE(cycle.ButtonVisible());
}

using CloudChangeCount = ProgramFixture;

TEST_F(CloudChangeCount, RecordStampedExactlyAtTheLastSyncCounts)
{
    TData_Q11& data = context->data();
    // Later than anything the start writes with the current time.
    const TDateTime r = 80000.5;
    const std::pair<qint64, TDateTime> stamps[] = {
        {30000001, r - 0.00001}, {30000002, r}, {30000003, r + 1}, {30000004, r + 2}};
    for (auto [id, stamp] : stamps) {
        QString reg;
        SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Prueba"));
        SetRegDate(reg, QStringLiteral("FechaRecUtc"), stamp);
        ASSERT_TRUE(data.PostRecord(id, reg, TData_Q11::Stamp::Keep));
    }
    const qint64 before = CountChangesSince(data, r);
    EXPECT_EQ(before, 3);
    // A deleted record still counts, from `Borrados`.
    ASSERT_TRUE(data.DeleteRecord(30000004, TData_Q11::Stamp::Keep));
    EXPECT_EQ(CountChangesSince(data, r), before);
    EXPECT_EQ(CountChangesSince(data, r + 1.5), 1);
}

TEST(ChatCount, BeepsOnGrowthWhileClosedAndBacksOffOnFailure)
{
    struct Chat : ChatHook
    {
        int count = 0;
        bool fail = false, visible = false;
        int unreadCount() override
        {
            if (fail)
                throw std::runtime_error("no server");
            return count;
        }
        bool dialogVisible() const override { return visible; }
    } chat;
    FakeTimer timer;
    int beeps = 0;
    QList<int> shown;
    QStringList logs;
    ChatCounter counter(timer, {[&](int c) { shown << c; }, [&] { ++beeps; }, [&](const QString& l) { logs << l; }});

    counter.Pass(nullptr);
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(logs.size(), 1);

    chat.count = 2;
    counter.Pass(&chat);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(timer.ms, 60000);
    counter.Pass(&chat);
    EXPECT_EQ(beeps, 1) << "the same count does not beep again";
    chat.visible = true;
    chat.count = 3;
    counter.Pass(&chat);
    EXPECT_EQ(beeps, 1) << "no beep while the chat window is open";
    chat.visible = false;
    counter.Pass(&chat);
    EXPECT_EQ(beeps, 1) << "closing the window does not beep for messages already seen";
    EXPECT_EQ(shown, (QList<int>{2, 2, 3, 3}));

    // Failures: the timer keeps running, each wait twice the last, up to 15 minutes.
    chat.fail = true;
    std::vector<int> waits;
    for (int i = 0; i < 6; ++i) {
        counter.Pass(&chat);
        EXPECT_TRUE(timer.active);
        waits.push_back(timer.ms);
    }
    EXPECT_EQ(waits, (std::vector<int>{120000, 240000, 480000, 900000, 900000, 900000}));
    chat.fail = false;
    chat.count = 5;
    counter.Pass(&chat);
    EXPECT_EQ(timer.ms, 60000);
    EXPECT_EQ(counter.Failures(), 0);
    EXPECT_EQ(beeps, 2);
}

} // namespace
