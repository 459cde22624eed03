/*
 * Turns patient, history and cash records into compact extracts and computes the statistics tables
 * from them. `CargarDatos` takes the extracts from the cache file when it can; otherwise
 * `RebuildExtracts` pages through the store, sorts the history rows and writes a new cache.
 * `Calcular` then reads records only through the extracts, and it relies on the history being
 * ordered by patient, date and id, which both ways of filling it ensure. `PeriodOf`, `StepPeriod`
 * and `PeriodText` turn a period choice and a reference day into a date range, a neighbouring
 * reference day and a caption.
 */
#include "practice/ClinicalStatistics.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/UnitModBio.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace clinical {

namespace {

// `LoadExtracts` turns down a cache with another version. Raise this when the cache tables or the
// meaning of their columns change, or files written earlier will be read as if they were current.
constexpr int kCacheVersion = 1;

// Must match the ORDER BY on `His` in `LoadExtracts`. The id settles equal dates, so the latest
// row of a patient is the same whether the data come from the cache or from the store.
bool HisLess(const HisRow& a, const HisRow& b)
{
    if (a.ref != b.ref)
        return a.ref < b.ref;
    if (a.fecha != b.fecha)
        return a.fecha < b.fecha;
    return a.id < b.id;
}

// The rows of one patient, oldest first.
std::pair<std::vector<HisRow>::const_iterator, std::vector<HisRow>::const_iterator> RowsOf(const Extracts& ex,
                                                                                           qint64 ref)
{
    // Binary search, so `ex.his` must already be sorted by `ref`. A patient without rows gets an
    // empty range, with `lo` equal to `hi`.
    const auto lo = std::lower_bound(ex.his.begin(), ex.his.end(), ref,
                                     [](const HisRow& r, qint64 v) { return r.ref < v; });
    const auto hi = std::upper_bound(lo, ex.his.end(), ref, [](qint64 v, const HisRow& r) { return v < r.ref; });
    return {lo, hi};
}

// The record's text; a file record keeps its file's name in "File" (or "Nombre").
QString TextoDe(const QString& reg)
{
    // The first item that is not empty wins. `Calcular` looks for a file extension in this text,
    // which is why the file name has to stand in when "Texto" is empty.
    for (const char* name : {"Texto", "File", "Nombre"})
        if (const QString v = GetRegStr(reg, QString::fromLatin1(name)); !v.isEmpty())
            return v;
    return {};
}

// A zero divisor gives 0, which `Calcular` reads as "no value": a record without weight yields a
// fat percentage of 0 and is passed over.
double Div(double a, double b) { return b == 0 ? 0 : a / b; }

} // namespace

QString CachePath(const QString& dataRoot)
{
    return QDir(dataRoot).filePath(QStringLiteral("Datos/EstadisticasClinicas.cache"));
}

bool LoadExtracts(const QString& path, Extracts& out)
{
    if (!QFile::exists(path))
        return false;
    try {
        db::Database cache;
        cache.open(path, {.create = false, .ownerOnly = true, .readOnly = true});
        // Tested before the other tables are read, since their columns may differ in another
        // version.
        if (cache.scalar(QStringLiteral("SELECT Version FROM Info")).toInt() != kCacheVersion)
            return false;
        Extracts ex;
        ex.fechaDatos = QDateTime::fromString(cache.scalar(QStringLiteral("SELECT Fecha FROM Info")).toString(),
                                              Qt::ISODate);
        {
            db::Query q(cache, QStringLiteral("SELECT Id, Sexo, FechaNacimiento FROM Pac ORDER BY Id"));
            while (q.next())
                ex.pac.push_back({q.integer(0), int(q.integer(1)), q.real(2)});
        }
        {
            // The order is part of the contract: `RowsOf` searches by `Ref`, and `Calcular` walks
            // each patient's rows by date.
            db::Query q(cache, QStringLiteral("SELECT Id, Ref, Fecha, Peso, IMC, MG, MasaMuscular, ACT, Tabla, Texto "
                                              "FROM His ORDER BY Ref, Fecha, Id"));
            while (q.next())
                ex.his.push_back({q.integer(0), q.integer(1), q.real(2), q.real(3), q.real(4), q.real(5), q.real(6),
                                  q.real(7), q.text(8), q.text(9)});
        }
        {
            db::Query q(cache, QStringLiteral("SELECT Id, Fecha, Debe, Paga FROM Apu ORDER BY Id"));
            while (q.next())
                ex.apu.push_back({q.integer(0), q.real(1), q.real(2), q.real(3)});
        }
        ex.loaded = true;
        // `out` is assigned only once everything has been read, so a failed load leaves the
        // caller's extracts as they were.
        out = std::move(ex);
        return true;
    } catch (...) {
        // Any error while opening or reading counts as "no usable cache", and `CargarDatos` then
        // rebuilds it.
        return false;
    }
}

