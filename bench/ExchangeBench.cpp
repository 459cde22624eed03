// The data exchange on a real data file holding 10,000 patients with three
// records each: the patient-mode rows built and written as CSV, XLSX and ODS,
// and a purge planned and carried out over 100,000 records.
#include "core/NumberText.h"
#include "exchange/ExportTable.h"
#include "exchange/ExportWriters.h"
#include "exchange/Purge.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"

#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace exchange;

constexpr int Patients = 10000;
double Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

struct Store
{
    QTemporaryDir root;
    TData_Q11 data;
    AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;

    // records: patient records per patient (besides the patient itself).
    explicit Store(int patients, int records)
    {
        data.OpenDatabaseTRV(root.path());
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        qint64 next = 13000001;
        for (int i = 0; i < patients; ++i) {
            const qint64 id = 12000001 + i;
            data.PostRecord(id, QStringLiteral("|Nombre:Paciente %1|Apellidos:Pérez, Gil|Sexo:%2|FechaNacimiento:%3|")
                                    .arg(i)
                                    .arg(1 + i % 2)
                                    .arg(FloatToStrComma(Day(1960 + i % 40, 1 + i % 12, 1 + i % 28))));
            for (int r = 0; r < records; ++r)
                data.PostRecord(next++, QStringLiteral("|Ref:%1|Tabla:BioImpedancia|Fecha:%2|Peso:%3|MG:%4|")
                                            .arg(id)
                                            .arg(FloatToStrComma(Day(2000 + r % 25, 1 + r % 12, 1 + i % 28)))
                                            .arg(FloatToStrComma(60 + (i + r) % 40 + 0.5))
                                            .arg(FloatToStrComma(20.25)));
        }
        tx.commit();
        lock.unlock();
        facade = std::make_unique<RecordFacade>(data, log, hooks, root.path());
    }
};

Store& exportStore()
{
    static Store s(Patients, 3);
    return s;
}

ExportTable BuildTable()
{
    ExportTable table;
    table.columns = PatientColumns({QStringLiteral("Paciente.Nombre"), QStringLiteral("Paciente.Apellidos"),
                                    QStringLiteral("Paciente.Edad"), QStringLiteral("BioImpedancia.Fecha"),
                                    QStringLiteral("BioImpedancia.Peso"), QStringLiteral("BioImpedancia.MG")},
                                   {}, {});
    FillContext fill;
    fill.today = Day(2026, 12, 18);
    BuildPatientRows(exportStore().data, table, fill);
    return table;
}

void BM_ExportBuildRows10000Patients(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildTable().rows.size());
}
BENCHMARK(BM_ExportBuildRows10000Patients)->Unit(benchmark::kMillisecond);

void BM_ExportCsv10000Patients(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const ExportTable table = BuildTable();
        WriteWholeFile(dir.filePath(QStringLiteral("e.csv")), EncodeCsv(CsvText(table, {})));
    }
}
BENCHMARK(BM_ExportCsv10000Patients)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx10000Patients(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        WriteXlsx(BuildTable(), true, dir.filePath(QStringLiteral("e.xlsx")));
}
BENCHMARK(BM_ExportXlsx10000Patients)->Unit(benchmark::kMillisecond);

void BM_ExportOds10000Patients(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        WriteOds(BuildTable(), true, dir.filePath(QStringLiteral("e.ods")));
}
BENCHMARK(BM_ExportOds10000Patients)->Unit(benchmark::kMillisecond);

// 100,000 records: 10,000 patients with nine records each; the record purge
// deletes the 40,000 of them older than five years, one at a time with
// their copies in `Borrados`.
void BM_Purge100000Records(benchmark::State& state)
{
    std::unique_ptr<Store> s;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        s = std::make_unique<Store>(Patients, 9);
        PurgeChoice choice;
        choice.records = true;
        choice.recordYears = 5;
        state.ResumeTiming();
        const PurgePlan plan = PlanPurge(s->data, choice, Day(2026, 12, 18));
        const PurgeCounts counts = CarryOutPurge(*s->facade, s->data, plan);
        benchmark::DoNotOptimize(counts.others);
    }
}
BENCHMARK(BM_Purge100000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
