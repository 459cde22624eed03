#include "sync/ManualPass.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "sync/ServerSide.h"
#include "sync/TxData.h"

#include <cmath>
#include <utility>

namespace {

using Colour = ManualPassEvent::Colour;
using End = ManualPassEvent::End;

const QString Crlf = QStringLiteral("\r\n");
const QString Rule = QStringLiteral("========================");
// The record whose texts the settings dialog shows on its web page.
constexpr qint64 IdWebTexts = 14000006;

QString DateTimeText(TDateTime t)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t);
}

QString Percent(double part, double whole)
{
    return FormatFloat(QStringLiteral("0.00%"), whole > 0 ? part * 100.0 / whole : 0.0);
}

// The text of a status line up to and including its second "%".
QString UpToSecondPercent(const QString& text)
{
    const int first = text.indexOf(u'%');
    const int second = first < 0 ? -1 : text.indexOf(u'%', first + 1);
    return second < 0 ? text : text.left(second + 1);
}

} // namespace

QString ManualSummaryText(const ManualPassSummary& summary)
{
    static const char* rows[] = {"Count", "Add", "Refresh", "Delete", "Files To"};
    auto num = [](qint64 v) { return NumToTextFixed(0, double(v)); };
    QString out = QStringLiteral("#\t\tDEL\tLOCAL\tREMOTE\tTOTAL") + Crlf;
    for (int r = 0; r < 5; ++r) {
        const qint64* c = summary.con[r];
        out += QLatin1String(rows[r]) + QStringLiteral("\t\t");
        out += (r == 0 ? num(c[0]) : QStringLiteral("-")) + u'\t' + num(c[1]) + u'\t' + num(c[2]) + u'\t'
               + num(c[0] + c[1] + c[2]) + Crlf;
    }
    out += QStringLiteral("Db Lines\t\t-\t0\t0\t0") + Crlf;
    out += QStringLiteral("---\t\t---\t---\t---\t---") + Crlf;
    out += QStringLiteral("Process\t\t0\t0\t0\t0") + Crlf;
    return out;
}

int ProxyPortOf(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        throw SyncError(QStringLiteral("Proxy Port Invalid"));
    return port;
}

ManualPass::ManualPass(TxData& client, SyncLocalSide& local, const SyncSettingsSnapshot& settings,
                       const ManualPassRequest& request, Emit report, const std::atomic<bool>& stop)
    : m_client(client), m_local(local), m_s(settings), m_r(request), m_emit(std::move(report)), m_stop(stop)
{
}

void ManualPass::status(const QString& text, bool append, bool toLog)
{
    m_status = append ? m_status + text : text;
    if (toLog)
        logLine(text, append);
    ManualPassEvent e;
    e.kind = ManualPassEvent::Kind::Status;
    e.text = text;
    e.append = append;
    e.toLog = toLog;
    m_emit(e);
    if (!append && !toLog)
        rate();
}

void ManualPass::logLine(const QString& text, bool append)
{
    if (append && !m_log.isEmpty())
        m_log.last() += text;
    else
        m_log << text;
}

void ManualPass::serverLog(const QString& text)
{
    if (!m_accountOpen)
        return;
    QString line = text;
    line.replace(Crlf, QStringLiteral("<13><10>"));
    // A log line is kept by the server as it comes; a refusal changes nothing
    // of the pass.
    try {
        m_client.xLogAppendNube(line.replace(u'|', QStringLiteral("<124>")));
    } catch (const std::exception&) {
    }
}

void ManualPass::rate()
{
    if (!m_rateTimer.isValid())
        return;
    const double seconds = m_rateTimer.elapsed() / 1000.0;
    ManualPassEvent e;
    e.kind = ManualPassEvent::Kind::Rate;
    e.value = seconds > 0 ? std::llround((m_client.LocalBytesOut + m_client.LocalBytesIn) / seconds) : 0;
    m_emit(e);
}

void ManualPass::bar(qint64 value, qint64 maximum, Colour colour)
{
    ManualPassEvent e;
    e.kind = ManualPassEvent::Kind::Progress;
    e.value = value;
    e.maximum = maximum;
    e.colour = colour;
    m_emit(e);
}

void ManualPass::listsBar(qint64 value)
{
    // While the lists are built the bar runs over the count row's total.
    const qint64 maximum = std::max<qint64>(1, m_sum.con[0][0] + m_sum.con[0][1] + m_sum.con[0][2]);
    bar(std::clamp<qint64>(value, 0, maximum), maximum, Colour::Keep);
}

