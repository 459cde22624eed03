// A full pass of 10,000 records through the manual synchronisation dialog,
// beside the same pass run by the manual worker alone: the dialog's queued
// progress should cost little (goal: within 10 %).
#include "sync/SyncComputers.h"

#include "core/DateText.h"
#include "sync/ui/UnitDlgSincronizaNubeQ11.h"

#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int Records = 10000;

struct World
{
    QTemporaryDir dir;
    synctest::TlsServer running = synctest::StartTlsServer(dir.path());
    synctest::Computer pc{QStringLiteral("A"), running.server->dataPort()};

    World()
    {
        const TDateTime yesterday = NowUtc() - 1;
        auto lock = pc.data->LockStore();
        db::Database::Transaction tx(pc.data->Db());
        for (int i = 1; i <= Records; ++i) {
            QString text = QStringLiteral("|Ref:12000001|Tabla:Pliegues|Fecha:%1|Peso:%2|").arg(44000 + i).arg(60 + i % 40);
            SetRegFloat(text, QStringLiteral("FechaRecUTC"), yesterday + i / 1e7);
            pc.facade->PostReg(QString::number(13000000 + i), text, true);
        }
        tx.commit();
    }
};

void BM_FullPass10kWorkerAlone(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        state.ResumeTiming();
        if (!world.pc.manualPass(true))
            state.SkipWithError("the pass failed");
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_FullPass10kWorkerAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FullPass10kThroughTheDialog(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        // The dialog's service reports through queued calls, as in the program.
        CloudSync sync(*world.pc.data, *world.pc.facade, world.pc.root.path(), *world.pc.sync->settings());
        world.pc.sync.reset();
        TDlgSincronizaNubeQ11::Environment env;
        env.sync = &sync;
        TDlgSincronizaNubeQ11 dlg(env);
        dlg.CerrarAlTerminar = false;
        dlg.show();
        dlg.OperacionMarcada(QStringLiteral("Reset Fecha UTC"))->setCheckState(Qt::Checked);
        state.ResumeTiming();
        dlg.Sincronizar();
        while (dlg.running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.PauseTiming();
        if (!dlg.Mem->toPlainText().contains(QStringLiteral("Synchro Finalized.")))
            state.SkipWithError("the pass failed");
        state.ResumeTiming();
    }
    state.counters["records"] = Records;
}
BENCHMARK(BM_FullPass10kThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
