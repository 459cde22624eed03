// The data server's memory:
// - the server process under senders of large batches at once: eight
//   clients each send a 63 MB SendingChanges together, with the server's
//   payload budget at its default (256 MB) and, for comparison, at 4 GB (no
//   budget in effect); the server's peak resident memory (VmHWM) and how
//   long the eight batches took;
// - the server process under 64 logins at once with a wrong secret: its
//   peak resident memory, and what it still holds once they are answered;
// - 200 working clients at once (each logs in, sends a batch and stays
//   connected until all are done), against a server in this process whose
//   per-address limits let 200 loopback connections in: the process's peak
//   and what it holds after they left.
#include "sync/SyncFixture.h"

#include "platform/text/AnsiCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr int Senders = 8;
constexpr int RecordsPerBatch = 63;
constexpr int RecordSize = 1000 * 1000;

QString ServerExe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../q11-server");
}

qint64 StatusKb(qint64 pid, const char* field)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s+(\\d+)"));
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

qint64 PeakKb(qint64 pid)
{
    return StatusKb(pid, "VmHWM");
}

qint64 ResidentKb(qint64 pid)
{
    return StatusKb(pid, "VmRSS");
}

// The server process on a plain loopback port with the tests' account; 0
// when it did not start.
quint16 StartServerProcess(QProcess& server, const QTemporaryDir& folder, const QStringList& extra = {})
{
    QProcess add;
    add.start(ServerExe(), {QStringLiteral("--data"), folder.path(), QStringLiteral("--add-account"), synctest::Account});
    add.waitForStarted(5000);
    add.write(synctest::Secret.toUtf8() + '\n');
    add.closeWriteChannel();
    add.waitForFinished(30000);
    server.start(ServerExe(), QStringList{QStringLiteral("--data"), folder.path(), QStringLiteral("--insecure-plain-loopback"),
                                          QStringLiteral("--data-port"), QStringLiteral("0"), QStringLiteral("--link-port"),
                                          QStringLiteral("-1")}
                                  + extra);
    server.waitForReadyRead(10000);
    const QRegularExpression listening(QStringLiteral("LISTENING data=(\\d+)"));
    return quint16(listening.match(QString::fromLatin1(server.readAllStandardOutput())).captured(1).toUInt());
}

QByteArray Batch(int sender)
{
    QString text;
    const QString value(RecordSize, u'x');
    for (int i = 0; i < RecordsPerBatch; ++i)
        text += QStringLiteral("|%1:<124>Tabla:Nota<124>Texto:%2<124>FechaRecUtc:46000,5<124>")
                    .arg(13000001 + sender * 1000 + i)
                    .arg(value);
    return UnicodeToAnsi(text + u'|');
}

