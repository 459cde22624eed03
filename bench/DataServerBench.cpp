// The data server through its real link: our server over TLS on loopback,
// the client library on the other end. Records listed and read per second,
// and a 50 MB file up and down against a plain TLS copy of the same bytes.
#include "sync/SyncFixture.h"

#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

// Measures the data server through the client library: listing, reading and sending records, and
// moving one large file each way, with a bare TLS stream of the same bytes for comparison. The
// server benchmarks share one BenchServer, built on first use and filled directly through its
// store, and each opens its own logged-in connection before its timed loop. They also share one
// account, so the order of registration matters: BM_ListChanges expects exactly the records of the
// set-up and has to run before BM_SendBatches adds more.
constexpr int Records = 5000;
constexpr qsizetype FileSize = 50 * 1024 * 1024;

// The store is server.db, or with Q11_TEST_STORE=postgresql a database of a
// private PostgreSQL cluster.
struct BenchServer
{
    // Declared first, so the folder is destroyed after the server and this reference to the store.
    QTemporaryDir dir;
    std::shared_ptr<server::ServerStore> store;
    std::unique_ptr<server::DataServer> server;

    BenchServer()
    {
        synctest::TlsServer started = synctest::StartTlsServer(dir.path());
        store = started.store;
        server = std::move(started.server);
        QList<QPair<qint64, QString>> records;
        // The ids run from 13000001 to 13005000. For i = 1 the record has Fecha 44001, Peso 61 and
        // Dna D44001; Peso goes round from 60 to 99.
        for (int i = 1; i <= Records; ++i)
            records << qMakePair(qint64(13000000 + i),
                                 QStringLiteral("|Tabla:Pliegues|Ref:12000001|Fecha:%1|Peso:%2|FechaRecUtc:46000,5|Dna:D%1|")
                                     .arg(44000 + i)
                                     .arg(60 + i % 40));
        // Written straight into the store, without the link. The time 46000 is later than the
        // cutoff 0 of BM_ListChanges, so the listing finds them all.
        store->putRecords(synctest::Account, records, 46000);
    }

    // Each call makes a connection of its own, already logged in to the shared account. The
    // fingerprint is that of the test certificate the server was started with.
    std::unique_ptr<TxData> client()
    {
        auto c = std::make_unique<TxData>();
        c->Security.pinnedSha256 = synctest::Tls().fingerprint;
        c->AccountSecret = synctest::Secret;
        c->SinVentanas = true;
        c->Conectar(QStringLiteral("127.0.0.1"), server->dataPort());
        c->xAccedeANube(synctest::Account, QStringLiteral("UsarFormato2+UsarNubeABS"));
        return c;
    }
};

BenchServer& Server()
{
    static BenchServer s;
    return s;
}

QByteArray FileBytes()
{
    // Made once and then shared by the copies. The fixed seed gives the same bytes in every run,
    // and random content cannot be made smaller by compression. The size divides by 4 (13,107,200
    // words), so the fill leaves no byte unset.
    static const QByteArray bytes = [] {
        QByteArray b(FileSize, Qt::Uninitialized);
        QRandomGenerator random(1);
        random.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
        return b;
    }();
    return bytes;
}

