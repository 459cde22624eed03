// The synchronisation between two computers through our server over TLS on
// loopback: a first full synchronisation of 100,000 records, and an
// incremental background pass that sends 100 changes.
#include "sync/SyncComputers.h"

#include "core/DateText.h"

#include "support/GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Records = 100000;

struct BenchWorld
{
    QTemporaryDir dir;
    synctest::TlsServer running = synctest::StartTlsServer(dir.path());

    std::unique_ptr<synctest::Computer> computer(const char* machine)
    {
        return std::make_unique<synctest::Computer>(QString::fromLatin1(machine), running.server->dataPort());
    }
};

QString Record(int i)
{
    return QStringLiteral("|Ref:12000001|Tabla:Pliegues|Fecha:%1|Peso:%2|Texto:medida número %1|")
        .arg(44000 + i)
        .arg(60 + i % 40);
}

// Records written a day ago, as on a computer that has worked for a while.
void FillComputer(synctest::Computer& pc, int count)
{
    const TDateTime yesterday = NowUtc() - 1;
    auto lock = pc.data->LockStore();
    db::Database::Transaction tx(pc.data->Db());
    for (int i = 1; i <= count; ++i) {
        QString text = Record(i);
        SetRegFloat(text, QStringLiteral("FechaRecUTC"), yesterday + i / 1e7);
        pc.facade->PostReg(QString::number(13000000 + i), text, true);
    }
    tx.commit();
}

void BM_FirstFullSync100k(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchWorld world;
        auto a = world.computer("A");
        auto b = world.computer("B");
        FillComputer(*a, Records);
        state.ResumeTiming();
        if (!a->manualPass(true) || !b->manualPass(true))
            state.SkipWithError("a pass failed");
        state.PauseTiming();
        if (b->count(QStringLiteral("Main"), 13000001, 13999999) != Records)
            state.SkipWithError("records missing");
        b.reset();
        a.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_FirstFullSync100k)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_IncrementalPass100Changes(benchmark::State& state)
{
    BenchWorld world;
    auto a = world.computer("A");
    auto b = world.computer("B");
    FillComputer(*a, 20000);
    a->manualPass(true);
    b->manualPass(true);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int i = 1; i <= 100; ++i) {
            const qint64 id = 13000000 + (round * 100 + i) % 20000 + 1;
            QString text = a->get(id);
            SetRegStr(text, QStringLiteral("Peso"), QString::number(round));
            a->put(id, text);
        }
        state.ResumeTiming();
        // One pass sends them; the other computer's pass takes them.
        if (!a->backgroundPass())
            state.SkipWithError("a pass failed");
        state.PauseTiming();
        if (!b->backgroundPass())
            state.SkipWithError("a pass failed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IncrementalPass100Changes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
