#pragma once
// The synchronisation workers as the main window's cloud-status cycle sees
// them: the presence probe (how many changes wait on the server), the
// background pass (one incremental synchronisation when asked), the manual
// pass, and the pause flag that keeps the background pass away from a manual
// pass or an import. The synchronisation module registers the one
// implementation; every method is called on the user-interface thread and
// returns at once: the work runs on the workers' own threads, and what they
// report comes back as queued calls of the callbacks below.

#include "core/DateTimeTypes.h"

#include <QString>

#include <functional>

// What one probe pass tells the cloud-status timer.
struct CloudProbeOutcome
{
    enum class Interval {
        Keep,           // the reply changed nothing or no account is set
        AddTenSeconds,  // the connection failed
        OneSecond,      // the first good reply after a failure
    };
    Interval interval = Interval::Keep;
    int aBajar = -1;           // changes waiting on the server; -1 unknown
    bool ultimoFueOk = false;  // the last probe reached the server
    QString debugLine;         // the timed line of the debug log, when asked
};

// What the manual synchronisation dialog asks of one pass.
struct ManualPassRequest
{
    enum class Wipe { None, RecordsOnly, RecordsAndFiles };
    bool full = false;        // from scratch (cut-off 0)
    Wipe wipe = Wipe::None;   // wipe the cloud account instead of synchronising
    bool listOnly = false;    // build and count the change lists, exchange nothing
    bool records = true;      // records are synchronised ("<=> Lineas")
    // The proxy of the settings, checked by the pass ("Proxy Port Invalid").
    bool proxyEnabled = false;
    QString proxyHost;
    QString proxyPort;
    bool proxyAuthentication = false;
    QString proxyUser;
    QString proxyPassword;
    // For the server log's start line.
    QString userName;
    QString machineGuid;
};

// The summary of a manual pass: rows Count, Add, Refresh, Delete, Files To;
// columns DEL, LOCAL, REMOTE.
struct ManualPassSummary
{
    qint64 con[5][3] = {};
};

// One piece of progress of a manual pass, queued to the dialog.
struct ManualPassEvent
{
    enum class Kind {
        Status,    // a status line: `text`, appended or not, to the log or not
        Rate,      // bytes per second so far (`value`; 0 empties it)
        Progress,  // the bar: `value` of `maximum`, `colour`
        Summary,   // the counters
        Ended,     // the pass ended: `end`, and `text` the error message when it failed
    };
    enum class Colour { Keep, Orange, Green, Red };
    enum class End { Done, Stopped, Failed, Silent };
    Kind kind = Kind::Status;
    QString text;
    bool append = false;
    bool toLog = false;
    qint64 value = 0;
    qint64 maximum = 0;
    Colour colour = Colour::Keep;
    ManualPassSummary summary;
    End end = End::Done;
    bool tookWebTexts = false;   // the pass wrote the web texts' record here
};

class CloudSyncService
{
public:
    virtual ~CloudSyncService() = default;

    // ----- presence probe (`TConectaRtInOneThread`)
    // Starts one probe pass with the last synchronisation time the cycle
    // computed; false while a probe pass is running.
    virtual bool requestProbe(TDateTime lastSyncUtc) = 0;
    virtual bool probeRunning() const = 0;
    // Written by the probe, read by the timer without waiting.
    virtual int aBajar() const = 0;
    virtual bool ultimoFueOk() const = 0;

    // ----- background pass (`ThreadSincroInBack`)
    // Starts one background pass for the patient open on screen (0 none);
    // false while a pass runs or when the installation only sends.
    virtual bool requestBackgroundPass(qint64 idRegistroActual) = 0;
    virtual bool backgroundRunning() const = 0;
    // `IdRegistroConCambios` when it is the patient given (the one on
    // screen), which the call then resets to 0; 0 otherwise, leaving the
    // mark of another patient alone.
    virtual qint64 takeIdRegistroConCambios(qint64 idPaciente) = 0;

    // ----- manual pass (`TFrmMDI.SincronizaNube` until the dialog exists)
    // Runs one manual pass (full from scratch when asked); false while one runs.
    virtual bool requestManualPass(bool fullSincro) = 0;
    virtual bool manualRunning() const = 0;
    // The dialog's pass: its progress comes back through onManualEvent and
    // ends with an Ended event. False while a pass runs.
    virtual bool requestDialogPass(const ManualPassRequest& request)
    {
        (void)request;
        return false;
    }
    // Asks the running dialog pass to stop (and its transfer to cancel).
    virtual void stopDialogPass() {}

    // ----- shared state
    // `SincroInBackEnPausa`: held for a whole manual pass and while the
    // import dialog is shown; a background pass gives up at its next test.
    // It counts its holders: each true raises it, each false lowers it, so
    // that one holder ending does not undo another's pause.
    virtual void setBackgroundPaused(bool paused) = 0;
    virtual bool backgroundPaused() const = 0;
    // `SincroEnCurso`: some pass is running.
    virtual bool syncInProgress() const = 0;

    // What the timer computes on each tick: this computer's last
    // synchronisation time (the later of its manual and background times)
    // and the number of local records changed since then (`aSubir`).
    virtual TDateTime lastSyncTime() = 0;
    virtual int localChangesSince(TDateTime utc) = 0;

    // ----- what comes back, always on the user-interface thread
    std::function<void(const CloudProbeOutcome&)> onProbeDone;
    // A line for the status log (`SetNubeRTText`); deleteAll empties it first.
    std::function<void(const QString& line, bool deleteAll)> onStatusLine;
    // A background or manual pass ended (the timer then restarts at 100 ms).
    std::function<void(bool manual)> onPassDone;
    // Progress of the dialog's pass.
    std::function<void(const ManualPassEvent&)> onManualEvent;
};