void BM_ListChanges(benchmark::State& state)
{
    auto c = Server().client();
    for (auto _ : state) {
        qint64 listed = 0;
        // The number listed so far is the offset of the next page, and each item is counted by its
        // bar. 5,000 records take 16 pages of 300, one of 200 and an empty one that ends the loop:
        // 18 requests. A failed request without bytes ends it too, and the total below then shows
        // it.
        for (;;) {
            QString reply;
            QByteArray bytes;
            c->Enviar2Bytes(QStringLiteral("FindChangesByTime|0|%1|300").arg(listed), reply, bytes);
            const qsizetype items = bytes.count('|');
            if (items == 0)
                break;
            listed += items;
        }
        if (listed != Records)
            state.SkipWithError("incomplete listing");
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_ListChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRecords(benchmark::State& state)
{
    auto c = Server().client();
    for (auto _ : state) {
        // 5,000 ids go out in 17 requests, the last one starting at 4801 with 200 ids. The same
        // byte array carries the ids out and the records back.
        for (int first = 1; first <= Records; first += 300) {
            QString ids = QStringLiteral("|");
            for (int i = first; i < first + 300 && i <= Records; ++i)
                ids += QString::number(13000000 + i) + u'|';
            QByteArray bytes = UnicodeToAnsi(ids);
            QString reply;
            c->Enviar2Bytes(QStringLiteral("ReadingRegs"), reply, bytes);
            benchmark::DoNotOptimize(bytes);
        }
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Batches of 100 new records through SendingChanges, each client thread on a
// connection of its own: records stored per second.
void BM_SendBatches(benchmark::State& state)
{
    // Shared by the threads and kept between runs of this function, so no id is sent twice and
    // every record is new. It starts above the ids of the set-up.
    static std::atomic<qint64> nextId{14000000};
    auto c = Server().client();
    for (auto _ : state) {
        QString list;
        // Bars inside a record are written as <124>, the character code of the bar, so that they
        // are not taken for the bars between records.
        for (int i = 0; i < 100; ++i)
            list += QStringLiteral("|%1:<124>Nombre:N%1<124>FechaRecUtc:46000<124>").arg(nextId++);
        QByteArray bytes = UnicodeToAnsi(list + u'|');
        QString reply;
        c->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bytes);
        if (!reply.startsWith(QStringLiteral("Ok|")))
            state.SkipWithError("batch refused");
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SendBatches)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(8);

void BM_FileUpload50MB(benchmark::State& state)
{
    auto c = Server().client();
    const QByteArray data = FileBytes();
    for (auto _ : state)
        if (!c->xFileUpBytes(QStringLiteral("Datos\\big.bin"), data, false))
            state.SkipWithError("upload failed");
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_FileUpload50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileDownload50MB(benchmark::State& state)
{
    auto c = Server().client();
    // Uploaded here, outside the loop, so that this benchmark also works when the upload benchmark
    // is filtered out.
    c->xFileUpBytes(QStringLiteral("Datos\\big.bin"), FileBytes(), false);
    for (auto _ : state) {
        QByteArray back;
        if (!c->xFileDownBytes(QStringLiteral("Datos\\big.bin"), back, false, false) || back.size() != FileSize)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_FileDownload50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same 50 MB as one plain stream over TLS on loopback: the yardstick.
void BM_PlainTlsCopy50MB(benchmark::State& state)
{
    const QByteArray data = FileBytes();
    for (auto _ : state) {
        // The sender publishes its port only after it is listening, so port.get() below both waits
        // for the listener and learns the number the system chose for port 0.
        auto ready = std::make_shared<std::promise<quint16>>();
        auto port = ready->get_future();
        std::thread sender([&, ready] {
            synctest::OneConnectionListener listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            listener.waitForNewConnection(5000);
            net::BlockingSocket socket;
            socket.accept(listener.descriptor, synctest::Tls().security, 5000);
            // 50 writes of 1 MiB each.
            for (qsizetype at = 0; at < data.size(); at += 1 << 20)
                socket.write(data.mid(at, 1 << 20));
            // The sender keeps its socket open until the reader's newline arrives. An exception
            // must not leave the thread function, as that would end the program; the check of the
            // received size decides whether the copy was good.
            try {
                socket.readLine(10); // until the reader has everything
            } catch (...) {
            }
        });
        net::BlockingSocket reader;
        net::ClientSecurity security;
        security.pinnedSha256 = synctest::Tls().fingerprint;
        reader.connectTo(QStringLiteral("127.0.0.1"), port.get(), security, 5000);
        const QByteArray received = reader.readExactly(FileSize);
        reader.write("\n");
        // The sender uses data and the other locals by reference, so it has to end before the pass
        // does.
        sender.join();
        if (received.size() != FileSize)
            state.SkipWithError("short copy");
    }
    state.SetBytesProcessed(state.iterations() * FileSize);
}
BENCHMARK(BM_PlainTlsCopy50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The server and the client need a Qt application object but no windows, so it is made here
    // before any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
