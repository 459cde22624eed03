// The data exchange on a real data file holding 10,000 patients with three
// records each: the patient-mode rows built and written as CSV, XLSX and ODS;
// purges planned and carried out over 100,000 records, in batches, one
// deletion at a time for comparison, and beside plain SQLite doing the same
// copies and deletions; and a self-made older source of 10,000 records read
// and imported into an empty data file.
#include "core/NumberText.h"
#include "exchange/ExportTable.h"
#include "exchange/ExportWriters.h"
#include "exchange/ImportOlder.h"
#include "exchange/Purge.h"
#include "platform/text/AnsiCodec.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"

#include "BenchFigures.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace exchange;
using namespace Qt::StringLiterals;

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
        // A store at rest: the setup's log is in the file, so that the first
        // commit measured does not copy the whole setup back.
        data.Db().checkpoint();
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

// Plans and carries out a purge over a fresh store of 100,000 records.
void RunPurge(benchmark::State& state, bool patients, bool oneByOne)
{
    std::unique_ptr<Store> s;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        s = std::make_unique<Store>(Patients, 9);
        PurgeChoice choice;
        choice.patients = patients;
        choice.records = !patients;
        choice.patientYears = 1;
        choice.recordYears = 5;
        state.ResumeTiming();
        const PurgePlan plan = PlanPurge(s->data, choice, Day(2026, 12, 18));
        int deleted = 0;
        if (oneByOne) {
            // The facade's deletion of one record at a time, 2,000 to a transaction.
            for (qsizetype i = 0; i < plan.records.size(); i += PurgeBatchSize)
                s->facade->InOneTransaction([&] {
                    for (qint64 id : plan.records.mid(i, PurgeBatchSize))
                        deleted += s->facade->BorraRegistroYRelacionados(QString::number(id)) ? 1 : 0;
                });
        } else {
            const PurgeCounts counts = CarryOutPurge(*s->facade, s->data, plan);
            deleted = counts.patients + counts.others;
        }
        state.counters["deleted"] = deleted;
    }
}

// 100,000 records: 10,000 patients with nine records each; the record purge
// deletes the 90,000 of them (all older than five years), with their copies in
// `Borrados` and their access-log rows.
void BM_Purge100000Records(benchmark::State& state)
{
    RunPurge(state, false, false);
}
BENCHMARK(BM_Purge100000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Purge100000RecordsOneByOne(benchmark::State& state)
{
    RunPurge(state, false, true);
}
BENCHMARK(BM_Purge100000RecordsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);

// Plain SQLite doing the copies and deletions of the record purge on the
// same store: the ids older than the limit read in id order, then for each
// one, in transactions of a purge batch, its row read, copied into
// `Borrados`, two rows with its text into the log file's `Log` (the edit
// and the deletion), and its row deleted from `Main`; the same journal,
// sync and cache settings as the data file.
int PlainPurge(Store& s, TDateTime limit)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(s.data.FileName()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536", nullptr, nullptr,
                 nullptr);
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(s.log.filePath()) + "' AS AbsLog";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA AbsLog.synchronous=FULL", nullptr, nullptr, nullptr);
    const auto prepare = [db](const char* sql) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
        return q;
    };
    QList<qint64> ids;
    sqlite3_stmt* plan = prepare("SELECT Id FROM Main WHERE Id BETWEEN ? AND ? AND Fecha > 0 AND Fecha < ? ORDER BY Id");
    sqlite3_bind_int64(plan, 1, RecordKinds::FirstIdOfKind(RecordKinds::Acciones));
    sqlite3_bind_int64(plan, 2, RecordKinds::LastIdOfKind(RecordKinds::Acciones));
    sqlite3_bind_double(plan, 3, limit);
    while (sqlite3_step(plan) == SQLITE_ROW)
        ids << sqlite3_column_int64(plan, 0);
    sqlite3_finalize(plan);
    sqlite3_stmt* read = prepare("SELECT Campos, Ref, Fecha, Cita, FechaRecUtc, TipoEquipo FROM Main WHERE Id = ?");
    sqlite3_stmt* copy = prepare("INSERT INTO Borrados (Campos, Ref, Fecha, Cita, FechaRecUtc, TipoEquipo, Id) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* log = prepare("INSERT INTO AbsLog.Log (Fecha, \"User\", Accion, Texto) VALUES (?, 'StartUp', ?, ?)");
    sqlite3_stmt* remove = prepare("DELETE FROM Main WHERE Id = ?");
    for (qsizetype i = 0; i < ids.size(); i += exchange::PurgeBatchSize) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (qint64 id : ids.mid(i, exchange::PurgeBatchSize)) {
            sqlite3_bind_int64(read, 1, id);
            if (sqlite3_step(read) == SQLITE_ROW) {
                for (int c = 0; c < 6; ++c)
                    sqlite3_bind_value(copy, c + 1, sqlite3_column_value(read, c));
                sqlite3_bind_int64(copy, 7, id);
                sqlite3_step(copy);
                sqlite3_reset(copy);
                for (const char* accion : {"Edit", "Delete"}) {
                    sqlite3_bind_double(log, 1, 46000.5);
                    sqlite3_bind_text(log, 2, accion, -1, SQLITE_STATIC);
                    sqlite3_bind_value(log, 3, sqlite3_column_value(read, 0));
                    sqlite3_step(log);
                    sqlite3_reset(log);
                }
                sqlite3_bind_int64(remove, 1, id);
                sqlite3_step(remove);
                sqlite3_reset(remove);
            }
            sqlite3_reset(read);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* q : {read, copy, log, remove})
        sqlite3_finalize(q);
    sqlite3_close(db);
    return int(ids.size());
}