bool RebuildExtracts(TData_Q11& data, const QString& path, Extracts& out, const ExtractProgress& progress)
{
    Extracts ex;
    qint64 total = 0, done = 0;
    {
        auto lock = data.LockStore();
        total = data.Db()
                    .scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Id BETWEEN 12000001 AND 13999999 "
                                           "OR Id BETWEEN 15000001 AND 15999999"))
                    .toLongLong();
    }
    QString table;
    // Adds a page to the running count and reports the percentage with the current `table`,
    // captured by reference. Returns false when the callback asks to stop; without a callback the
    // work goes on to the end. `Div` covers a store with no records.
    const auto step = [&](int n) {
        done += n;
        return !progress || progress(table, int(Div(double(done) * 100, double(total))));
    };
    // Each range is read in pages of ids, the store's lock held only while a page is read.
    const auto walk = [&](qint64 first, qint64 last, const std::function<void(qint64, qint64, TDateTime, const QString&)>& f) {
        // The query asks for ids above `after`, so starting one below `first` includes `first`
        // itself.
        qint64 after = first - 1;
        for (;;) {
            std::vector<std::tuple<qint64, qint64, double, QString>> page;
            {
                auto lock = data.LockStore();
                db::Query q(data.Db(), QStringLiteral("SELECT Id, Ref, Fecha, Campos FROM Main WHERE Id > ? AND Id <= ? "
                                                      "ORDER BY Id LIMIT 2000"));
                q.bindInteger(1, after).bindInteger(2, last);
                while (q.next())
                    page.emplace_back(q.integer(0), q.isNull(1) ? 0 : q.integer(1), q.isNull(2) ? 0.0 : q.real(2),
                                      q.text(3));
            }
            if (page.empty())
                return true;
            // The rows are handled after the block above has released the lock, so parsing the
            // record texts does not hold up other users of the store.
            for (const auto& [id, ref, fecha, campos] : page)
                f(id, ref, fecha, campos);
            // The next page continues behind the last id read. Unlike an offset, this neither
            // repeats nor skips rows when others are added or deleted between pages.
            after = std::get<0>(page.back());
            if (!step(int(page.size())))
                return false;
        }
    };
    const auto num = [](const QString& reg, const char* name) { return GetRegFloat(reg, QString::fromLatin1(name)); };
    // Set before each walk, because `step` passes it to the progress callback.
    table = QStringLiteral("Pac");
    if (!walk(12000001, 12999999, [&](qint64 id, qint64, TDateTime, const QString& reg) {
            // A stop during any of the three walks returns before `out` and the cache file are
            // touched.
            ex.pac.push_back({id, GetRegInt(reg, QStringLiteral("Sexo"), 0), GetRegFloat(reg, QStringLiteral("FechaNacimiento"))});
        }))
        return false;
    table = QStringLiteral("His");
    if (!walk(13000001, 13999999, [&](qint64 id, qint64 ref, TDateTime fecha, const QString& reg) {
            // The record's own "Fecha" and "Ref" items, falling back on the store's columns.
            const QString f = GetRegStr(reg, QStringLiteral("Fecha"));
            const TDateTime when = f.isEmpty() ? fecha : GetRegFloat(reg, QStringLiteral("Fecha"));
            const QString r = GetRegStr(reg, QStringLiteral("Ref"));
            ex.his.push_back({id, r.isEmpty() ? ref : r.toLongLong(), when, num(reg, "Peso"), num(reg, "IMC"),
                              num(reg, "MG"), num(reg, "MasaMuscular"), num(reg, "ACT"),
                              GetRegStr(reg, QStringLiteral("Tabla")), TextoDe(reg)});
        }))
        return false;
    table = QStringLiteral("Apu");
    if (!walk(15000001, 15999999, [&](qint64 id, qint64, TDateTime fecha, const QString& reg) {
            const QString f = GetRegStr(reg, QStringLiteral("Fecha"));
            ex.apu.push_back({id, f.isEmpty() ? fecha : GetRegFloat(reg, QStringLiteral("Fecha")),
                              GetRegFloat(reg, QStringLiteral("Debe")), GetRegFloat(reg, QStringLiteral("Paga"))});
        }))
        return false;
    // The walk delivers rows by id, but `RowsOf` needs them grouped by patient and by date within
    // each.
    std::sort(ex.his.begin(), ex.his.end(), HisLess);
    ex.fechaDatos = QDateTime::currentDateTime();

    // Written to a new file first, so that a failed write leaves no half cache.
    const QString temp = path + QStringLiteral(".new");
    // A file left by an interrupted run would already contain the tables, and the CREATE
    // statements below would fail on it.
    QFile::remove(temp);
    {
        db::Database cache;
        cache.open(temp, {.create = true, .ownerOnly = true});
        cache.exec(QStringLiteral("CREATE TABLE Info (Version INTEGER, Fecha TEXT)"));
        cache.exec(QStringLiteral("CREATE TABLE Pac (Id INTEGER, Sexo INTEGER, FechaNacimiento REAL)"));
        cache.exec(QStringLiteral("CREATE TABLE His (Id INTEGER, Ref INTEGER, Fecha REAL, Peso REAL, IMC REAL, MG REAL, "
                                  "MasaMuscular REAL, ACT REAL, Tabla TEXT, Texto TEXT)"));
        cache.exec(QStringLiteral("CREATE TABLE Apu (Id INTEGER, Fecha REAL, Debe REAL, Paga REAL)"));
        // One transaction holds all the inserts; without it each row would be committed on its
        // own, which is far slower. The inner blocks end each statement before the commit and the
        // close.
        db::Database::Transaction tx(cache);
        cache.exec(QStringLiteral("INSERT INTO Info VALUES (?, ?)"),
                   QVariantList{kCacheVersion, ex.fechaDatos.toString(Qt::ISODate)});
        {
            db::Query q(cache, QStringLiteral("INSERT INTO Pac VALUES (?, ?, ?)"));
            for (const PacRow& p : ex.pac) {
                q.bindInteger(1, p.id).bindInteger(2, p.sexo).bindReal(3, p.nacimiento).exec();
                // Makes the statement ready for the next row's values.
                q.reset();
            }
        }
        {
            db::Query q(cache, QStringLiteral("INSERT INTO His VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const HisRow& h : ex.his) {
                q.bindInteger(1, h.id).bindInteger(2, h.ref).bindReal(3, h.fecha).bindReal(4, h.peso).bindReal(5, h.imc);
                q.bindReal(6, h.mg).bindReal(7, h.masaMuscular).bindReal(8, h.act).bindText(9, h.tabla).bindText(10, h.texto);
                q.exec();
                q.reset();
            }
        }
        {
            db::Query q(cache, QStringLiteral("INSERT INTO Apu VALUES (?, ?, ?, ?)"));
            for (const ApuRow& a : ex.apu) {
                q.bindInteger(1, a.id).bindReal(2, a.fecha).bindReal(3, a.debe).bindReal(4, a.paga).exec();
                q.reset();
            }
        }
        tx.commit();
        cache.close();
    }
    // `QFile::rename` does not overwrite an existing file, so the old cache has to go first. The
    // new one is closed by then, which some platforms require for renaming.
    QFile::remove(path);
    QFile::rename(temp, path);
    ex.loaded = true;
    out = std::move(ex);
    return true;
}

