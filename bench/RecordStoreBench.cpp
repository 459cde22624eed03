// The record store on a real data file: posting 100,000 records through the
// one write path, and listing one patient's records among them.
#include "core/RecordText.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int Patients = 1000;
constexpr int Records = 100000;
constexpr int Batch = 1000;
constexpr qint64 FirstPatient = 12000001;
constexpr qint64 FirstRecord = 13000001;

QString patientText(int n)
{
    return QStringLiteral("|Tabla:Paciente|Nombre:Paciente %1|Apellidos:Pérez|Sexo:%2|FechaNacimiento:%3|Telefono:600 %1|")
        .arg(n)
        .arg(n % 2 + 1)
        .arg(25000 + n);
}

QString recordText(qint64 ref, int n)
{
    return QStringLiteral("|Tabla:Pliegues|Ref:%1|Fecha:%2|Peso:%3|TipoEquipo:BC-601|")
        .arg(ref)
        .arg(44000 + n % 3000)
        .arg(60 + n % 40);
}

// Posts the patients and then the records, `batch` records per transaction.
void fill(TData_Q11& data, int records, int batch)
{
    std::mt19937 random(1);
    int written = 0;
    while (written < Patients + records) {
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        for (int i = 0; i < batch && written < Patients + records; ++i, ++written) {
            if (written < Patients)
                data.PostRecord(FirstPatient + written, patientText(written));
            else
                data.PostRecord(FirstRecord + written - Patients,
                                recordText(FirstPatient + qint64(random() % Patients), written));
        }
        tx.commit();
    }
}

struct Store {
    QTemporaryDir root;
    TData_Q11 data;
    Store() { data.OpenDatabaseTRV(root.path()); }
};

// The store with the facade over it, so every write also logs its access-log row.
struct LoggedStore : Store {
    AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
    ModuleHooks hooks;
    RecordFacade facade{data, log, hooks, root.path()};
    LoggedStore()
    {
        facade.setClock([] { return 46000.5; });
        facade.AbrirRegistroDeAccesos();
    }
};

// The same fill through the facade: stamps, column copy, patient search copy
// and an access-log row per record, `batch` records per transaction.
void fillLogged(LoggedStore& store, int records, int batch)
{
    std::mt19937 random(1);
    int written = 0;
    while (written < Patients + records) {
        {
            auto lock = store.data.LockStore();
            db::Database::Transaction tx(store.data.Db());
            for (int i = 0; i < batch && written < Patients + records; ++i, ++written) {
                if (written < Patients)
                    store.facade.PostReg(QString::number(FirstPatient + written), patientText(written));
                else
                    store.facade.PostReg(QString::number(FirstRecord + written - Patients),
                                         recordText(FirstPatient + qint64(random() % Patients), written));
            }
            tx.commit();
            store.log.flush(store.data.Db());
        }
    }
}

Store& filledStore()
{
    static std::unique_ptr<Store> store;
    if (!store) {
        store = std::make_unique<Store>();
        fill(store->data, Records, Batch);
    }
    return *store;
}

} // namespace

// 100,000 records (and 1,000 patients) posted in transactions of 1,000.
static void BM_Post100000Records(benchmark::State& state)
{
    for (auto _ : state) {
        Store store;
        fill(store.data, Records, Batch);
    }
    state.SetItemsProcessed(state.iterations() * (Records + Patients));
}
BENCHMARK(BM_Post100000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same through the facade, with an access-log row for every record.
static void BM_Post100000RecordsWithLog(benchmark::State& state)
{
    for (auto _ : state) {
        LoggedStore store;
        fillLogged(store, Records, Batch);
    }
    state.SetItemsProcessed(state.iterations() * (Records + Patients));
}
BENCHMARK(BM_Post100000RecordsWithLog)->Unit(benchmark::kMillisecond)->Iterations(1);

// One save through the facade: the record and its access-log row committed
// together, then the row moved into the log file.
static void BM_PostRegWithLogOnePerTransaction(benchmark::State& state)
{
    LoggedStore store;
    qint64 id = FirstRecord;
    for (auto _ : state) {
        store.facade.PostReg(QString::number(id), recordText(FirstPatient, int(id)));
        ++id;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostRegWithLogOnePerTransaction)->Unit(benchmark::kMicrosecond);

// One record per transaction, each committed to disk: the rate of ordinary saves.
static void BM_PostOneRecordPerTransaction(benchmark::State& state)
{
    Store store;
    qint64 id = FirstRecord;
    for (auto _ : state) {
        store.data.PostRecord(id, recordText(FirstPatient, int(id)));
        ++id;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostOneRecordPerTransaction)->Unit(benchmark::kMicrosecond);

// One patient's records among 100,000, by date.
static void BM_ListOnePatientsRecords(benchmark::State& state)
{
    TData_Q11& data = filledStore().data;
    qint64 listed = 0;
    qint64 patient = FirstPatient;
    for (auto _ : state) {
        const QString ids = data.SDSGetList(13, 0, QStringLiteral("<124>Ref:%1<124>").arg(patient), QStringLiteral("Fecha"),
                                            QString(), QString(), QString(), QString());
        listed += PipeCount(ids);
        patient = FirstPatient + (patient - FirstPatient + 7) % Patients;
    }
    state.SetItemsProcessed(listed);
    state.counters["records_per_list"] = benchmark::Counter(double(listed) / double(state.iterations()));
}
BENCHMARK(BM_ListOnePatientsRecords)->Unit(benchmark::kMicrosecond);

// Reading single records by id among 100,000.
static void BM_GetRecordById(benchmark::State& state)
{
    TData_Q11& data = filledStore().data;
    std::mt19937 random(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.GetRecord(FirstRecord + qint64(random() % Records)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetRecordById)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
