// Saving and loading a diet file of 42 days by 8 meals whose cells name 2,000
// recipes of a 10,000-recipe bank: the key lines plus the copies of the bank
// rows the diet uses. The save is measured beside two anchors: plain SQLite
// statements writing the same rows (a new file with the same tables, the
// key lines, and the same bank rows read by their keys and inserted), with
// a goal of at most twice that anchor; and the same plain write of the same
// rows already held in memory, as the rows of a diet being saved are, with
// a goal of at most 1.5 times it. Both write in one transaction with the
// save's journal and sync settings.
#include "diet/DietFile.h"
#include "diet/SyntheticBankWriter.h"
#include "diet/UnitVelmora_Q11.h"

#include "BenchFigures.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Times saving and loading one diet, and compares the save with hand-written SQLite. The
// benchmarks share a single Bench, built on first use, which holds the bank, the context and the
// document. For a comparison the diet is first saved normally; PlainSave then reads that file to
// learn its schema, its key lines and which bank keys were copied, and can afterwards write an
// equivalent file as often as asked. The order matters: the saved file must exist before PlainSave
// is constructed, and hold must run before the first write that is to work from memory.
constexpr int RecipeCount = 10000;
constexpr int Days = 42;
constexpr int Meals = 8;

// Members are destroyed in reverse order, so the document and the context go before the TVM_Q11
// the context was built on, and the folder is removed last, once the objects using its files are
// gone.
struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<TVM_Q11> vm;
    std::unique_ptr<DietFileContext> ctx;
    DietDocument doc;

    Bench()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Bancos"));
        QDir(dir.path()).mkpath(QStringLiteral("DietasCarpeta"));
        const QString bank = QDir(dir.path()).filePath(QStringLiteral("Bancos/Bench.VM11B"));
        const SyntheticBank rows = makeSyntheticBank(syntheticSpec(RecipeCount));
        {
            // The bank is written by a separate object in its own scope, closed and destroyed
            // before the context connects to the same file.
            TVM_Q11 maker(QStringLiteral("Maker"), dir.path());
            maker.OpenBDA(bank, true);
            writeSyntheticBank(maker, rows);
            maker.CloseBDA();
        }
        vm = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11"), dir.path());
        ctx = std::make_unique<DietFileContext>(*vm, dir.path());
        ctx->connectBank(bank);
        // The new diet is started first and the cells are filled afterwards, directly in
        // vm->Dieta.
        CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
        TDieta_Q11& d = vm->Dieta;
        d.Comidas.assign(Meals, cAlmuerzo_Q11);
        d.Platos.assign(Days, std::vector<tPlato>(Meals));
        int n = 0;
        for (auto& day : d.Platos)
            for (tPlato& p : day) {
                p.Grupo = rows.groupIds[n % rows.groupIds.size()];
                // 42 days by 8 meals make 336 cells. As 37 shares no factor with 2000, they take
                // 336 different positions among the first 2,000 recipes: cell 54 takes 1998 and
                // cell 55 takes 2035 % 2000 = 35.
                p.Receta = rows.recipeIds[(n * 37) % 2000];
                p.Gramos = 150;
                ++n;
            }
    }
};

Bench& bench()
{
    // Built at the first call, which the benchmarks make before their loops, so creating the bank
    // is not timed.
    static Bench b;
    return b;
}

void BM_SaveDiet42x8(benchmark::State& state)
{
    Bench& b = bench();
    for (auto _ : state)
        CargarGuardarDietaABS(b.doc, *b.ctx, QStringLiteral("DietasCarpeta/Bench.VM11D"), cgGuardar);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveDiet42x8)->Unit(benchmark::kMillisecond);

