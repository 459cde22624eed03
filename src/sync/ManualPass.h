#pragma once
// One pass of the manual synchronisation dialog, run on the manual worker's
// thread: endpoint and proxy, connection, clock check, the account, an
// optional wipe, the change lists and the exchange in batches (the merge
// engine), the stored time and the server log's lines. Everything the
// dialog shows comes out as ManualPassEvent values through `report`, which the
// worker queues to the user-interface thread; the dialog never waits on the
// network.

#include "shell/CloudSyncService.h"
#include "sync/SyncEngine.h"
#include "sync/SyncWorkers.h"

#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <functional>

class TxData;

// The summary table as the dialog shows it and the server log keeps it:
// tab-separated, CR LF line ends.
QString ManualSummaryText(const ManualPassSummary& summary);

// The proxy port of the settings; raises "Proxy Port Invalid" when it is no
// port number.
int ProxyPortOf(const QString& text);

class ManualPass
{
public:
    using Emit = std::function<void(const ManualPassEvent&)>;
    ManualPass(TxData& client, SyncLocalSide& local, const SyncSettingsSnapshot& settings,
               const ManualPassRequest& request, Emit report, const std::atomic<bool>& stop);

    // Runs the pass; its last event is Ended, also after an error.
    ManualPassEvent::End run();

private:
    void status(const QString& text, bool append = false, bool toLog = false);
    void logLine(const QString& text, bool append = false);
    void serverLog(const QString& text);
    void rate();
    void bar(qint64 value, qint64 maximum, ManualPassEvent::Colour colour);
    void listsBar(qint64 value);
    void summary();
    void onProgress(const SyncProgress& p);
    ManualPassEvent::End steps();
    void wipe();
    ManualPassEvent::End synchronise(SyncEngine& engine, TDateTime cutoff);
    void finish(ManualPassEvent::End end);

    TxData& m_client;
    SyncLocalSide& m_local;
    const SyncSettingsSnapshot& m_s;
    ManualPassRequest m_r;
    Emit m_emit;
    const std::atomic<bool>& m_stop;

    QString m_status;              // the status line as it stands
    QStringList m_log;             // the log memo as it stands
    ManualPassSummary m_sum;
    QElapsedTimer m_elapsed;       // since step 1
    QElapsedTimer m_rateTimer;     // since the exchange began
    qint64 m_totalBytes = 0;       // of both lists
    TDateTime m_cutoff = 0;
    bool m_stopped = false;
    bool m_accountOpen = false;
    bool m_tookWebTexts = false;
};
