// The record store on a real data file: posting 100,000 records through the
// one write path, and listing one patient's records among them.
#include "core/RecordText.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include "BenchFigures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// Plain SQLite doing the inserts of the fill through the facade: the same
// tables and indexes (read from a data file and a log file made by the
// program), each record into `Main` with the columns the store copies from
// its text, each patient also into `Pacientes`, and one row per record into
// the log file's `Log`, attached; `batch` records per transaction, the same
// journal and sync settings.
class PlainInserts
{
public:
    PlainInserts()
    {
        LoggedStore made;
        made.facade.PostReg(QString::number(FirstPatient), patientText(0));
        const auto schema = [](const QString& file, const char* tables) {
            QStringList sql;
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* q = nullptr;
            const QByteArray text = QByteArray("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND tbl_name IN (")
                                    + tables + ") ORDER BY type = 'index', rowid";
            sqlite3_prepare_v2(db, text.constData(), -1, &q, nullptr);
            while (q && sqlite3_step(q) == SQLITE_ROW)
                sql << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            sqlite3_finalize(q);
            sqlite3_close(db);
            return sql;
        };
        m_dataSchema = schema(made.data.FileName(), "'Main', 'Pacientes', 'Borrados'");
        m_logSchema = schema(made.log.filePath(), "'Log'");
    }

    void fill(const QString& folder, int records, int batch) const
    {
        const QString dataFile = QDir(folder).filePath(QStringLiteral("Plain.db"));
        const QString logFile = QDir(folder).filePath(QStringLiteral("Plain.log"));
        for (const QString& f : {dataFile, logFile})
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(f + QLatin1String(suffix));
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(dataFile).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384", nullptr, nullptr,
                     nullptr);
        for (const QString& sql : m_dataSchema)
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, QStringLiteral("ATTACH DATABASE '%1' AS AbsLog").arg(logFile).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA AbsLog.journal_mode=WAL; PRAGMA AbsLog.synchronous=FULL", nullptr, nullptr, nullptr);
        for (QString sql : m_logSchema) {
            sql.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE AbsLog."));
            sql.replace(QStringLiteral("CREATE INDEX "), QStringLiteral("CREATE INDEX AbsLog."));
            sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_stmt *main = nullptr, *patient = nullptr, *log = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Main (Campos, Ref, Fecha, Cita, FechaRecUtc, TipoEquipo, Id) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &main, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO Pacientes (NombreApellidos, NombreApellidosSA, Estado, GrupoEdad, "
                               "Consulta, \"Cumpleaños\", Id) VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &patient, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO AbsLog.Log (Fecha, \"User\", Accion, Texto) VALUES (?, ?, ?, ?)", -1,
                           &log, nullptr);
        const auto text = [](sqlite3_stmt* q, int i, const QString& v) {
            const QByteArray b = v.toUtf8();
            sqlite3_bind_text(q, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        };
        std::mt19937 random(1);
        int written = 0;
        while (written < Patients + records) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = 0; i < batch && written < Patients + records; ++i, ++written) {
                const bool isPatient = written < Patients;
                const qint64 ref = FirstPatient + qint64(random() % Patients);
                const qint64 id = isPatient ? FirstPatient + written : FirstRecord + written - Patients;
                const QString campos = isPatient ? patientText(written) : recordText(ref, written);
                text(main, 1, campos);
                sqlite3_bind_int64(main, 2, isPatient ? 0 : ref);
                sqlite3_bind_double(main, 3, 44000 + written % 3000);
                sqlite3_bind_double(main, 4, 0);
                sqlite3_bind_double(main, 5, 46000.5);
                text(main, 6, QStringLiteral("BC-601"));
                sqlite3_bind_int64(main, 7, id);
                sqlite3_step(main);
                sqlite3_reset(main);
                if (isPatient) {
                    text(patient, 1, QStringLiteral("Paciente %1 Pérez").arg(written));
                    text(patient, 2, QStringLiteral("PACIENTE %1 PEREZ 600%1").arg(written));
                    sqlite3_bind_int(patient, 3, 0);
                    sqlite3_bind_int(patient, 4, 1);
                    sqlite3_bind_int(patient, 5, 0);
                    text(patient, 6, QStringLiteral("0101"));
                    sqlite3_bind_int64(patient, 7, id);
                    sqlite3_step(patient);
                    sqlite3_reset(patient);
                }
                sqlite3_bind_double(log, 1, 46000.5);
                text(log, 2, QStringLiteral("StartUp"));
                text(log, 3, QStringLiteral("Append"));
                text(log, 4, campos);
                sqlite3_step(log);
                sqlite3_reset(log);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(main);
        sqlite3_finalize(patient);
        sqlite3_finalize(log);
        sqlite3_close(db);
    }

private:
    QStringList m_dataSchema;
    QStringList m_logSchema;
};

// The fill with the access log beside plain SQLite doing the same inserts,
// alternately; goal: at most 1.25 times the anchor.
static void BM_Post100000RecordsWithLogBesidePlainSQLite(benchmark::State& state)
{
    const PlainInserts plain;
    bench::Figures figures;
    for (auto _ : state) {
        QTemporaryDir folder;
        figures.round(
            [&] {
                LoggedStore store;
                fillLogged(store, Records, Batch);
            },
            [&] { plain.fill(folder.path(), Records, Batch); });
    }
    figures.report(state);
}
BENCHMARK(BM_Post100000RecordsWithLogBesidePlainSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);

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
