/*
 * Runs the presence probe and the synchronisation passes on threads of their own and hands their
 * results to the interface as queued calls. A request is refused while one is pending or running;
 * otherwise it wakes the thread, which takes a settings snapshot, connects if needed, does its
 * exchange and posts the outcome. The client and the local side are made on first use, kept
 * between passes and destroyed on the same thread as it ends. A pause counter shared by the
 * workers keeps background passes out while a manual one holds it. Destruction first silences
 * queued calls, then raises the stop flags, then joins the thread.
 */
#include "sync/SyncWorkers.h"

#include "core/DateText.h"
#include "core/Identifiers.h"
#include "sync/LinkProtocol.h"
#include "sync/ManualPass.h"
#include "sync/ServerSide.h"
#include "sync/TxData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

UiPoster QueuedOnApplication()
{
    // With no application object, before it exists or after it is gone, the call is dropped.
    return [](std::function<void()> call) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    };
}

UiPoster GuardedPoster(UiPoster poster, std::shared_ptr<const bool> alive)
{
    // The queued call holds its own share of the flag, so the flag can still be read after the
    // worker that owned it is gone. An empty poster makes every post a no-op.
    return [poster = std::move(poster), alive = std::move(alive)](std::function<void()> call) {
        if (poster)
            poster([alive, call = std::move(call)] {
                // Tested when the call runs, not when it is queued. Since the worker is destroyed
                // on that same interface thread, the flag cannot change between this test and the
                // call.
                if (*alive)
                    call();
            });
    };
}

// ----- PassThread

PassThread::PassThread(std::function<void(PassThread&)> pass, std::function<void()> atExit)
    : m_pass(std::move(pass)), m_atExit(std::move(atExit))
{
    // Started last, when the functions and flags that run() uses are already in place; it then
    // sleeps until the first request.
    m_thread = std::thread([this] { run(); });
}

PassThread::~PassThread()
{
    {
        // The flag is set under the mutex so that run() cannot miss the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    // Blocks until the running pass returns and the exit function has run, so a long pass must
    // watch its own stop flags.
    m_thread.join();
}

bool PassThread::request()
{
    {
        std::lock_guard lock(m_mutex);
        // Busy is raised here, not when the pass begins, so a second request is refused even if
        // the thread has not woken yet.
        if (m_busy || m_stop)
            return false;
        m_busy = true;
        m_requested = true;
    }
    m_cv.notify_all();
    return true;
}

bool PassThread::waitIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 ms, so the answer may come slightly after the time-out.
    while (m_busy) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool PassThread::sleep(int ms)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the condition's value: true as soon as a stop is asked for, false when the
    // time ran out. Negated, a full wait gives true and a stop cuts the wait short with false.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void PassThread::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_requested || m_stop; });
            // A stop wins over a request that has not begun; that pass is not run.
            if (m_stop)
                break;
            m_requested = false;
        }
        // A pass never ends the thread: whatever it raises was handled by
        // the pass itself; anything left is dropped here.
        try {
            m_pass(*this);
        } catch (...) {
        }
        m_busy = false;
    }
    // Still on this thread and before the destructor's join returns, so objects bound to the
    // thread can be destroyed here.
    if (m_atExit)
        m_atExit();
}

// ----- connecting

bool ConnectClient(TxData& client, const SyncSettingsSnapshot& s, QString* host, int* port)
{
    *host = s.useServerCopy ? s.serverCopyHost : s.serverHost;
    *port = s.useServerCopy ? s.serverCopyPort : s.serverPort;
    // The outputs are already filled, so a caller can name the endpoint in its message; the client
    // is left untouched.
    if (host->isEmpty())
        return false;
    client.AccountSecret = s.accountSecret;
    client.Security.plain = s.plainLoopback;
    client.Security.pinnedSha256 = s.serverFingerprint;
    client.ConnectTimeoutMs = s.connectTimeoutMs;
    client.ReadTimeoutMs = s.readTimeoutMs;
    client.SinVentanas = true;
    return client.Conectar(*host, *port);
}

// ----- the probe

CloudProbe::CloudProbe(SettingsSource settings, UiPoster poster)
    : m_settings(std::move(settings)), m_post(GuardedPoster(std::move(poster), m_alive))
{
    m_thread = std::make_unique<PassThread>([this](PassThread&) { pass(); }, [this] { m_client.reset(); });
}

CloudProbe::~CloudProbe()
{
    *m_alive = false;
    m_closing = true;
    m_thread.reset();
}