// Plain SQLite writing what a save writes: prepared once, in one transaction.
class PlainSave
{
public:
    // Only the saved file is opened here, and read-only, so it must already exist. The bank's path
    // is just remembered for hold or write.
    PlainSave(const QString& bank, const QString& saved) : m_bank(bank)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(saved).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // The comparison type = 'index' gives 0 or 1, so indexes sort after the tables they need
        // when write replays the statements. Names starting with sqlite_ are reserved and cannot
        // be created by hand, and automatic indexes have no SQL text.
        m_schema = column(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                              "ORDER BY type = 'index', rowid");
        // Keys and texts come from two queries with the same order, which is what lets them be
        // paired by position below.
        const QStringList keys = column(db, "SELECT \"Key\" FROM \"Lineas\" ORDER BY rowid");
        const QStringList texts = column(db, "SELECT \"Texto\" FROM \"Lineas\" ORDER BY rowid");
        for (int i = 0; i < keys.size(); ++i)
            m_lineas.append({keys[i], texts[i]});
        // Each copied table by the field the save copies it by, with the keys it copied.
        const struct { const char* table; const char* field; } copied[] = {
            {"Gru", "ID"}, {"Rec", "Id"}, {"RecIng", "IdReceta"}, {"Ing", "Id"}, {"IngEqu", "IdIngrediente"},
            {"Equ", "Id"}, {"Sit", "Id"}, {"Pal", "Id"}, {"Fam", "Id"}, {"Nut", "Id"}};
        for (const auto& c : copied) {
            Table t{QString::fromLatin1(c.table), QString::fromLatin1(c.field), {}, {}};
            // The keys are taken from the saved file, not from the bank, so the anchor copies the
            // selection the save made. A table that is empty or absent gives no keys and is
            // dropped.
            t.keys = column(db, QStringLiteral("SELECT DISTINCT \"%1\" FROM \"%2\"").arg(t.field, t.name).toUtf8());
            if (t.keys.isEmpty())
                continue;
            // The column names are listed once and used for both the SELECT and the INSERT, so
            // position c means the same column on both sides.
            t.columns = column(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t.name).toUtf8());
            m_tables.append(t);
        }
        sqlite3_close(db);
    }
    // The held values are duplicates owned by this object, and SQLite requires each to be released
    // with sqlite3_value_free.
    ~PlainSave()
    {
        for (Table& t : m_tables)
            for (std::vector<sqlite3_value*>& row : t.held)
                for (sqlite3_value* v : row)
                    sqlite3_value_free(v);
    }
    // A copied object would hold the same value pointers and free them a second time.
    PlainSave(const PlainSave&) = delete;
    PlainSave& operator=(const PlainSave&) = delete;

    // Reads every row that a write copies from the bank into memory once:
    // later writes insert them from there.
    void hold()
    {
        sqlite3* in = nullptr;
        sqlite3_open_v2(QFile::encodeName(m_bank).constData(), &in, SQLITE_OPEN_READONLY, nullptr);
        for (Table& t : m_tables) {
            sqlite3_stmt* select = prepare(in, selectOf(t));
            for (const QString& key : t.keys) {
                // Keys are kept as text, since column returns strings, and turned back into
                // integers for binding: "12" is bound as 12.
                sqlite3_bind_int64(select, 1, key.toLongLong());
                // One key may match several rows. RecIng is read by IdReceta, so a recipe with six
                // ingredient lines adds six rows here.
                while (sqlite3_step(select) == SQLITE_ROW) {
                    std::vector<sqlite3_value*> row;
                    // A column value is valid only until the statement steps or is reset, so it is
                    // duplicated to outlive the query. The duplicate keeps its SQLite type, null
                    // included.
                    for (int c = 0; c < int(t.columns.size()); ++c)
                        row.push_back(sqlite3_value_dup(sqlite3_column_value(select, c)));
                    t.held.push_back(std::move(row));
                }
                // A statement that has been stepped must be reset before the next key can be
                // bound.
                sqlite3_reset(select);
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(in);
        // From here on write leaves the bank closed and inserts the held rows.
        m_held = true;
    }

    // Counts the key lines plus the held rows. Before hold the second part is zero, which is why
    // only the in-memory benchmark reports this figure.
    int rows() const
    {
        int n = int(m_lineas.size());
        for (const Table& t : m_tables)
            n += int(t.held.size());
        return n;
    }

    // Writes a complete new file: schema, key lines, then the bank rows table by table, all in one
    // transaction. The rows come from memory after hold, otherwise from the bank as they are
    // inserted.
    void write(const QString& target) const
    {
        // The previous round's file goes first, together with its write-ahead log and
        // shared-memory files, so the CREATE statements meet an empty database and no old log is
        // left beside it.
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-wal"));
        QFile::remove(target + QStringLiteral("-shm"));
        sqlite3 *out = nullptr, *in = nullptr;
        sqlite3_open_v2(QFile::encodeName(target).constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (!m_held)
            sqlite3_open_v2(QFile::encodeName(m_bank).constData(), &in, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(out, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; BEGIN", nullptr, nullptr, nullptr);
        for (const QString& sql : m_schema)
            sqlite3_exec(out, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        // An INSERT can be prepared only once its table exists, so this follows the schema
        // statements.
        sqlite3_stmt* line = prepare(out, "INSERT INTO \"Lineas\" (\"Key\", \"Texto\") VALUES (?, ?)");
        for (const auto& [key, text] : m_lineas) {
            const QByteArray k = key.toUtf8(), t = text.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, as k and t last for
            // one pass of the loop.
            sqlite3_bind_text(line, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
        sqlite3_finalize(line);
        for (const Table& t : m_tables) {
            QStringList quoted, marks;
            for (const QString& c : t.columns) {
                quoted << u'"' + c + u'"';
                marks << QStringLiteral("?");
            }
            sqlite3_stmt* insert = prepare(out, QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                                    .arg(t.name, quoted.join(u','), marks.join(u',')).toUtf8());
            if (m_held) {
                for (const std::vector<sqlite3_value*>& row : t.held) {
                    // Parameters are numbered from 1 and columns from 0, hence c + 1.
                    for (int c = 0; c < int(row.size()); ++c)
                        sqlite3_bind_value(insert, c + 1, row[size_t(c)]);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
                sqlite3_finalize(insert);
                continue;
            }
            sqlite3_stmt* select = prepare(in, selectOf(t));
            for (const QString& key : t.keys) {
                sqlite3_bind_int64(select, 1, key.toLongLong());
                while (sqlite3_step(select) == SQLITE_ROW) {
                    // The value passes straight from the SELECT to the INSERT without conversion.
                    // Binding copies it, so the next step of the SELECT does not disturb it.
                    for (int c = 0; c < int(t.columns.size()); ++c)
                        sqlite3_bind_value(insert, c + 1, sqlite3_column_value(select, c));
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
                sqlite3_reset(select);
            }
            sqlite3_finalize(select);
            sqlite3_finalize(insert);
        }
        // With synchronous=FULL the commit waits for the log to reach the disk, so that cost
        // counts in the anchor's time.
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        // When the rows were held, the bank was not opened and this pointer is null, which
        // sqlite3_close accepts as a no-op.
        sqlite3_close(in);
        // Closing the last connection also moves the log into the database file, so that work
        // belongs to the measured write as well.
        sqlite3_close(out);
    }

private:
    // What is needed to copy one bank table: the field it is selected by, the key values wanted,
    // and the column order that each held row follows.
    struct Table
    {
        QString name, field;
        QStringList keys, columns;
        std::vector<std::vector<sqlite3_value*>> held;
    };
    // Gives, for RecIng, a SELECT of its listed columns with WHERE "IdReceta" = ?, to be run once
    // per key.
    static QByteArray selectOf(const Table& t)
    {
        QStringList quoted;
        for (const QString& c : t.columns)
            quoted << u'"' + c + u'"';
        return QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" = ?").arg(quoted.join(u','), t.name, t.field).toUtf8();
    }
    // Returns null when the SQL does not compile, for instance because a table is missing. The
    // caller finalizes the statement.
    static sqlite3_stmt* prepare(sqlite3* db, const QByteArray& sql)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        return s;
    }
    // Collects the first result column as text, numbers included. A statement that could not be
    // prepared gives an empty list, as finalizing null does nothing.
    static QStringList column(sqlite3* db, const QByteArray& sql)
    {
        QStringList out;
        sqlite3_stmt* s = prepare(db, sql);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }

    QString m_bank;
    QStringList m_schema;
    QList<QPair<QString, QString>> m_lineas;
    QList<Table> m_tables;
    bool m_held = false;
};

// The save beside plain SQLite writing the same rows, alternately: rows read
// from the bank by the anchor as it writes, or held in memory beforehand.
void SaveDietBesidePlainSQLite(benchmark::State& state, bool rowsInMemory)
{
    Bench& b = bench();
    const QString saved = QDir(b.dir.path()).filePath(QStringLiteral("DietasCarpeta/Ours.VM11D"));
    // This untimed save produces the file that PlainSave reads on the next line.
    CargarGuardarDietaABS(b.doc, *b.ctx, saved, cgGuardar);
    PlainSave plain(QDir(b.dir.path()).filePath(QStringLiteral("Bancos/Bench.VM11B")), saved);
    // Reading the bank into memory happens before the loop, so the in-memory variant times only
    // the writing.
    if (rowsInMemory)
        plain.hold();
    const QString anchorFile = QDir(b.dir.path()).filePath(QStringLiteral("Plain.VM11D"));
    bench::Figures figures;
    // One iteration runs both sides, the save and the plain write, so the 20 iterations registered
    // below give 20 pairs taken under like conditions.
    for (auto _ : state)
        figures.round([&] { CargarGuardarDietaABS(b.doc, *b.ctx, saved, cgGuardar); },
                      [&] { plain.write(anchorFile); });
    figures.report(state);
    if (rowsInMemory)
        state.counters["rows"] = plain.rows();
}

void BM_SaveDiet42x8BesidePlainSQLite(benchmark::State& state)
{
    SaveDietBesidePlainSQLite(state, false);
}
BENCHMARK(BM_SaveDiet42x8BesidePlainSQLite)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_SaveDiet42x8BesidePlainSQLiteInMemory(benchmark::State& state)
{
    SaveDietBesidePlainSQLite(state, true);
}
BENCHMARK(BM_SaveDiet42x8BesidePlainSQLiteInMemory)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_LoadDiet42x8(benchmark::State& state)
{
    Bench& b = bench();
    // The file is saved here under its own name, so the load works even when this benchmark is run
    // alone.
    CargarGuardarDietaABS(b.doc, *b.ctx, QStringLiteral("DietasCarpeta/Load.VM11D"), cgGuardar);
    for (auto _ : state)
        CargarGuardarDietaABS(b.doc, *b.ctx, QStringLiteral("DietasCarpeta/Load.VM11D"), cgCargar);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadDiet42x8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
