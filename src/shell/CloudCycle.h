#pragma once
// The cloud-status cycle (`TimerNubeRT`, `tNubeRT`): one pass counts the
// local changes waiting to be sent since this computer's last
// synchronisation, wakes the two workers of the data-server link and marks
// the patient on screen when another computer changed it. The interval
// doubles from pass to pass within 1 to 60 seconds; user activity, a record
// write or the cloud button's menu bring it back to the short end.
//
// The cycle decides; its timer and everything it reads or touches are
// interfaces, so a test drives it with a fake timer and a fake world.

#include "core/AppEvents.h"
#include "core/DateTimeTypes.h"
#include "shell/CloudButtonLook.h"
#include "shell/ModuleHooks.h"

#include <QPoint>
#include <QString>

#include <functional>

class CloudSyncService;
struct CloudProbeOutcome;
class TData_Q11;

// A timer of the main window's cycles (a QTimer in the window, a fake in
// tests): it keeps its interval while stopped.
class CycleTimer
{
public:
    virtual ~CycleTimer() = default;
    virtual void stop() = 0;
    // Starts (or restarts) with that interval.
    virtual void start(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual bool isActive() const = 0;
};

// What a pass reads and touches outside the cycle.
class CloudCycleWorld
{
public:
    virtual ~CloudCycleWorld() = default;
    virtual bool buttonVisible() const = 0;
    virtual QPoint mousePosition() const = 0;
    // `HashPcAndPath_EnMDI` (computed once by the cycle through this call).
    virtual QString computeHashPcAndPath() const = 0;
    // The record text of a synchronisation record (14000007, 14000008).
    virtual QString record(qint64 id) = 0;
    // Records of `Borrados` and `Main` stamped from `since` to the end of time, both included.
    virtual qint64 countChangesSince(TDateTime since) = 0;
    // The patient on screen (`Registros.Tag`); 0 or less when none.
    virtual qint64 patientOnScreen() const = 0;
    // Repaints the cloud button with the cycle's state.
    virtual void repaintButton() = 0;
    // Shows the file page's "changed elsewhere" panel.
    virtual void showChangedElsewhere() = 0;
    // The workers; null until the synchronisation module registers them.
    virtual CloudSyncService* workers() const = 0;
    // A line in the program log.
    virtual void log(const QString& line) = 0;
};

// `HashPcAndPath_EnMDI`, the computer's PCID: the decimal text of the
// unsigned 32-bit hash of the machine identifier + "_" + the data root. Two
// installations with their own data roots on one machine are two computers
// of the practice; the synchronisation writes its records under the same id.
QString HashPcAndPath(const QString& machineId, const QString& dataRoot);

// Counts the records of `Borrados` and `Main` whose `FechaRecUtc` lies in
// since to 2958465.99999 (both ends included) with an index range on each table.
qint64 CountChangesSince(TData_Q11& data, TDateTime since);

class TNubeRTCycle : public CloudCycleState, public CloudStatusHook
{
public:
    static constexpr int ShortestMs = 1000;
    static constexpr int LongestMs = 60000;
    static constexpr int AfterWriteMs = 100;
    static constexpr int AtStartMs = 999;

    TNubeRTCycle(CycleTimer& timer, CloudCycleWorld& world);

    eNubeRt Estado = eNubeRt::enDesconocido;
    qint64 aSubir = 0;
    QPoint LastMousePost;
    QString HashPcAndPath_EnMDI;
    // The shared last-synchronisation time of the last counting pass (sent
    // with the presence probe's query).
    TDateTime LastSincro = 0;
    static constexpr int ProbeFailureStepMs = 10000;

    // One pass (`TimerNubeRTTimer`). An error of the record store is logged
    // and the cycle goes on with its next, longer interval.
    void Pass();
    // `tNubeRT.ResetTimer`: stop, 1000 ms, start.
    void ResetTimer() override;
    // The start-up's arming: the user's switch-off (INI "BtnNubeRT") makes
    // the state `enInactivo`; otherwise the first pass runs after 999 ms.
    void StartAtStartup(bool userSwitchedOff);
    // A record was written: a pass in 100 ms (unless switched off or hidden).
    void rearmAfterWrite() override;
    // What the presence probe reported (`UltimoFueOk`, `aBajar`, the
    // interval after a failed connection or after the first good one).
    void ProbeDone(const CloudProbeOutcome& outcome);
    // The cloud button's switch: off stops the cycle at its next pass and
    // forgets the last good probe; on runs a pass at once.
    void SwitchLive(bool on);
    // A synchronisation pass ended: the next pass in 100 ms.
    void PassDone() { rearmAfterWrite(); }
    bool UltimoFueOk = false;

    bool ButtonVisible() const override;
    bool TimerEnabled() const override;
    int TimerInterval() const override;

    // The next interval after a pass that ran with `current`.
    static int NextInterval(int current);

private:
    void pass();
    void armNext();

    CycleTimer& m_timer;
    CloudCycleWorld& m_world;
    bool m_loggedNoWorkers = false;
};