bool CloudProbe::request(TDateTime lastSyncUtc)
{
    if (m_thread->busy())
        return false;
    // Written only when no pass is pending, so a running pass keeps the time it was asked with.
    m_lastSync = lastSyncUtc;
    return m_thread->request();
}

// One probe: connects if needed, asks the server, and posts the result even when there is no
// account or no connection.
void CloudProbe::pass()
{
    const auto s = m_settings();
    // A snapshot without an account leaves the last known one in use.
    if (!s->account.isEmpty())
        m_account = s->account;
    // Stays -1 unless the server answers "Ok", which tells "no answer" apart from a count of 0.
    aBajar = -1;
    CloudProbeOutcome out;
    QElapsedTimer timer;
    timer.start();
    if (!m_account.isEmpty()) {
        if (!m_client) {
            m_client = std::make_unique<TxData>();
            m_client->SetClosingFlag(&m_closing);
        }
        if (!m_client->Conectado()) {
            // The shared snapshot is const, so the shorter time-outs go into a copy.
            SyncSettingsSnapshot probe = *s;
            probe.connectTimeoutMs = 3000;
            probe.readTimeoutMs = 3000;
            m_client->IdSesionActual = QStringLiteral("XDA_") + RandomText(4, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
            QString host;
            int port = 0;
            if (!ConnectClient(*m_client, probe, &host, &port)) {
                UltimoFueOk = false;
                out.interval = CloudProbeOutcome::Interval::AddTenSeconds;
            }
        }
        if (m_client->Conectado()) {
            const QString reply = m_client->xConectaRT(m_account, NowUtc(), m_lastSync.load());
            if (reply.startsWith(u"Ok", Qt::CaseInsensitive)) {
                // Only the first "Ok" after a failed connection, or after the start, asks for the
                // one-second interval; with a run of failure, Ok, Ok the outcomes are
                // AddTenSeconds, OneSecond and then the default.
                if (!UltimoFueOk)
                    out.interval = CloudProbeOutcome::Interval::OneSecond;
                UltimoFueOk = true;
                bool ok = false;
                const int n = wire::Field(reply, 3).toInt(&ok);
                // A field that is not a number counts as 0, not as a missing answer.
                aBajar = ok ? n : 0;
            }
        }
        if (s->debug)
            out.debugLine = QString::number(timer.elapsed()) + QStringLiteral(" ConectaRT ONE Thread");
    }
    out.aBajar = aBajar;
    out.ultimoFueOk = UltimoFueOk;
    // The outcome travels by value, so a later pass cannot alter it; the handler is tested again
    // inside because it may be cleared before the queued call runs.
    if (onDone && m_post)
        m_post([this, out] {
            if (onDone)
                onDone(out);
        });
}

// ----- the background and manual passes

SyncWorker::SyncWorker(bool manual, LocalFactory local, SettingsSource settings, UiPoster poster,
                       std::atomic<int>& paused)
    : m_manual(manual), m_localFactory(std::move(local)), m_settings(std::move(settings)),
      m_post(GuardedPoster(std::move(poster), m_alive)),
      m_paused(paused)
{
    // One counter for manual and background workers alike: the third worker made is "TH0003",
    // whichever kind it is.
    static std::atomic<int> created{0};
    SessionStr = QStringLiteral("TH") + QStringLiteral("%1").arg(++created, 4, 10, QChar(u'0'));
    m_thread = std::make_unique<PassThread>([this](PassThread&) { pass(); }, [this] {
        m_client.reset();
        m_local.reset();
    });
}

SyncWorker::~SyncWorker()
{
    *m_alive = false;
    m_closing = true;
    // Raises the dialog's stop flag and cancels its transfer before the join below, which would
    // otherwise wait for that pass to run its course.
    stopDialog();
    m_thread.reset();
}

bool SyncWorker::request(qint64 idRegistroActual, bool fullSincro)
{
    if (m_thread->busy())
        return false;
    // In send-only mode only the manual worker accepts requests.
    if (!m_manual && m_settings()->sendOnly)
        return false;
    m_idActual = idRegistroActual;
    m_full = fullSincro;
    return m_thread->request();
}

bool SyncWorker::requestDialog(const ManualPassRequest& request)
{
    if (!m_manual || m_thread->busy())
        return false;
    // These plain fields are written while the worker is idle and before the thread's request,
    // whose mutex makes them visible to the pass.
    m_dialogRequest = request;
    m_dialogPass = true;
    // Cleared so that a stop meant for an earlier pass does not end this one.
    m_dialogStop = false;
    m_full = request.full;
    m_idActual = 0;
    if (!m_thread->request()) {
        // Taken back, or the next ordinary request would run as a dialog pass.
        m_dialogPass = false;
        return false;
    }
    return true;
}

void SyncWorker::stopDialog()
{
    m_dialogStop = true;
    // Null until the first dialog pass has made its client; then only the flag is raised.
    if (TxData* client = m_cancelClient.load())
        client->xDataCancelando = true;
}

void SyncWorker::line(const QString& textIn, bool deleteAll)
{
    QString text = textIn;
    // With the option "Debug" a line tells the time since the previous one
    // of this worker and which worker wrote it.
    if (m_debug) {
        // Clearing the log restarts the clock, so its first line shows about 0 ms; later ones read
        // like "(+12 ms) TH0002 text".
        if (deleteAll || !m_sinceLine.isValid())
            m_sinceLine.start();
        text = QStringLiteral("(+") + QString::number(m_sinceLine.restart()) + QStringLiteral(" ms) ") + SessionStr
               + u' ' + text;
    }
    if (m_post && onLine)
        m_post([this, text, deleteAll] {
            if (onLine)
                onLine(text, deleteAll);
        });
}

void SyncWorker::pass()
{
    const auto s = m_settings();
    m_debug = s->debug;
    if (m_manual && m_dialogPass) {
        m_dialogPass = false;
        if (!m_client) {
            m_client = std::make_unique<TxData>();
            m_client->SetClosingFlag(&m_closing);
        }
        if (!m_local)
            m_local = m_localFactory();
        // Published so that stopDialog(), called from another thread, can reach the transfer.
        m_cancelClient = m_client.get();
        auto report = [this](const ManualPassEvent& e) {
            if (beforeEvent)
                beforeEvent(e);
            if (m_post && onManualEvent)
                m_post([this, e] {
                    if (onManualEvent)
                        onManualEvent(e);
                });
        };
        ManualPass pass(*m_client, *m_local, *s, m_dialogRequest, report, m_dialogStop);
        const ManualPassEvent::End end = pass.run();
        lastEnd = int(end == ManualPassEvent::End::Done      ? SyncEngine::PassEnd::Done
                      : end == ManualPassEvent::End::Stopped ? SyncEngine::PassEnd::Stopped
                                                             : SyncEngine::PassEnd::Failed);
        // The pass gives back the hold its request took.
        if (m_paused.fetch_sub(1) <= 0)
            m_paused = 0;
        if (m_post && onDone)
            m_post([this] {
                if (onDone)
                    onDone();
            });
        return;
    }
    try {
        runPass(*s, *m_thread);
    } catch (const std::exception& e) {
        // A failure inside a pass is logged; the worker waits and stays alive.
        line(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
        // After a failure the connection is dropped, so the next pass starts with a new one. The
        // background worker then waits inside the pass, which keeps it busy and refuses requests
        // for failureWaitMs.
        lastEnd = int(SyncEngine::PassEnd::Failed);
        if (m_client)
            m_client->Desconectar();
        if (!m_manual)
            m_thread->sleep(failureWaitMs);
    } catch (const SyncRemoteFailure& f) {
        line(f.reply);
        lastEnd = int(SyncEngine::PassEnd::Failed);
        if (m_client)
            m_client->Desconectar();
        if (!m_manual)
            m_thread->sleep(failureWaitMs);
    }
    // The manual pass gives back the hold its request took; another holder
    // (the import) keeps the background paused.
    if (m_manual && m_paused.fetch_sub(1) <= 0)
        m_paused = 0;
    if (m_post && onDone)
        m_post([this] {
            if (onDone)
                onDone();
        });
}

void SyncWorker::runPass(const SyncSettingsSnapshot& s, PassThread& thread)
{
    // Ends a pass that cannot go on: an optional log line, the end recorded as Stopped, and a wait
    // in the background so that failed attempts do not follow one another closely.
    auto giveUp = [&](const QString& text, bool deleteAll = false) {
        if (!text.isEmpty())
            line(text, deleteAll);
        lastEnd = int(SyncEngine::PassEnd::Stopped);
        if (!m_manual)
            thread.sleep(failureWaitMs);
    };
    const bool background = !m_manual;
    if (background && m_paused.load() > 0)
        return giveUp({});
    if (background && !thread.sleep(startWaitMs))
        return;
    if (!m_client) {
        m_client = std::make_unique<TxData>();
        m_client->SetClosingFlag(&m_closing);
    }
    if (!m_local)
        m_local = m_localFactory();
    // New settings that name another endpoint take effect at once.
    const QString endpoint = (s.useServerCopy ? s.serverCopyHost + u':' + QString::number(s.serverCopyPort)
                                              : s.serverHost + u':' + QString::number(s.serverPort));
    if (m_client->Conectado() && endpoint != m_endpoint)
        m_client->Desconectar();
    const auto connect = [&] {
        QString host;
        int port = 0;
        m_endpoint = endpoint;
        if (!ConnectClient(*m_client, s, &host, &port)) {
            giveUp(QStringLiteral("Error in connection to ") + host + u':' + QString::number(port), true);
            return false;
        }
        line(QStringLiteral("Start connection to ") + host + u':' + QString::number(port), true);
        return true;
    };
    // With the server copy's link down the pass ends without a log line; connect() would have
    // written an error.
    if (s.useServerCopy && s.serverCopyHost.isEmpty() && !m_client->Conectado())
        return giveUp({});
    // Remembered before connecting, since afterwards both cases look alike; only a kept connection
    // earns a second login attempt.
    const bool reused = m_client->Conectado();
    if (!reused && !connect())
        return;
    if (s.debug)
        line(QStringLiteral(">>>>>>>>>>>>>>>>>>>"));
    bool loggedIn = m_client->xAccedeANube(s.account, QStringLiteral("UsarFormato2+UsarNubeABS"));
    // The connection kept from the last pass may have been closed by the
    // server meanwhile (a restart): it is made anew once.
    if (!loggedIn && reused) {
        m_client->Desconectar();
        if (!connect())
            return;
        loggedIn = m_client->xAccedeANube(s.account, QStringLiteral("UsarFormato2+UsarNubeABS"));
    }
    if (!loggedIn) {
        const QString why = m_client->LastErrorMessage;
        m_client->Desconectar();
        return giveUp(QStringLiteral("Invalid Remote Number \"") + s.account + QStringLiteral("\". ") + why);
    }
    line(QStringLiteral("Conected to \"") + s.account + QStringLiteral("\"."));

    ServerSide remote(*m_client);
    SyncOptions options;
    options.background = background;
    options.sendOnly = s.sendOnly;
    options.installationNumber = s.installationNumber;
    SyncEngine engine(*m_local, remote, s.pcid, options);
    engine.IdRegistroActual = m_idActual.load();
    // Only the background heeds the pause: a manual pass holds it itself and would stop at once.
    engine.shouldStop = [this, background] { return m_closing.load() || (background && m_paused.load() > 0); };
    if (s.debug)
        engine.log = [this](const QString& text) { line(text); };
    if (configureEngine)
        configureEngine(engine);

    // Stays 0 for a full manual pass; an ordinary manual pass starts from this computer's stored
    // time, and a background pass from a cutoff derived from it.
    TDateTime cutoff = 0;
    if (background) {
        const TDateTime manual = engine.GetFRUbyPcID();
        // Only a manual pass stores this time, so the background cannot start until one has
        // finished.
        if (manual == 0)
            return giveUp(QStringLiteral(" >> Realice Primero una sincro normal!!"));
        cutoff = engine.BackgroundCutoff(manual);
        line(QStringLiteral(" >> Se buscarán cambios después de ")
             + FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), UtcToLocal(cutoff)));
    } else if (!m_full) {
        cutoff = engine.GetFRUbyPcID();
    }

    TDateTime start = 0;
    const SyncEngine::PassEnd end = engine.RunPass(cutoff, &start);
    lastEnd = int(end);
    // Published even when the pass did not finish; a pass without such a change leaves the earlier
    // id waiting to be taken.
    if (const qint64 changed = engine.IdRegistroConCambios.load())
        m_changed = changed;
    // Leaves before any time is stored, so the stored times move forward only after a finished
    // pass.
    if (end != SyncEngine::PassEnd::Done) {
        if (end == SyncEngine::PassEnd::Failed && !m_client->Conectado())
            m_client->Desconectar();
        if (!m_manual)
            thread.sleep(failureWaitMs);
        return;
    }
    // What was settled by keeping both sides' changes, in the pass's log.
    if (engine.counters.mergedItems > 0)
        line(QStringLiteral("Registros cambiados en los dos lados, combinados por campos: ")
             + QString::number(engine.counters.mergedItems));
    if (engine.counters.notesKeptBoth > 0)
        line(QStringLiteral("Notas cambiadas en los dos lados, guardadas con las dos versiones: ")
             + QString::number(engine.counters.notesKeptBoth));
    // The time stored is the pass's start, not its end. A manual pass sets both times, a
    // background pass only its own.
    if (m_manual)
        engine.SetFRUbyPcID(start);
    engine.StoreBackgroundTime(start);
    line(QStringLiteral(" >> Se estableció el próximo corte en ")
         + FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), UtcToLocal(start)));
}