void RunWithBudget(benchmark::State& state)
{
    const qint64 budgetMb = state.range(0);
    for (auto _ : state) {
        QTemporaryDir folder;
        QProcess server;
        const quint16 port =
            StartServerProcess(server, folder, {QStringLiteral("--payload-budget-mb"), QString::number(budgetMb)});
        if (port == 0) {
            state.SkipWithError("the server did not start");
            return;
        }
        const qint64 idleKb = PeakKb(server.processId());
        std::vector<QByteArray> batches;
        for (int i = 0; i < Senders; ++i)
            batches.push_back(Batch(i));
        std::atomic<int> ok{0};
        QElapsedTimer took;
        took.start();
        std::vector<std::thread> senders;
        for (int i = 0; i < Senders; ++i)
            senders.emplace_back([&, i] {
                TxData c;
                c.Security.plain = true;
                c.AccountSecret = synctest::Secret;
                c.SinVentanas = true;
                c.ReadTimeoutMs = 300000;
                c.Conectar(QStringLiteral("127.0.0.1"), port);
                c.xAccedeANube(synctest::Account, QString());
                QString reply;
                QByteArray data = batches[size_t(i)];
                if (c.Enviar2Bytes(QStringLiteral("SendingChanges"), reply, data).startsWith(QStringLiteral("Ok|")))
                    ++ok;
            });
        for (std::thread& t : senders)
            t.join();
        state.counters["seconds"] = double(took.elapsed()) / 1000;
        state.counters["idle_MB"] = double(idleKb) / 1024;
        state.counters["peak_MB"] = double(PeakKb(server.processId())) / 1024;
        state.counters["batches_ok"] = ok.load();
        server.terminate();
        server.waitForFinished(10000);
    }
}
BENCHMARK(RunWithBudget)->Arg(256)->Arg(4096)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// 64 connections log in at once with a wrong secret (no secret is needed
// to try): the server's peak, and what it holds two seconds after the last
// refusal.
void HostileLogins(benchmark::State& state)
{
    constexpr int Logins = 64;
    for (auto _ : state) {
        QTemporaryDir folder;
        QProcess server;
        const quint16 port = StartServerProcess(server, folder);
        if (port == 0) {
            state.SkipWithError("the server did not start");
            return;
        }
        const qint64 idleKb = ResidentKb(server.processId());
        std::atomic<int> refused{0};
        std::atomic<qint64> slowestMs{0};
        std::vector<std::thread> logins;
        for (int i = 0; i < Logins; ++i)
            logins.emplace_back([&] {
                QElapsedTimer took;
                took.start();
                const auto done = qScopeGuard([&] {
                    qint64 seen = slowestMs.load();
                    while (took.elapsed() > seen && !slowestMs.compare_exchange_weak(seen, took.elapsed())) {
                    }
                });
                TxData c;
                c.Security.plain = true;
                c.AccountSecret = QStringLiteral("not-the-secret-of-this-account");
                c.SinVentanas = true;
                c.ReadTimeoutMs = 120000;
                try {
                    if (c.Conectar(QStringLiteral("127.0.0.1"), port) && !c.xAccedeANube(synctest::Account, QString()))
                        ++refused;
                } catch (const std::exception&) {
                    ++refused; // pushed out while waiting: refused too
                }
            });
        for (std::thread& t : logins)
            t.join();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["idle_MB"] = double(idleKb) / 1024;
        state.counters["peak_MB"] = double(PeakKb(server.processId())) / 1024;
        state.counters["after_MB"] = double(ResidentKb(server.processId())) / 1024;
        state.counters["refused"] = refused.load();
        state.counters["slowest_s"] = double(slowestMs.load()) / 1000;
        server.terminate();
        server.waitForFinished(10000);
    }
}
BENCHMARK(HostileLogins)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// 200 clients at once, each logging in, sending a batch of 20 records of
// 2 KB and staying connected until every one is done. The server runs in
// this process (its per-address limits raised so that 200 loopback
// connections get in), so the figures are the whole process's.
void WorkingClients(benchmark::State& state)
{
    constexpr int Clients = 200;
    for (auto _ : state) {
        QTemporaryDir folder;
        auto store = std::make_shared<server::SqliteServerStore>(folder.filePath(QStringLiteral("server.db")));
        store->createAccount(synctest::Account, synctest::Secret);
        server::ServerConfig config;
        config.dataFolder = folder.path();
        config.dataPort = 0;
        config.allowPlainLoopback = true;
        config.maxConnections = 256;
        config.maxPending = 256;
        config.maxPendingPerAddress = 256;
        config.maxPerAddress = 256;
        server::DataServer server(config, store);
        if (!server.start()) {
            state.SkipWithError("the server did not start");
            return;
        }
        const qint64 idleKb = ResidentKb(0);
        std::atomic<int> ok{0};
        std::atomic<int> finished{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < Clients; ++i)
            clients.emplace_back([&, i] {
                TxData c;
                c.Security.plain = true;
                c.AccountSecret = synctest::Secret;
                c.SinVentanas = true;
                c.ReadTimeoutMs = 300000;
                try {
                    if (c.Conectar(QStringLiteral("127.0.0.1"), server.dataPort())
                        && c.xAccedeANube(synctest::Account, QString())) {
                        QString text;
                        for (int r = 0; r < 20; ++r)
                            text += QStringLiteral("|%1:<124>Tabla:Nota<124>Texto:%2<124>FechaRecUtc:46000,5<124>")
                                        .arg(13000001 + i * 100 + r)
                                        .arg(QString(2000, u'x'));
                        QByteArray data = UnicodeToAnsi(text + u'|');
                        QString reply;
                        if (c.Enviar2Bytes(QStringLiteral("SendingChanges"), reply, data).startsWith(QStringLiteral("Ok|")))
                            ++ok;
                    }
                } catch (const std::exception&) {
                }
                ++finished;
                while (finished.load() < Clients)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            });
        for (std::thread& t : clients)
            t.join();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["idle_MB"] = double(idleKb) / 1024;
        state.counters["peak_MB"] = double(PeakKb(0)) / 1024;
        state.counters["after_MB"] = double(ResidentKb(0)) / 1024;
        state.counters["clients_ok"] = ok.load();
        server.stop();
    }
}
BENCHMARK(WorkingClients)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