// The record purge (planned and carried out) beside plain SQLite doing the
// same copies and deletions, each on a fresh store of 100,000 records,
// alternately.
void BM_Purge100000RecordsBesidePlainSQLite(benchmark::State& state)
{
    std::unique_ptr<Store> s;
    const auto fresh = [&] {
        s.reset();
        s = std::make_unique<Store>(Patients, 9);
        // The log file with its table, as the purge's first write makes it.
        s->facade->AbrirRegistroDeAccesos();
    };
    bench::Figures figures;
    int deleted = 0, plainDeleted = 0;
    for (auto _ : state)
        figures.round(
            [&] {
                PurgeChoice choice;
                choice.records = true;
                choice.recordYears = 5;
                const PurgePlan plan = PlanPurge(s->data, choice, Day(2026, 12, 18));
                const PurgeCounts counts = CarryOutPurge(*s->facade, s->data, plan);
                deleted = counts.patients + counts.others;
            },
            [&] { plainDeleted = PlainPurge(*s, PurgeLimit(Day(2026, 12, 18), 5)); }, fresh);
    state.counters["deleted"] = deleted;
    state.counters["anchor_deleted"] = plainDeleted;
    figures.report(state);
}
BENCHMARK(BM_Purge100000RecordsBesidePlainSQLite)->Unit(benchmark::kMillisecond)->Iterations(9);

// The patient purge over the same 100,000 records: every patient's last
// visit is older than a year, so everything goes, patient by patient.
void BM_PurgePatients100000Records(benchmark::State& state)
{
    RunPurge(state, true, false);
}
BENCHMARK(BM_PurgePatients100000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

// A folder of 1,000 version-7.0 patient files, each with its patient, six
// visits and three bio-impedance readings: 10,000 records read (the readings'
// derived values included) and imported into an empty data file.
void BM_ImportOlder10000Records(benchmark::State& state)
{
    QTemporaryDir older;
    for (int p = 0; p < 1000; ++p) {
        QStringList lines{u"Data=Tabla:Paciente;Nombre:Paciente %1;Apellidos:Gil;Hombre:%2;FechaNacimiento:%3"_s.arg(p)
                              .arg(p % 2 ? u"True"_s : u"False"_s)
                              .arg(20000 + p)};
        for (int v = 0; v < 6; ++v)
            lines << u"Data=Tabla:Visita;Fecha:%1;Peso:%2;Texto:Visita %3"_s.arg(40000 + 30 * v).arg(60 + p % 30).arg(v);
        for (int b = 0; b < 3; ++b)
            lines << u"Data=Tabla:BioImpedancia;Fecha:%1;Peso:%2;Altura:170;MG:%3"_s.arg(40000 + 90 * b)
                         .arg(60 + p % 30)
                         .arg(15 + b);
        QFile f(older.filePath(u"P%1.BFF"_s.arg(p, 4, 10, QChar(u'0'))));
        f.open(QIODevice::WriteOnly);
        f.write(UnicodeToAnsi(lines.join(u"\r\n"_s)));
    }
    QDir(older.path()).mkpath(u"Adjuntos"_s);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Store>(0, 0);
        LocalDataFolderFiles files(s->root.path());
        state.ResumeTiming();
        ImportOlder import(*s->facade, files);
        import.CargarLineas(older.filePath(u"*.BFF"_s));
        import.ImportarTodo({});
        state.counters["lines"] = double(import.lines().size());
        state.counters["records"] = import.ConReg;
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportOlder10000Records)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
