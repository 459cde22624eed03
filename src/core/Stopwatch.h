#pragma once
// Timing services: the high-resolution counter, waits that keep the user
// interface alive, the key-held test (an application-wide event filter keeps
// the keys, because there is no global key state to poll), the lap
// stopwatch, and the named stopwatches of tCronoParcial.

#include <QMutex>
#include <QString>
#include <QVector>

// The counter's frequency in ticks per second; 0 until a routine that needs
// it has read it.
qint64 PerfCounterFrequency();
qint64 PerfCounterTicks();
// ticks * 1000 / frequency; 0 while the frequency is still 0.
qint64 TicksToMs(qint64 ticks);

// Waits the milliseconds, handling pending events; sleeps in steps of `step`
// milliseconds when it is above 0 (a step larger than the wait is cut to it).
// Returns at once once the application has been told to terminate.
// User-interface thread only.
void WaitMs(int milliseconds, int step);
void TickMark();
void WaitSinceTickMark(int milliseconds);

// Whether the application has been told to terminate, and the telling: the
// waits above return at once from then on, and the event loop ends with the
// exit code once control gets back to it.
bool ApplicationTerminating();
void RequestApplicationTerminate(int exitCode = 0);
// Withdraws a request that has not reached the event loop yet: the run goes
// on (a test that asked for the end, for one).
void ResetApplicationTerminate();

// Installs the application-wide key tracker (done by KeyIsDown on first use;
// the shell installs it at start so no press is missed).
void InstallKeyTracker();

// Handles pending events, then tells whether the key (a Qt::Key) is held
// down, or was pressed since the last time this key was asked about, so that
// a quick tap of Escape between two polls still stops a long loop. Ctrl,
// Shift, Alt and Meta are asked of the window system directly.
bool KeyIsDown(int key);

// Forgets every key held or pressed so far: an operation that starts calls
// it, so that only a key pressed while it runs counts. The tracker forgets
// them by itself on every change of focus or of the active window, whose
// releases it may never see.
void ForgetKeyPresses();

// The lap stopwatch. Mode 0 sets the lap mark; mode 1 shows the caption and
// the time since the last mark, only when the program was started with the
// switch "debug", and sets a new mark. LapStart and LapShow are its two modes.
void LapStep(int mode, const QString& caption);
void LapStart();
void LapShow(const QString& caption);
// Milliseconds since the last lap mark; -1 while the frequency is still 0.
double LapElapsedMs();

struct tCronos
{
    QString Name;
    qint64 MsAcum = 0; // counter ticks of all stopped laps
    qint64 Start = 0;  // counter value at the last start
};

// Named stopwatches, safe to use from any thread: every operation holds the
// object's lock for its whole duration.
class tCronoParcial
{
public:
    int FindOrAppend(const QString& name);
    void StartCrono(const QString& name);
    void StopCrono(const QString& name);
    // Milliseconds since the last StartCrono of the name, rounded half to even.
    quint32 GetInterval(const QString& name);
    // GetInterval with thousands marks and " ms": "1.234 ms".
    QString GetIntervalStr(const QString& name);
    void ShowInterval(const QString& name);
    // One line per stopwatch: name, " = ", accumulated milliseconds as "1.234,00", line break.
    QString Resume();
    void Clear();
    QVector<tCronos> Cronos() const;

private:
    int findOrAppendLocked(const QString& name);
    mutable QMutex m_mutex;
    QVector<tCronos> m_cronos;
};

// The process-wide stopwatches.
tCronoParcial& CronoParcial();