bool CargarDatos(TData_Q11& data, const QString& path, bool refresh, Extracts& out, const ExtractProgress& progress)
{
    // With `refresh` the cache is not even opened. Otherwise the store is read only when loading
    // fails.
    if (!refresh && LoadExtracts(path, out))
        return true;
    return RebuildExtracts(data, path, out, progress);
}

// ---- period

Period PeriodOf(int entry, TDateTime reference)
{
    const QDate d = ToQDate(std::floor(reference));
    QDate first, last;
    switch (entry) {
    case Dia: first = last = d; break;
    case Semana:
        // `dayOfWeek` is 1 for Monday, so weeks run Monday to Sunday: a Wednesday (3) goes back 2
        // days.
        first = d.addDays(1 - d.dayOfWeek());
        last = first.addDays(6);
        break;
    case Mes:
        first = QDate(d.year(), d.month(), 1);
        // One day before the first of the next month is the last of this one, whatever the month's
        // length.
        last = first.addMonths(1).addDays(-1);
        break;
    case Trimestre:
        // Integer division finds the quarter's first month: August gives (7 / 3) * 3 + 1 = 7, so
        // July.
        first = QDate(d.year(), ((d.month() - 1) / 3) * 3 + 1, 1);
        last = first.addMonths(3).addDays(-1);
        break;
    case Anio:
        first = QDate(d.year(), 1, 1);
        last = QDate(d.year(), 12, 31);
        break;
    default: return {0, 2958465};
    }
    return {FromQDate(first), FromQDate(last)};
}

