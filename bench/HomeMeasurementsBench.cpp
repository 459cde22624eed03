// The home measurements on a real data file holding 10,000 of them (of 500
// patients, a third supervised) among 10,000 other records: reading the
// whole list through the equipment-type index, row by row as the list window
// does, and counting those not yet supervised.
#include "app/ProgramContext.h"
#include "core/NumberText.h"
#include "patients/ui/UnitFrmFerlune.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "patients/HomeMeasurements.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Measurements = 10000;
constexpr int Patients = 500;

struct HomeStore
{
    QTemporaryDir root;
    TData_Q11 data;
    AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;

    HomeStore()
    {
        data.OpenDatabaseTRV(root.path());
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        for (int i = 0; i < Patients; ++i)
            data.PostRecord(12000001 + i, QStringLiteral("Nombre:Paciente %1|Apellidos:Pérez|").arg(i));
        for (int i = 0; i < Measurements; ++i) {
            data.PostRecord(15000001 + i, QStringLiteral("TipoEquipo:OrvaneWeb|Ref:%1|Fecha:%2|Peso:%3|MG:21,5|"
                                                         "MLG:50,1|ACT:38,2|MasaMuscular:47,3|Altura:170|%4")
                                              .arg(12000001 + i % Patients)
                                              .arg(46000 + i % 365)
                                              .arg(FloatToStrComma(60 + i % 30))
                                              .arg(i % 3 == 0 ? QStringLiteral("Supervisado:Si|") : QString()));
            data.PostRecord(16000001 + i, QStringLiteral("TipoEquipo:13|Ref:%1|Peso:70|").arg(12000001 + i % Patients));
        }
        tx.commit();
        facade = std::make_unique<RecordFacade>(data, log, hooks, root.path());
    }
};

HomeStore& store()
{
    static HomeStore s;
    return s;
}

void BM_ListHomeMeasurements10000(benchmark::State& state)
{
    HomeStore& s = store();
    for (auto _ : state) {
        std::vector<HomeMeasurementRow> rows;
        for (qint64 id : HomeMeasurementIds(s.data, false))
            rows.push_back(ReadHomeMeasurement(*s.facade, id));
        if (rows.size() != Measurements)
            state.SkipWithError("incomplete list");
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ListHomeMeasurements10000)->Unit(benchmark::kMillisecond);

void BM_PendingHomeMeasurements10000(benchmark::State& state)
{
    HomeStore& s = store();
    for (auto _ : state) {
        tPendientes pendientes;
        benchmark::DoNotOptimize(pendientes.Hay(s.data));
    }
}
BENCHMARK(BM_PendingHomeMeasurements10000)->Unit(benchmark::kMillisecond);

} // namespace

// The list window's own load, in its timer steps, from the first show to
// the complete list of 10,000 rows.
void BM_HomeMeasurementsWindowLoad10000(benchmark::State& state)
{
    ResetProgramState();
    CargaIconosVectoriales();
    QTemporaryDir root;
    auto context = std::make_unique<ProgramContext>(root.path());
    InstallServices(*context);
    context->OpenDataFile();
    TData_Q11& data = context->data();
    {
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        for (int i = 0; i < Patients; ++i)
            data.PostRecord(12000001 + i, QStringLiteral("Nombre:Paciente %1|Apellidos:Pérez|").arg(i));
        for (int i = 0; i < Measurements; ++i)
            data.PostRecord(15000001 + i, QStringLiteral("TipoEquipo:OrvaneWeb|Ref:%1|Fecha:%2|Peso:%3|MG:21,5|")
                                              .arg(12000001 + i % Patients)
                                              .arg(46000 + i % 365)
                                              .arg(60 + i % 30));
        tx.commit();
    }
    {
        TFrmFerlune window(*context, nullptr);
        window.show();
        for (auto _ : state) {
            const int before = window.cargasCompletas();
            window.Recargar(false);
            QElapsedTimer t;
            t.start();
            while (window.cargasCompletas() == before && t.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (window.Cds->rowCount() != Measurements)
                state.SkipWithError("incomplete list");
        }
    }
    context.reset();
    ResetProgramState();
}
BENCHMARK(BM_HomeMeasurementsWindowLoad10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
