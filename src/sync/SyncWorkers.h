#pragma once
// The synchronisation's worker threads: the presence probe and the
// background pass. Each is a thread that runs one pass when asked and then
// waits for the next request; each makes its own data-server client on its
// own thread. They read the settings from an immutable snapshot taken when
// the pass starts, and reach the user interface only through queued calls.

#include "core/DateTimeTypes.h"
#include "shell/CloudSyncService.h"
#include "sync/SyncEngine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TxData;

// What a pass reads of the settings, fixed for the pass.
struct SyncSettingsSnapshot
{
    QString account;              // the cloud account number; empty: no account
    QString accountSecret;
    QByteArray serverFingerprint; // pinned SHA-256 of the server certificate
    bool plainLoopback = false;   // tests: plain TCP to a loopback server
    QString serverHost;           // the data server
    int serverPort = 9002;
    bool useServerCopy = false;   // through the server copy on the practice's network
    QString serverCopyHost;       // its host while the link to it is up; empty when down
    int serverCopyPort = 8099;
    bool sendOnly = false;
    QString installationNumber;
    QString pcid;
    bool debug = false;
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 10000;
    // Tests: how far this computer's clock is off (days), for the clock check.
    TDateTime localClockOffset = 0;
};
using SettingsSource = std::function<std::shared_ptr<const SyncSettingsSnapshot>()>;
// Runs a call on the user-interface thread later (a queued call).
using UiPoster = std::function<void(std::function<void()>)>;
// The program's poster: a queued call on the application object.
UiPoster QueuedOnApplication();
// A poster whose calls do nothing once `alive` reads false: a worker's queued
// call may reach the interface thread after the worker was destroyed there.
UiPoster GuardedPoster(UiPoster poster, std::shared_ptr<const bool> alive);

// A thread that runs one pass per request, never two at once.
class PassThread
{
public:
    // `atExit` runs on the thread as it ends (what the passes made there is
    // destroyed there too).
    explicit PassThread(std::function<void(PassThread&)> pass, std::function<void()> atExit = {});
    ~PassThread();
    PassThread(const PassThread&) = delete;
    PassThread& operator=(const PassThread&) = delete;

    // False while a pass is running or waiting to run.
    bool request();
    bool busy() const { return m_busy.load(); }
    // Waits until no pass runs (tests); false after the time-out.
    bool waitIdle(int timeoutMs);
    // Waits inside a pass; false when the thread is being stopped.
    bool sleep(int ms);
    bool stopping() const { return m_stop.load(); }

private:
    void run();
    std::function<void(PassThread&)> m_pass;
    std::function<void()> m_atExit;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_requested = false;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Connects a client to the endpoint of the snapshot; the host and port it
// chose, empty when the server copy is to be used and its link is down.
bool ConnectClient(TxData& client, const SyncSettingsSnapshot& s, QString* host, int* port);

// The presence probe (`TConectaRtInOneThread`).
class CloudProbe
{
public:
    CloudProbe(SettingsSource settings, UiPoster poster);
    ~CloudProbe();

    bool request(TDateTime lastSyncUtc);
    bool busy() const { return m_thread->busy(); }
    bool waitIdle(int ms) { return m_thread->waitIdle(ms); }
    // The program is closing: a pass in its server exchange gives up at once.
    void cancelForClosing() { m_closing = true; }

    std::atomic<int> aBajar{-1};
    std::atomic<bool> UltimoFueOk{false};
    // Called on the user-interface thread at the end of every pass.
    std::function<void(const CloudProbeOutcome&)> onDone;

private:
    void pass();
    SettingsSource m_settings;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once destroyed
    UiPoster m_post;
    std::atomic<TDateTime> m_lastSync{0};
    QString m_account;                      // kept while the settings have none yet
    std::unique_ptr<TxData> m_client;       // made on the probe's thread
    std::atomic<bool> m_closing{false};
    std::unique_ptr<PassThread> m_thread;
};

// The background synchronisation (`ThreadSincroInBack`) and the manual pass
// that runs on a worker of its own while the dialog does not exist.
class SyncWorker
{
public:
    // Makes the local side on the worker's thread.
    using LocalFactory = std::function<std::unique_ptr<SyncLocalSide>()>;
    // paused counts the holders of the background pause (`SincroInBackEnPausa`):
    // a manual pass holds one from its request to its end.
    SyncWorker(bool manual, LocalFactory local, SettingsSource settings, UiPoster poster,
               std::atomic<int>& paused);
    ~SyncWorker();

    bool request(qint64 idRegistroActual, bool fullSincro = false);
    // The manual dialog's pass (manual worker only); its events come back
    // through onManualEvent.
    bool requestDialog(const ManualPassRequest& request);
    // Stops the dialog's pass at its next test point and cancels a transfer.
    void stopDialog();
    bool busy() const { return m_thread->busy(); }
    bool waitIdle(int ms) { return m_thread->waitIdle(ms); }
    // The program is closing: the pass gives up at its next server wait (its
    // socket is cancelled) or its next merge; the server keeps nothing of an
    // unfinished batch and the next pass finds the same changes again.
    void cancelForClosing()
    {
        m_closing = true;
        stopDialog();
    }
    // The changed patient when it is `idPaciente`, then reset; 0 otherwise.
    qint64 takeIdRegistroConCambios(qint64 idPaciente)
    {
        qint64 esperado = idPaciente;
        return idPaciente > 0 && m_changed.compare_exchange_strong(esperado, 0) ? idPaciente : 0;
    }

    // "TH" and the number of workers made so far in this run ("TH0001").
    QString SessionStr;
    // The waits of the background pass (tests shorten them).
    int startWaitMs = 1000;
    int failureWaitMs = 10000;
    // Called on the user-interface thread.
    std::function<void(const QString& line, bool deleteAll)> onLine;
    std::function<void()> onDone;
    std::function<void(const ManualPassEvent&)> onManualEvent;
    // Tests: the end of the last pass (Done, Stopped, Failed) and a hook
    // called before each exchange's reply is merged.
    std::atomic<int> lastEnd{-1};
    std::function<void(SyncEngine&)> configureEngine;
    // Tests: called on the worker's thread before each event of the dialog's
    // pass is queued.
    std::function<void(const ManualPassEvent&)> beforeEvent;

private:
    void pass();
    void line(const QString& text, bool deleteAll = false);
    void runPass(const SyncSettingsSnapshot& s, PassThread& thread);

    bool m_manual;
    LocalFactory m_localFactory;
    SettingsSource m_settings;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once destroyed
    UiPoster m_post;
    std::atomic<int>& m_paused;
    std::atomic<qint64> m_idActual{0};
    std::atomic<bool> m_full{false};
    std::atomic<qint64> m_changed{0};
    bool m_dialogPass = false;               // set before the request, read by the pass
    ManualPassRequest m_dialogRequest;
    std::atomic<bool> m_dialogStop{false};
    std::atomic<TxData*> m_cancelClient{nullptr};
    std::atomic<bool> m_closing{false};
    std::unique_ptr<TxData> m_client;        // made on the worker's thread
    QString m_endpoint;                      // host:port the client connected to
    bool m_debug = false;
    QElapsedTimer m_sinceLine;
    std::unique_ptr<SyncLocalSide> m_local;  // likewise
    std::unique_ptr<PassThread> m_thread;
};