// Returns a day within the neighbouring period, not its start; `PeriodOf` makes the range from it.
// A direction of 0 counts as forward, and the time of day is dropped except for an entry without
// steps, which returns the reference unchanged.
TDateTime StepPeriod(int entry, TDateTime reference, int direction)
{
    const int dir = direction >= 0 ? 1 : -1;
    QDate d = ToQDate(std::floor(reference));
    // Forward lands on the first of the next month, backward on the last of the previous one.
    // Going through a month's edge avoids trouble with days that the target month lacks, such as
    // the 31st.
    const auto monthStep = [dir](const QDate& day) {
        return dir > 0 ? QDate(day.year(), day.month(), 1).addMonths(1) : QDate(day.year(), day.month(), 1).addDays(-1);
    };
    switch (entry) {
    case Dia: d = d.addDays(dir); break;
    case Semana: d = d.addDays(7 * dir); break;
    case Mes: d = monthStep(d); break;
    case Trimestre:
        // Three single steps always reach the next quarter: 15 May goes forward over 1 June and 1
        // July to 1 August, and back over 30 April and 31 March to the end of February.
        for (int i = 0; i < 3; ++i)
            d = monthStep(d);
        break;
    case Anio: d = d.addYears(dir); break; // 29 February becomes 28 February
    default: return reference;
    }
    return FromQDate(d);
}

QString PeriodText(int entry, const QString& entryName, const Period& period)
{
    if (entry == Todo)
        return {};
    return entryName + QStringLiteral(" (") + FormatDateTime(QStringLiteral("dd/MM/yyyy"), period.first)
           + QStringLiteral(" .. ") + FormatDateTime(QStringLiteral("dd/MM/yyyy"), period.last) + QStringLiteral(").");
}

// ---- computation

int ClaseCambio(double d)
{
    if (d < -15)
        return 1;
    if (d < -10)
        return 2;
    if (d < -5)
        return 3;
    if (d < 0)
        return 4;
    if (d < 5)
        return 5;
    if (d < 10)
        return 6;
    return 7;
}

// 2 is stable, with both limits of 0.8 included; 1 is falling and 3 is rising.
int ClaseTendencia(double d)
{
    if (std::abs(d) <= 0.8)
        return 2;
    return d > 0.8 ? 3 : 1;
}