void ManualPass::summary()
{
    ManualPassEvent e;
    e.kind = ManualPassEvent::Kind::Summary;
    e.summary = m_sum;
    m_emit(e);
}

ManualPassEvent::End ManualPass::run()
{
    m_elapsed.start();
    summary();
    bar(0, 1, Colour::Keep);
    End end = End::Failed;
    QString message;
    try {
        end = steps();
    } catch (const Q11Error& e) {
        message = e.message();
    } catch (const SyncRemoteFailure& f) {
        message = f.reply;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    if (!message.isEmpty() || end == End::Failed) {
        status(QStringLiteral("Synchro Canceled by Error. ") + message, false, true);
        serverLog(m_status);
        serverLog(QStringLiteral("Se Cancelo con error = ") + message);
        end = End::Failed;
    }
    ManualPassEvent rateOff;
    rateOff.kind = ManualPassEvent::Kind::Rate;
    m_emit(rateOff);
    m_client.Desconectar();
    ManualPassEvent ended;
    ended.kind = ManualPassEvent::Kind::Ended;
    ended.end = end;
    ended.text = message;
    ended.tookWebTexts = m_tookWebTexts;
    m_emit(ended);
    return end;
}

ManualPassEvent::End ManualPass::steps()
{
    // 2. Endpoint.
    const QString host = m_s.useServerCopy ? m_s.serverCopyHost : m_s.serverHost;
    const int port = m_s.useServerCopy ? m_s.serverCopyPort : m_s.serverPort;
    if (m_s.useServerCopy && host.isEmpty())
        return End::Silent;
    // 3. Send-only mode, proxy, connection.
    if (m_s.sendOnly)
        status(QStringLiteral("Mode: Only Send"), false, true);
    m_client.UsarProxy = m_r.proxyEnabled;
    m_client.IdSocksInfo = {};
    if (m_r.proxyEnabled) {
        m_client.IdSocksInfo.Host = m_r.proxyHost;
        m_client.IdSocksInfo.Port = ProxyPortOf(m_r.proxyPort);
        m_client.IdSocksInfo.Authentication = m_r.proxyAuthentication;
        if (m_r.proxyAuthentication) {
            m_client.IdSocksInfo.Username = m_r.proxyUser;
            m_client.IdSocksInfo.Password = m_r.proxyPassword;
        }
    }
    const QString endpoint = host + u':' + QString::number(port);
    status(QStringLiteral("Connect to ") + endpoint, false, true);
    m_client.Desconectar();
    m_client.xDataCancelando = false;
    QString usedHost;
    int usedPort = 0;
    if (!ConnectClient(m_client, m_s, &usedHost, &usedPort))
        throw SyncError(QStringLiteral("No connection %1").arg(endpoint));
    m_client.SinVentanas = true;
    m_client.VentanaContinua = true;

    // 5. Clock check.
    status(QStringLiteral("- Clock Check"));
    const TDateTime localNow = NowUtc() + m_s.localClockOffset;
    const TDateTime serverNow = m_client.xGetNowUTC();
    if (std::abs(serverNow - localNow) > 5.0 / 1440.0)
        throw SyncError(QStringLiteral("Clock Error.") + Crlf + QStringLiteral("LOC:") + DateTimeText(localNow) + Crlf
                        + QStringLiteral("REM:") + DateTimeText(m_client.xGetNowUTC()));

    // 6. The account.
    status(QStringLiteral(" [") + m_s.account + u']', true, true);
    if (!m_client.xAccedeANube(m_s.account, QStringLiteral("UsarFormato2+UsarNubeABS")))
        throw SyncError(QStringLiteral("Invalid Remote Number \"") + m_s.account + QStringLiteral("\". ")
                        + m_client.LastErrorMessage);
    m_accountOpen = true;

    // 7. Cut-off and the start line of the server log.
    ServerSide remote(m_client);
    SyncOptions options;
    options.sendOnly = m_s.sendOnly;
    options.installationNumber = m_s.installationNumber;
    options.listOnly = m_r.listOnly;
    SyncEngine engine(m_local, remote, m_s.pcid, options);
    TDateTime cutoff = engine.GetFRUbyPcID();
    m_client.LocalBytesIn = 0;
    m_client.LocalBytesOut = 0;
    serverLog(QStringLiteral("> > > > ~START~") + m_s.installationNumber + QStringLiteral("~User:") + m_r.userName
              + QStringLiteral("~PcID:") + m_r.machineGuid);

    End end = End::Done;
    if (m_r.wipe != ManualPassRequest::Wipe::None)
        wipe();
    else
        end = synchronise(engine, cutoff);
    finish(end);
    return end;
}

void ManualPass::wipe()
{
    // 8. The whole account, or its records only.
    const bool all = m_r.wipe == ManualPassRequest::Wipe::RecordsAndFiles;
    if (m_s.sendOnly)
        throw SyncError(all ? QStringLiteral("E875dsn: OnlyOut mode active")
                            : QStringLiteral("E885dsn: OnlyOut mode active"));
    if (!(all ? m_client.xBorrarNube() : m_client.xBorrarNubeSoloDatos()))
        throw SyncError((all ? QStringLiteral("E990uds: Error in Cloud Kill. ")
                             : QStringLiteral("E990uds: Error in Database Kill. "))
                        + m_client.LastErrorMessage);
    serverLog((all ? QStringLiteral("BORRARNUBE!!!:") : QStringLiteral("BORRARNUBE SOLO DATOS!!!:")) + m_r.machineGuid);
    m_sum.con[0][2] = m_client.xRecordCount();
}

ManualPassEvent::End ManualPass::synchronise(SyncEngine& engine, TDateTime cutoff)
{
    // 9.1 The cut-off.
    if (m_r.full)
        cutoff = 0;
    m_cutoff = cutoff;
    status(cutoff > 0 ? QStringLiteral("Synchro data after: ") + DateTimeText(cutoff) : QStringLiteral("Synchro ALL data"),
           false, true);
    // 9.2 A full pass registers the masks' files (inside the engine's pass).
    if (cutoff == 0)
        status(QStringLiteral("Synchro ALL files"));
    // 9.3 Counts.
    qint64 deleted = 0;
    qint64 main = 0;
    m_local.tableRows(&deleted, &main);
    m_sum.con[0][0] = deleted;
    m_sum.con[0][1] = main;
    m_sum.con[0][2] = m_client.xRecordCount();
    summary();
    bar(0, std::max<qint64>(1, deleted + main + m_sum.con[0][2]), Colour::Keep);
    m_client.LocalBytesIn = 0;
    m_client.LocalBytesOut = 0;
    m_rateTimer.start();

    const QString webTextsBefore = m_local.mainText(IdWebTexts);
    SyncEngine::PassEnd end = SyncEngine::PassEnd::Done;
    TDateTime start = 0;
    if (m_r.records) {
        engine.shouldStop = [this] { return m_stop.load(); };
        engine.progress = [this](const SyncProgress& p) { onProgress(p); };
        status(QStringLiteral("Find changes in server"));
        end = engine.RunPass(cutoff, &start);
        if (end == SyncEngine::PassEnd::Failed)
            throw SyncError(engine.lastFailure());
        const SyncCounters& c = engine.counters;
        m_sum.con[1][1] = c.addLocal;
        m_sum.con[1][2] = c.addRemote;
        m_sum.con[2][1] = c.refreshLocal;
        m_sum.con[2][2] = c.refreshRemote;
        m_sum.con[3][1] = c.deleteLocal;
        m_sum.con[3][2] = c.deleteRemote;
        m_sum.con[4][1] = c.filesDown;
        m_sum.con[4][2] = c.filesUp;
        // Both stay in the pass's log, which the summary of its end follows.
        if (c.mergedItems > 0)
            status(QStringLiteral("Registros cambiados en los dos lados, combinados por campos: ")
                       + QString::number(c.mergedItems),
                   false, true);
        if (c.notesKeptBoth > 0)
            status(QStringLiteral("Notas cambiadas en los dos lados, guardadas con las dos versiones: ")
                       + QString::number(c.notesKeptBoth),
                   false, true);
    }
    if (m_totalBytes == 0 && end == SyncEngine::PassEnd::Done) {
        status(Rule, false, true);
        status(QStringLiteral("No Changes Found"), false, true);
    }
    m_stopped = end == SyncEngine::PassEnd::Stopped;
    // 10. The time is stored only after a whole exchange that moved something.
    if (!m_stopped && !m_r.listOnly && m_r.records && m_totalBytes > 0) {
        engine.SetFRUbyPcID(start);
        engine.StoreBackgroundTime(start);
    }
    if (m_local.mainText(IdWebTexts) != webTextsBefore)
        m_tookWebTexts = true;
    return m_stopped ? End::Stopped : End::Done;
}

void ManualPass::onProgress(const SyncProgress& p)
{
    switch (p.stage) {
    case SyncProgress::Stage::RemotePage:
        status(QStringLiteral("Find changes in server ") + Percent(double(p.idsSoFar), double(m_sum.con[0][2]))
               + QStringLiteral(" (") + QString::number(p.idsSoFar) + QStringLiteral(" +") + QString::number(p.pageIds)
               + QStringLiteral(" en ") + QString::number(p.pageMs) + QStringLiteral(" ms)"));
        listsBar(std::min(p.idsSoFar, m_sum.con[0][2]));
        break;
    case SyncProgress::Stage::LocalScan: {
        status(QStringLiteral("Scan lines... ") + Percent(double(p.scanRow), double(p.scanRows)) + QStringLiteral("  ")
               + QString::number(p.scanRow) + QStringLiteral(" +") + QString::number(p.scanSinceLast));
        // The scan's share of the local rows, after the server's ids.
        const qint64 localRows = m_sum.con[0][0] + m_sum.con[0][1];
        const double share = p.scanRows > 0 ? std::min(1.0, double(p.scanRow) / double(p.scanRows)) : 0.0;
        listsBar(m_sum.con[0][2] + qint64(std::llround(share * double(localRows))));
        break;
    }
    case SyncProgress::Stage::Lists:
        m_totalBytes = p.remoteBytes + p.localBytes;
        if (m_totalBytes > 0) {
            status(Rule, false, true);
            status(QStringLiteral("Remote Lines: ") + QString::number(p.remoteEntries) + QStringLiteral(" (")
                       + SizeToText(p.remoteBytes) + u')',
                   false, true);
            status(QStringLiteral("Local Lines: ") + QString::number(p.localEntries) + QStringLiteral(" (")
                       + SizeToText(p.localBytes) + u')',
                   false, true);
        }
        break;
    case SyncProgress::Stage::Batch:
        status(QStringLiteral("Total ") + Percent(double(p.processedBytes), double(p.totalBytes))
               + QStringLiteral(" - Synchronized Data ")
               + Percent(double(p.initialEntries - p.remainingEntries), double(p.initialEntries)));
        if (p.processedBytes > 0 || p.remainingEntries < p.initialEntries) {
            const qint64 maximum = 100000;
            const qint64 value = p.totalBytes > 0
                                     ? qint64(std::ceil(double(maximum) * double(p.processedBytes) / double(p.totalBytes)))
                                     : maximum;
            bar(std::min(value, maximum), maximum, Colour::Orange);
        }
        break;
    case SyncProgress::Stage::FileDown:
    case SyncProgress::Stage::FileUp: {
        const QString base = UpToSecondPercent(m_status);
        status(base + (p.stage == SyncProgress::Stage::FileDown ? QStringLiteral(" - FileDown \"")
                                                                 : QStringLiteral(" - FileUp \""))
               + p.file + u'"');
        m_status = base;
        break;
    }
    }
}

void ManualPass::finish(End end)
{
    // 11. Summary and the end state.
    summary();
    serverLog(QStringLiteral("Resumen1:") + m_log.join(Crlf));
    serverLog(QStringLiteral("Resumen2:") + ManualSummaryText(m_sum));
    status(QStringLiteral("======================="), false, true);
    if (end == End::Stopped) {
        bar(0, 1, Colour::Red);
        status(QStringLiteral("Synchro Canceled by user."), false, true);
        serverLog(m_status);
        serverLog(QStringLiteral("Se Cancelo la sincronización por el usuario."));
        return;
    }
    bar(1, 1, Colour::Green);
    status(QStringLiteral("Synchro Finalized."), false, true);
    status(m_totalBytes > 0 ? QStringLiteral(" - ") + SizeToText(m_totalBytes) + QStringLiteral(" Processed")
                            : QStringLiteral(" - No Changes Found"),
           true, true);
    if (m_cutoff > 0)
        status(QStringLiteral(" from ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), m_cutoff) + QStringLiteral(" at ")
                   + FormatDateTime(QStringLiteral("hh:nn:ss"), m_cutoff),
               true, true);
    status(QStringLiteral(" - In ") + DurationText(m_elapsed.elapsed() / 86400000.0, false), true, true);
    serverLog(m_status);
    serverLog(QStringLiteral("Terminó la sincronización hasta el final."));
}
