// The data server process under senders of large batches at once: eight
// clients each send a 63 MB SendingChanges together, with the server's
// payload budget at its default (256 MB) and, for comparison, at 4 GB (no
// budget in effect). Reports the server's peak resident memory (VmHWM)
// and how long the eight batches took.
#include "sync/SyncFixture.h"

#include "platform/text/AnsiCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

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

qint64 PeakKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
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
        QProcess add;
        add.start(ServerExe(), {QStringLiteral("--data"), folder.path(), QStringLiteral("--add-account"), synctest::Account});
        add.waitForStarted(5000);
        add.write(synctest::Secret.toUtf8() + '\n');
        add.closeWriteChannel();
        add.waitForFinished(30000);

        QProcess server;
        server.start(ServerExe(), {QStringLiteral("--data"), folder.path(), QStringLiteral("--insecure-plain-loopback"),
                                   QStringLiteral("--data-port"), QStringLiteral("0"), QStringLiteral("--link-port"),
                                   QStringLiteral("-1"), QStringLiteral("--payload-budget-mb"), QString::number(budgetMb)});
        server.waitForReadyRead(10000);
        const QRegularExpression listening(QStringLiteral("LISTENING data=(\\d+)"));
        const quint16 port = quint16(listening.match(QString::fromLatin1(server.readAllStandardOutput())).captured(1).toUInt());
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