// The tens of `estilo` choose the kind of table: 11 to 19 count or add up by year and month, 21 to
// 29 give each patient's first and last value, 31 to 39 sort patients into classes by sex. Any
// other style returns an inactive table.
stats::FrameTable Calcular(const Extracts& ex, const Request& rq, bool* stopped)
{
    stats::FrameTable t;
    if (stopped)
        *stopped = false;
    const int e = rq.estilo;
    const bool meses = e >= 11 && e <= 19, flechas = e >= 21 && e <= 29, grupos = e >= 31 && e <= 39;
    if (!meses && !flechas && !grupos)
        return t;
    t.active = true;
    // Monthly rows hold the year, twelve months and the total; arrow rows hold id, age, sex, first
    // and last value; group rows hold the sex (1 man, 2 otherwise), classes 1 to 8 and the number
    // of patients.
    t.fieldCount = meses ? 14 : flechas ? 5 : 10;
    if (grupos)
        t.rows = {std::vector<double>(10, 0.0), std::vector<double>(10, 0.0)}, t.rows[0][0] = 1, t.rows[1][0] = 2;
    // Maps a year to its index in `t.rows`. An index stays valid when the vector grows, whereas a
    // stored reference would not; the one `yearRow` returns is good only until the next row is
    // added.
    QHash<int, size_t> years;
    const auto yearRow = [&](TDateTime fecha) -> std::vector<double>& {
        const int y = ToQDate(std::floor(fecha)).year();
        auto it = years.find(y);
        if (it == years.end()) {
            it = years.insert(y, t.rows.size());
            std::vector<double> row(14, 0.0);
            row[0] = y;
            t.rows.push_back(row);
        }
        return t.rows[it.value()];
    };
    const auto countIn = [&](TDateTime fecha, double amount) {
        auto& row = yearRow(fecha);
        // Column 0 is the year, so the month number 1 to 12 is directly its column.
        row[size_t(ToQDate(std::floor(fecha)).month())] += amount;
        row[13] += amount;
    };

    // These two styles add up amounts of the cash entries and need no patients. Entries without a
    // date are left out, and the period plays no part.
    if (e == 13 || e == 14) {
        for (const ApuRow& a : ex.apu)
            if (std::floor(a.fecha) != 0)
                countIn(a.fecha, e == 13 ? a.debe : a.paga);
    } else {
        const int n = int(ex.pac.size());
        for (int p = 0; p < n; ++p) {
            // Asked at the first patient and every 500 after that. A stop keeps what has been
            // counted so far and reports it through `stopped`, so the caller can tell a partial
            // table.
            if (rq.progress && p % 500 == 0 && !rq.progress(int(Div(p * 100.0, n)))) {
                if (stopped)
                    *stopped = true;
                break;
            }
            const PacRow& pac = ex.pac[size_t(p)];
            const bool man = pac.sexo == 1;
            double edad = pac.nacimiento != 0 ? (rq.today - pac.nacimiento) / 365.25 : 0;
            // An age outside 1 to 120 means a missing or implausible birth date. It becomes 0, and
            // the arrow styles then leave the patient out.
            if (edad < 1 || edad > 120)
                edad = 0;
            const auto [lo, hi] = RowsOf(ex, pac.id);
            if (meses) {
                // Made anew for each patient: two records of one patient on one day count as one
                // visit, while two patients on that day count as two.
                QSet<qint64> days;
                for (auto it = hi; it != lo;) {
                    --it;
                    const qint64 day = qint64(std::floor(it->fecha));
                    if (day == 0)
                        continue;
                    if (e == 11) {
                        const bool control = it->tabla.compare(QLatin1String("BioImpedancia"), Qt::CaseInsensitive) == 0
                                             || (it->tabla == QLatin1String("Fichero")
                                                 && it->texto.contains(QLatin1String(".VM11D"), Qt::CaseInsensitive));
                        if (control && rq.period.contains(it->fecha))
                            countIn(it->fecha, 1);
                    } else if (e == 12 && !days.contains(day)) {
                        days.insert(day);
                        countIn(it->fecha, 1);
                    }
                }
                continue;
            }
            // The figure a style measures in one record. 0 means that the record has none or that
            // the style does not apply to this patient, as with 26 for men only and 27 for the
            // others.
            const auto valueOf = [&](const HisRow& r, int style) -> double {
                switch (style) {
                case 21: return r.peso;
                case 22: return r.tabla.startsWith(QLatin1String("Bio"), Qt::CaseInsensitive) ? Div(r.mg * 100, r.peso) : 0;
                case 23: return r.imc;
                case 24: return r.masaMuscular;
                case 25: return Div(r.act * 100, r.peso);
                case 26: return man ? Div(r.mg * 100, r.peso) : 0;
                case 27: return man ? 0 : Div(r.mg * 100, r.peso);
                case 31: return r.imc;
                case 32:
                case 34: return Div(r.mg * 100, r.peso);
                case 33:
                case 35: return r.peso;
                case 36: return Div(r.masaMuscular * 100, r.peso);
                default: return 0;
                }
            };
            if (flechas) {
                // The walk goes from newest to oldest, so the first positive value stays in `vf`
                // and `vi` ends as the oldest. Weights of 80, 78 and 75 by date give `vi` 80 and
                // `vf` 75.
                double vf = 0, vi = 0;
                for (auto it = hi; it != lo;) {
                    --it;
                    const double v = rq.period.contains(it->fecha) ? valueOf(*it, e) : 0;
                    if (v > 0) {
                        if (vf == 0)
                            vf = v;
                        vi = v;
                    }
                }
                // `ocultarMonoCitas` compares values, not visits: it also hides a patient with
                // several records whose first and last values are equal.
                if (vi > 0 && edad > 0 && !(rq.ocultarMonoCitas && vf == vi))
                    t.rows.push_back({double(pac.id), edad, man ? 1.0 : 0.0, vf, vi});
                continue;
            }
            // Groups: the latest value in the period classifies the patient.
            for (auto it = hi; it != lo;) {
                --it;
                const double v = rq.period.contains(it->fecha) ? valueOf(*it, e) : 0;
                if (v <= 0)
                    continue;
                auto& row = t.rows[man ? 0 : 1];
                // Column 9 counts the patient even when no class is found below.
                row[9] += 1;
                int clase = 0;
                if (e == 31) {
                    if (rq.bio) {
                        const auto& cortes = rq.bio->CortesImc[size_t(qBound(0, rq.criterio, 2))];
                        // The first limit above the value decides, so a value equal to a limit
                        // falls into the next class: with limits 18.5 and 25, a value of 18.5
                        // gives class 2. With no limit above it, the class stays 0.
                        for (int k = 0; k < 8; ++k)
                            if (cortes[size_t(k)].ValorHasta > v) {
                                clase = k + 1;
                                break;
                            }
                    }
                } else if (e == 32) {
                    int bajo = 0, sano = 0, alto = 0;
                    if (rq.bio)
                        rq.bio->CortesGrasa(rq.usarGrasaDir, man, CalculaEdad(pac.nacimiento, it->fecha), bajo, sano, alto);
                    clase = v <= bajo ? 1 : v <= sano ? 2 : v <= alto ? 3 : 4;
                } else {
                    // The oldest value that is not 0 is the starting point; style 35 also looks
                    // for it before the period. The row that gave `v` qualifies too, so a patient
                    // with a single value gets a difference of 0. In style 33, a start of 80 and a
                    // latest weight of 72 give -8, class 3.
                    double start = 0;
                    for (auto s = lo; s != hi; ++s) {
                        const double sv = valueOf(*s, e);
                        if (sv != 0 && (e == 35 || rq.period.contains(s->fecha))) {
                            start = sv;
                            break;
                        }
                    }
                    const double d = start != 0 ? v - start : 0;
                    clase = start == 0 ? 4 : e == 35 ? ClaseTendencia(d) : ClaseCambio(d);
                    // No change means a single value or equal ones. The patient is taken out of
                    // the total again, and class 0 keeps the row's other columns as they are.
                    if (rq.ocultarMonoCitas && d == 0) {
                        row[9] -= 1;
                        clase = 0;
                    }
                }
                if (clase >= 1 && clase <= 8)
                    row[size_t(clase)] += 1;
                // The patient is classified once; older rows are reached only while newer ones
                // have no value.
                break;
            }
        }
    }
    // Year rows were added in the order the years turned up. Sorting makes the indices in `years`
    // wrong, so it has to come after all counting.
    if (meses)
        std::sort(t.rows.begin(), t.rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return t;
}

} // namespace clinical
