/*
 * Computes practice statistics by scanning one table in pages and adding each row to the column
 * its label names. Columns are fixed first, as periods, consulting rooms or categories, and a hash
 * maps each column text to its index, so the labels built for rows must be spelled exactly like
 * the columns. Statistics of patients other than age first gather each patient's newest and oldest
 * reading in a separate pass. Between pages the computation can be superseded or stopped by the
 * user, and the result says which. The finished result is then copied into a dataset of at most
 * one row.
 */
#include "practice/Statistics.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/UnitData_Q11.h"

#include <QDate>

#include <cmath>

namespace stats {

namespace {

// Rows of different kinds share `Main` and are told apart here by the range their `Id` lies in.
constexpr qint64 PatientFirst = 12000001, PatientLast = 12999999;
constexpr qint64 RecordFirst = 13000001, RecordLast = 13999999;
constexpr qint64 EntryFirst = 15000001, EntryLast = 15999999;

// Inclusive upper limits in ascending order. `EtiquetaEdad` and `CategoryFields` both read them,
// which keeps row labels and columns equal.
const std::vector<int>& AgeLimits()
{
    static const std::vector<int> limits = {18, 30, 40, 50, 60, 70, 80};
    return limits;
}

// Seven limits make six bands. The zero in the middle appears in no band name, but
// `EtiquetaCambioPorcentaje` insists on it.
const std::vector<int>& ChangeLimits()
{
    static const std::vector<int> limits = {-15, -10, -5, 0, 5, 10, 15};
    return limits;
}

constexpr double MantieneKg = 0.8;

// The names in order are "-15% o mas", "-10%", "-5%", "±5%", "+10%" and "+15% o mas". The function
// indexes up to `l[6]`, so the caller must supply seven limits.
QStringList ChangeBandNames(const std::vector<int>& l)
{
    const auto n = [](int v) { return QString::number(v); };
    return {n(l[0]) + QStringLiteral("% o mas"), n(l[1]) + u'%', n(l[2]) + u'%', QStringLiteral("±") + n(l[4]) + u'%',
            u'+' + n(l[5]) + u'%', u'+' + n(l[6]) + QStringLiteral("% o mas")};
}

bool isPatientRecord(qint64 id) { return id >= RecordFirst && id <= RecordLast; }

// One row of `Main` as the scan reads it.
struct Row
{
    qint64 id = 0, ref = 0;
    TDateTime fecha = 0;
    QString campos;
};

// Reads a range of `Main` a page at a time, in `Id` order or in `Ref`,
// `Fecha` order (ties by `Id`). The store's lock is held while one page is read.
class PagedRange
{
public:
    // With anyOrder (not with byRefFecha) the rows come in storage order
    // whatever the range's share of the table: the caller only counts them.
    PagedRange(TData_Q11& data, bool byRefFecha, qint64 first, qint64 last, int pageSize, bool anyOrder = false)
        : m_data(data), m_byRefFecha(byRefFecha), m_first(first), m_last(last), m_pageSize(qMax(1, pageSize)),
          m_anyOrder(anyOrder && !byRefFecha)
    {
    }

    int count()
    {
        // Must run before the first `nextPage`, because it also decides whether the pages are read
        // in storage order.
        auto lock = m_data.LockStore();
        db::Query q(m_data.Db(), m_byRefFecha ? QStringLiteral("SELECT count(*) FROM Main WHERE Ref BETWEEN ? AND ?")
                                              : QStringLiteral("SELECT count(*) FROM Main WHERE Id BETWEEN ? AND ?"));
        q.bindInteger(1, m_first).bindInteger(2, m_last);
        const int rows = q.next() ? int(q.integer(0)) : 0;
        // The highest rowid stands in for the table's size without counting its rows. With 1000 as
        // that rowid, a range of 250 rows reaches the quarter (250 * 4 >= 1000) and is read in
        // storage order, while one of 249 is not.
        if (!m_byRefFecha) {
            // A range holding a good share of the table is read in storage
            // order: one pass over the table's pages instead of a jump to
            // another page for nearly every row. Sums do not depend on the
            // order.
            const qint64 tableRows = m_data.Db().scalar(QStringLiteral("SELECT max(rowid) FROM Main")).toLongLong();
            // Rows read in `Id` order jump from page to page, which grows
            // worse than the rows once the table outgrows the page cache.
            m_inStorageOrder = m_anyOrder || qint64(rows) * 4 >= tableRows;
        }
        return rows;
    }

    // The next page; empty at the end.
    std::vector<Row> nextPage()
    {
        std::vector<Row> page;
        if (m_done)
            return page;
        page.reserve(size_t(m_pageSize));
        {
            auto lock = m_data.LockStore();
            if (m_byRefFecha) {
                // Pages hold whole owners: the rows of the last owner of a
                // full page are read with the next page (or alone, when one
                // owner fills a page), so each page is one range of the index.
                db::Query q(m_data.Db(), QStringLiteral("SELECT Id, Ref, Fecha, Campos FROM Main WHERE Ref > ? AND Ref <= ? "
                                                        "ORDER BY Ref, Fecha, Id LIMIT ?"));
                // On the first page `m_lastRef` is still the minimum, so the bound is `m_first -
                // 1`: for a first id of 12000001 the query asks for `Ref` above 12000000.
                q.bindInteger(1, qMax(m_lastRef, m_first - 1)).bindInteger(2, m_last).bindInteger(3, m_pageSize);
                read(q, page);
                // A full page may have cut its last owner short. With a page size of 3 and owners
                // A, A, B, the row of B is dropped and the next query starts after A, so B is read
                // whole.
                if (int(page.size()) == m_pageSize) {
                    const qint64 ref = page.back().ref;
                    while (!page.empty() && page.back().ref == ref)
                        page.pop_back();
                    // One owner filled the page, so all its rows are read without a limit and the
                    // page may exceed `m_pageSize`. Returning it empty would tell the caller the
                    // scan had ended.
                    if (page.empty()) {
                        db::Query all(m_data.Db(), QStringLiteral("SELECT Id, Ref, Fecha, Campos FROM Main WHERE Ref = ? "
                                                                  "ORDER BY Fecha, Id"));
                        all.bindInteger(1, ref);
                        read(all, page);
                    }
                } else {
                    m_done = true;
                }
                if (!page.empty())
                    m_lastRef = page.back().ref;
                // Returns before the size test below, which would take a page shortened by the
                // trimming above for the last one.
                return page;
            } else if (m_inStorageOrder) {
                // Paging follows `rowid` here, so the resume point is the last rowid seen and not
                // the last `Id`, which need not ascend in this order.
                db::Query q(m_data.Db(), QStringLiteral("SELECT Id, Ref, Fecha, Campos, rowid FROM Main NOT INDEXED "
                                                        "WHERE rowid > ? AND Id BETWEEN ? AND ? ORDER BY rowid LIMIT ?"));
                q.bindInteger(1, m_lastRowid).bindInteger(2, m_first).bindInteger(3, m_last).bindInteger(4, m_pageSize);
                while (q.next()) {
                    page.push_back({q.integer(0), q.isNull(1) ? 0 : q.integer(1), q.isNull(2) ? 0.0 : q.real(2), q.text(3)});
                    m_lastRowid = q.integer(4);
                }
            } else {
                // Each page resumes after the last `Id` returned, so rows already read are not
                // walked again as an offset would require.
                db::Query q(m_data.Db(), QStringLiteral("SELECT Id, Ref, Fecha, Campos FROM Main WHERE Id BETWEEN ? AND ? "
                                                        "AND Id > ? ORDER BY Id LIMIT ?"));
                q.bindInteger(1, m_first).bindInteger(2, m_last).bindInteger(3, m_lastId).bindInteger(4, m_pageSize);
                read(q, page);
            }
        }
        // A short page is the last. When the rows end exactly on a full page, one more query
        // returns nothing and ends the scan.
        if (int(page.size()) < m_pageSize)
            m_done = true;
        if (!page.empty()) {
            m_lastId = page.back().id;
            m_lastRef = page.back().ref;
            m_lastFecha = page.back().fecha;
        }
        return page;
    }

private:
    // The query must select `Id`, `Ref`, `Fecha` and `Campos` in this order; a null `Ref` or
    // `Fecha` is read as 0.
    static void read(db::Query& q, std::vector<Row>& page)
    {
        while (q.next())
            page.push_back({q.integer(0), q.isNull(1) ? 0 : q.integer(1), q.isNull(2) ? 0.0 : q.real(2), q.text(3)});
    }

    TData_Q11& m_data;
    bool m_byRefFecha;
    qint64 m_first, m_last;
    int m_pageSize;
    bool m_anyOrder = false;
    bool m_done = false;
    bool m_inStorageOrder = false; // set by count()
    // The resume points start at the lowest value, so the first page needs no query of its own.
    qint64 m_lastRowid = std::numeric_limits<qint64>::min();
    qint64 m_lastId = std::numeric_limits<qint64>::min();
    qint64 m_lastRef = std::numeric_limits<qint64>::min();
    double m_lastFecha = -std::numeric_limits<double>::max();
};

// The earliest positive `Fecha` of the source range, or `fallback` when no
// record is earlier.
TDateTime EarliestFecha(TData_Q11& data, bool byRef, qint64 first, qint64 last, TDateTime fallback)
{
    auto lock = data.LockStore();
    // Undated rows, with `Fecha` 0, are left out, as they would otherwise pull the first column
    // back to the start of the calendar.
    db::Query q(data.Db(), byRef ? QStringLiteral("SELECT min(Fecha) FROM Main WHERE Ref BETWEEN ? AND ? AND Fecha > 0")
                                 : QStringLiteral("SELECT min(Fecha) FROM Main WHERE Id BETWEEN ? AND ? AND Fecha > 0"));
    q.bindInteger(1, first).bindInteger(2, last);
    // An aggregate without matching rows still returns one row holding null, so both tests are
    // needed.
    if (q.next() && !q.isNull(0))
        return qMin(q.real(0), fallback);
    return fallback;
}

// The first day of the year, quarter or month holding the date.
QDate PeriodStart(const QDate& d, int agrupado)
{
    switch (agrupado) {
    case PorAnios: return QDate(d.year(), 1, 1);
    // Integer division rounds down to the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, the first
    // of July.
    case PorTrimestres: return QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
    default: return QDate(d.year(), d.month(), 1);
    }
}

// Steps from the start of the period, not from the date itself. For quarters from 20 February to
// 10 May 2024 it visits 1 January and 1 April, giving "1T2024" and "2T2024"; stepping from 20
// February would land on 20 May and miss the second quarter.
QStringList PeriodFields(TDateTime from, TDateTime to, int agrupado)
{
    QStringList fields;
    const QDate last = ToQDate(std::floor(to));
    QDate d = PeriodStart(ToQDate(std::floor(from)), agrupado);
    // An unreadable date gives no columns, and the computation then ends before scanning.
    if (!d.isValid() || !last.isValid())
        return fields;
    const int months = agrupado == PorAnios ? 12 : agrupado == PorTrimestres ? 3 : 1;
    while (d <= last) {
        // The same function labels the scanned rows, which is what lets them find their column.
        const QString label = EtiquetaPeriodo(FromQDate(d), agrupado);
        if (fields.isEmpty() || fields.back() != label)
            fields.append(label);
        d = d.addMonths(months);
    }
    return fields;
}

// What statistics 5-10 read of a patient's records: the newest and the
// oldest reading above 0 of one measure, records ordered by `Fecha`, ties by
// `Id`.
struct Lecturas
{
    struct Punto
    {
        TDateTime fecha = 0;
        // Decides between readings with the same `fecha`, so the outcome does not depend on the
        // order of the scan.
        qint64 id = 0;
        double valor = 0;
    };
    Punto newest, oldest;
};

// The measure each statistic of patients reads from the records; empty for
// none.
QString MedidaDe(int tipo)
{
    switch (tipo) {
    case EstadoImc: return QStringLiteral("IMC");
    case EstadoMg: return QStringLiteral("PorFat");
    case CambioPesoKg:
    case CambioPesoPorc: return QStringLiteral("Peso");
    case CambioMgKg:
    case CambioMgPorc: return QStringLiteral("PorFAT");
    default: return {};
    }
}

// One pass over the patients' records, in any order, keeping for each
// patient the newest and oldest reading above 0 of the measure. The change
// statistics also skip a reading whose item is absent, as they always did.
// False when a newer computation superseded this one.
bool LeeLecturas(TData_Q11& data, const QString& item, bool requiereTexto, const Control& control,
                 QHash<qint64, Lecturas>& lecturas)
{
    PagedRange records(data, false, RecordFirst, RecordLast, control.pageSize, true);
    // The number is not needed, but the call selects the reading order for the pages.
    records.count();
    for (std::vector<Row> page = records.nextPage(); !page.empty(); page = records.nextPage()) {
        for (const Row& r : page) {
            if (requiereTexto && GetRegStr(r.campos, item).isEmpty())
                continue;
            const double v = GetRegFloat(r.campos, item);
            // Written as a negation so that a value that is not a number is rejected along with
            // zero and negatives.
            if (!(v > 0))
                continue;
            const Lecturas::Punto punto{r.fecha, r.id, v};
            const auto antes = [](const Lecturas::Punto& a, const Lecturas::Punto& b) {
                return a.fecha < b.fecha || (a.fecha == b.fecha && a.id < b.id);
            };
            auto it = lecturas.find(r.ref);
            if (it == lecturas.end()) {
                // The first reading serves as both ends. If no other follows, newest equals oldest
                // and the change statistics skip the patient.
                lecturas.insert(r.ref, Lecturas{punto, punto});
                continue;
            }
            if (antes(it->newest, punto))
                it->newest = punto;
            if (antes(punto, it->oldest))
                it->oldest = punto;
        }
        // Checked once per page; after a false return the map is incomplete and the caller
        // discards it.
        if (control.superseded())
            return false;
    }
    return true;
}

// The column label of a patient for statistics 4-10; empty to skip the patient.
QString PatientLabel(const Request& request, const Row& patient, const TBio& bio,
                     const QHash<qint64, Lecturas>& lecturas)
{
    const TDateTime nacimiento = GetRegFloat(patient.campos, QStringLiteral("FechaNacimiento"));
    // Age is taken at the time of the request and needs no readings, so this case returns before
    // the lookup.
    if (request.tipo == EdadPacientes)
        return EtiquetaEdad(CalculaEdad(nacimiento, request.now));
    const auto it = lecturas.constFind(patient.id);
    if (it == lecturas.constEnd())
        return {};
    const Lecturas& l = *it;
    switch (request.tipo) {
    case EstadoImc: return EtiquetaImc(request.cortesImc, l.newest.valor);
    case EstadoMg: {
        // The fat bands use the patient's age on the day of the reading, not today's age. Ages
        // outside 1 to 140 are treated as unusable and the patient is skipped.
        const int edad = CalculaEdad(nacimiento, l.newest.fecha);
        if (edad < 1 || edad > 140)
            return {};
        const QString texto = bio.TextoGrasa(request.usarGrasaDir, l.newest.valor,
                                              GetRegStr(patient.campos, QStringLiteral("Sexo")) == u"1", edad);
        // Any other text has to be one of the four names `CategoryFields` lists for this
        // statistic, or the row finds no column.
        return texto == u"N.C." ? QString() : texto;
    }
    default: {
        const double newest = l.newest.valor, oldest = l.oldest.valor;
        // Equal values count as no comparison, so such a patient is left out altogether and does
        // not appear as "Mantiene" or "±5%".
        if (newest == oldest)
            return {};
        if (request.tipo == CambioPesoKg || request.tipo == CambioMgKg)
            return EtiquetaCambioKg(newest - oldest);
        // From 100 to 90 the result is 90 * 100 / 100 - 100 = -10. The divisor cannot be zero,
        // because `LeeLecturas` keeps only readings above 0.
        return EtiquetaCambioPorcentaje(newest * 100 / oldest - 100);
    }
    }
}

} // namespace

// ---- names

const QStringList& TipoNames()
{
    static const QStringList names = {
        QStringLiteral("Ingresos (paga)"), QStringLiteral("Facturación (debe)"), QStringLiteral("Visitas"),
        QStringLiteral("Acciones"),        QStringLiteral("Edad Pacientes"),     QStringLiteral("Estado IMC"),
        QStringLiteral("Estado MG"),       QStringLiteral("Cambio Peso Kg"),     QStringLiteral("Cambio MG Kg"),
        QStringLiteral("Cambio Peso %"),   QStringLiteral("Cambio MG %")};
    return names;
}

const QStringList& PeriodoNames()
{
    static const QStringList names = {QStringLiteral("Todo"), QStringLiteral("Año"), QStringLiteral("Trimestre"),
                                      QStringLiteral("Mes")};
    return names;
}

const QStringList& AgrupadoNames()
{
    static const QStringList names = {QStringLiteral("Años"), QStringLiteral("Trimestres"), QStringLiteral("Meses"),
                                      QStringLiteral("Consulta")};
    return names;
}

// ---- labels

QString EtiquetaPeriodo(TDateTime fecha, int agrupado)
{
    // For 15 May 2024 the labels are "2024", "2T2024" and "05/24". Grouping by consulting room has
    // no period label and throws, so callers must handle it beforehand.
    switch (agrupado) {
    case PorAnios: return FormatDateTime(QStringLiteral("YYYY"), fecha);
    case PorTrimestres: return QString::number(QuarterOf(fecha)) + u'T' + FormatDateTime(QStringLiteral("YYYY"), fecha);
    case PorMeses: return FormatDateTime(QStringLiteral("MM/YY"), fecha);
    default: throw AppError(QStringLiteral("E901: Invalid group"));
    }
}

QString EtiquetaEdad(int edad)
{
    // The first limit that reaches the age wins: 30 gives "<=30", 31 gives "<=40" and 81 gives
    // "Mayor".
    for (int limite : AgeLimits())
        if (limite >= edad)
            return QStringLiteral("<=") + QString::number(limite);
    return QStringLiteral("Mayor");
}

QString EtiquetaImc(const std::vector<tCorte>& cortes, double imc)
{
    // Relies on the cuts being in ascending order, since the first one that reaches the value is
    // taken. A value above the last cut returns empty text, which makes the caller skip the
    // patient.
    for (const tCorte& c : cortes)
        if (c.ValorHasta >= imc)
            return c.TextoOriginal;
    return {};
}

QString EtiquetaCambioKg(double cambio)
{
    // The middle band includes -0.8 but not 0.8, which already counts as "Aumenta".
    if (cambio < -MantieneKg)
        return QStringLiteral("Reduce");
    if (cambio < MantieneKg)
        return QStringLiteral("Mantiene (±") + NumToText(99, false, MantieneKg) + u')';
    return QStringLiteral("Aumenta");
}

QString EtiquetaCambioPorcentaje(double cambio) { return EtiquetaCambioPorcentaje(cambio, ChangeLimits()); }

QString EtiquetaCambioPorcentaje(double cambio, const std::vector<int>& l)
{
    // The code below indexes the limits by position, so a list of another size or without the
    // central zero is refused before it is used.
    if (l.size() != 7 || l[3] != 0)
        throw AppError(QStringLiteral("E1593: Internal Error"));
    const QStringList names = ChangeBandNames(l);
    if (cambio <= l[0])
        return names[0];
    if (cambio <= l[1])
        return names[1];
    if (cambio <= l[2])
        return names[2];
    // The middle band is open at both ends: -4.9 and 4.9 fall in "±5%", while -5 was already taken
    // by the test above.
    if (cambio < l[4])
        return names[3];
    if (cambio < l[5])
        return names[4];
    return names[5];
}

QStringList CategoryFields(int tipo, const std::vector<tCorte>& cortesImc)
{
    // These texts become both the column names and the lookup keys, so a changed spelling must be
    // changed in the labelling function too.
    switch (tipo) {
    case EdadPacientes: {
        QStringList f;
        for (int limite : AgeLimits())
            f.append(QStringLiteral("<=") + QString::number(limite));
        f.append(QStringLiteral("Mayor"));
        return f;
    }
    case EstadoImc: {
        QStringList f;
        for (const tCorte& c : cortesImc)
            f.append(c.TextoOriginal);
        return f;
    }
    case EstadoMg:
        return {QStringLiteral("Bajo"), QStringLiteral("Saludable"), QStringLiteral("Alto"), QStringLiteral("Obesidad")};
    case CambioPesoKg:
    case CambioMgKg:
        // One sample change for each band: -1, 0 and 1 lie below, inside and above the 0.8 kg
        // margin. A margin of 1 or more would make the samples fall together.
        return {EtiquetaCambioKg(-1), EtiquetaCambioKg(0), EtiquetaCambioKg(1)};
    case CambioPesoPorc:
    case CambioMgPorc: return ChangeBandNames(ChangeLimits());
    default: return {};
    }
}

std::vector<tCorte> CortesSinCeros(const std::array<tCorte, 8>& rows)
{
    std::vector<tCorte> cortes(rows.begin(), rows.end());
    // Only the trailing rows with a zero limit are unused ones; limits 18, 25, 30 followed by five
    // zeros leave three cuts. A zero before a filled row is kept.
    while (!cortes.empty() && cortes.back().ValorHasta == 0)
        cortes.pop_back();
    return cortes;
}

// ---- periods

TDateTime FechaBase() { return EncodeDate(1900, 1, 1); }

PeriodBounds PeriodoBounds(int periodo, TDateTime referencia, TDateTime now)
{
    // The time of day is dropped first. The end returned is the first day of the following period:
    // for a quarter holding 15 May 2024 the bounds are 1 April and 1 July.
    const QDate d = ToQDate(std::floor(referencia));
    QDate first, next;
    switch (periodo) {
    case PeriodoAnio:
        first = QDate(d.year(), 1, 1);
        next = first.addYears(1);
        break;
    case PeriodoTrimestre:
        first = PeriodStart(d, PorTrimestres);
        next = first.addMonths(3);
        break;
    case PeriodoMes:
        first = QDate(d.year(), d.month(), 1);
        next = first.addMonths(1);
        break;
    // `CalcularEstadistica` recognises this base date and replaces it by the earliest dated row,
    // so the columns do not begin in 1900.
    default: return {FechaBase(), now, false};
    }
    return {FromQDate(first), FromQDate(next), true};
}

TDateTime StepPeriodo(int periodo, TDateTime referencia, int direction)
{
    // A direction of 0 counts as forward.
    const int dir = direction >= 0 ? 1 : -1;
    QDate d = ToQDate(std::floor(referencia));
    const auto monthStep = [dir](const QDate& day) {
        // Forward lands on the first day of the next month, backward on the last day of the
        // previous one.
        return dir > 0 ? QDate(day.year(), day.month(), 1).addMonths(1) : QDate(day.year(), day.month(), 1).addDays(-1);
    };
    switch (periodo) {
    case PeriodoAnio: {
        const int year = d.year() + dir;
        // The day is cut to the length of the target month, as 29 February 2024 plus one year has
        // to become 28 February 2025.
        d = QDate(year, d.month(), qMin(d.day(), QDate(year, d.month(), 1).daysInMonth()));
        break;
    }
    case PeriodoTrimestre:
        // Three month steps always reach the neighbouring quarter: from 15 May 2024 backward they
        // pass 30 April and 31 March and end on 29 February.
        for (int i = 0; i < 3; ++i)
            d = monthStep(d);
        break;
    case PeriodoMes: d = monthStep(d); break;
    default: return referencia;
    }
    return FromQDate(d);
}

QString PeriodoText(int periodo, TDateTime from)
{
    switch (periodo) {
    case PeriodoAnio: return FormatDateTime(QStringLiteral("yyyy"), from);
    case PeriodoTrimestre: return QString::number(QuarterOf(from)) + u'T' + FormatDateTime(QStringLiteral("yyyy"), from);
    case PeriodoMes: return FormatDateTime(QStringLiteral("mm/yyyy"), from);
    default: return {};
    }
}

// ---- consulting rooms

int CacheConsultas::ConsultaDelPaciente(TData_Q11& data, qint64 id)
{
    // Answers are kept as long as the cache object keeps them, including the 0 of a missing
    // patient, so a room changed in the meantime is not noticed here.
    const auto it = m_rooms.constFind(id);
    if (it != m_rooms.constEnd())
        return *it;
    const QString reg = id > 0 ? data.GetRecord(id) : QString();
    const int room = reg.isEmpty() ? 0 : GetRegInt(reg, QStringLiteral("Consulta"), 0);
    m_rooms.insert(id, room);
    return room;
}

// ---- the computation

Result CalcularEstadistica(TData_Q11& data, const Request& request, CacheConsultas& cache, const Control& control)
{
    Result result;
    const int tipo = request.tipo;
    if (tipo < 0 || tipo >= TipoCount)
        throw AppError(QStringLiteral("Unknown statistic %1").arg(tipo));
    const bool porTiempo = IsTimeStatistic(tipo);
    const bool porConsulta = porTiempo && request.agrupado == PorConsulta;
    // Visits and actions are found through the patient they refer to, so for them the patient id
    // range is compared with `Ref` and not with `Id`.
    const bool byRef = tipo == Visitas || tipo == Acciones;
    const qint64 first = byRef || !porTiempo ? PatientFirst : EntryFirst;
    const qint64 last = byRef || !porTiempo ? PatientLast : EntryLast;

    // The fields.
    PeriodBounds bounds = request.bounds;
    if (!porTiempo) {
        result.fields = CategoryFields(tipo, request.cortesImc);
    } else if (porConsulta) {
        result.fields = request.roomNames;
    } else {
        // Only an open start is replaced. With no earlier dated row the range begins one day
        // before now, which still yields a column.
        if (bounds.from == FechaBase())
            bounds.from = EarliestFecha(data, byRef, first, last, request.now - 1);
        result.fields = PeriodFields(bounds.from, bounds.lastDay(), request.agrupado);
    }
    result.fechaInicial = bounds.from;
    result.currency = porTiempo;
    result.values.assign(size_t(result.fields.size()), 0.0);
    if (result.fields.isEmpty())
        return result;
    if (control.superseded()) {
        result.stopped = Stop::Superseded;
        return result;
    }
    QHash<QString, int> column;
    for (int i = 0; i < result.fields.size(); ++i)
        column.insert(result.fields[i], i);

    // Without a period filter, rows are limited only by whether their label has a column.
    const bool filtraPeriodo = porTiempo && request.periodo != PeriodoTodo;
    const bool filtraConsulta = porTiempo && request.consultaEnabled && request.consulta != 0;
    const TBio bio;
    // Start values that no scanned row can have, so the first visit is counted.
    qint64 lastVisitRef = -1;
    double lastVisitDay = -1e300;

    // The statistics of patients read their records' measure once, before
    // the patients.
    QHash<qint64, Lecturas> lecturas;
    if (!porTiempo && tipo != EdadPacientes) {
        const bool cambio = tipo != EstadoImc && tipo != EstadoMg;
        if (!LeeLecturas(data, MedidaDe(tipo), cambio, control, lecturas)) {
            result.stopped = Stop::Superseded;
            return result;
        }
    }

    QHash<qint64, QString> dayLabels;
    // The patients' statistics count patients, in any order.
    PagedRange range(data, byRef, first, last, control.pageSize, !porTiempo);
    // The count serves the progress report and also fixes the reading order, so it has to come
    // before the first page.
    const int total = range.count();
    for (std::vector<Row> page = range.nextPage(); !page.empty(); page = range.nextPage()) {
        for (const Row& row : page) {
            // Counted before the filters, so that the progress can reach `total` even when rows
            // are skipped.
            ++result.scanned;
            if (filtraPeriodo && !bounds.contains(row.fecha))
                continue;
            QString label;
            if (porTiempo) {
                if (porConsulta) {
                    const int room = cache.ConsultaDelPaciente(data, row.ref);
                    // The room number is an index into the names; one outside the list gives empty
                    // text instead of reading past its end.
                    label = room >= 0 && room < request.roomNames.size() ? request.roomNames[room] : QString();
                } else {
                    // One label per day, formatted once.
                    const qint64 day = qint64(std::floor(row.fecha));
                    auto it = dayLabels.constFind(day);
                    if (it == dayLabels.constEnd())
                        it = dayLabels.insert(day, EtiquetaPeriodo(row.fecha, request.agrupado));
                    label = *it;
                }
            } else {
                label = PatientLabel(request, row, bio, lecturas);
                if (label.isEmpty())
                    continue;
            }
            // Set before the room filter and the column lookup. Rows that exist in the period but
            // not in the chosen room therefore give a row of zeros, not an empty table.
            result.hasRecord = true;
            if (filtraConsulta && cache.ConsultaDelPaciente(data, row.ref) != request.consulta)
                continue;
            const auto col = column.constFind(label);
            // A row without a column is dropped, for instance an undated one when the columns
            // start at the earliest dated row.
            if (col == column.constEnd())
                continue;
            double& cell = result.values[size_t(*col)];
            switch (tipo) {
            case Ingresos: cell += GetRegImporte(row.campos, QStringLiteral("Paga")); break;
            case Facturacion: cell += GetRegImporte(row.campos, QStringLiteral("Debe")); break;
            case Visitas: {
                if (!isPatientRecord(row.id))
                    break;
                const double day = std::floor(row.fecha);
                // Counts a patient once per day: three records on one day add 1. This depends on
                // the rows arriving by `Ref` and then `Fecha`, because only the previous visit is
                // remembered.
                if (day != lastVisitDay || row.ref != lastVisitRef) {
                    cell += 1;
                    lastVisitDay = day;
                    lastVisitRef = row.ref;
                }
                break;
            }
            case Acciones:
                // Unlike visits, several records on the same day each add 1.
                if (isPatientRecord(row.id))
                    cell += 1;
                break;
            default: cell += 1; break;
            }
        }
        // Tested before reporting, so a computation already replaced does not show its progress.
        if (control.superseded()) {
            result.stopped = Stop::Superseded;
            return result;
        }
        // A progress callback is optional; when it returns false the scan stops, leaving in
        // `values` the sums up to this page.
        if (control.progress && !control.progress(result.scanned, total)) {
            result.stopped = Stop::Escape;
            return result;
        }
        if (control.superseded()) { // a newer computation started while events were pumped
            result.stopped = Stop::Superseded;
            return result;
        }
    }
    return result;
}

void FillResultTable(dataset::DataSet& cds, const Result& result)
{
    dataset::ControlsDisabled quiet(cds);
    // The field definitions are replaced while the dataset is closed, and it is created again from
    // the new ones.
    cds.close();
    cds.clearFieldDefs();
    for (const QString& f : result.fields)
        cds.addFieldDef(f, result.currency ? dataset::FieldType::Currency : dataset::FieldType::Integer);
    // Without columns the dataset stays closed, whereas a result without records leaves it open
    // with no row.
    if (result.fields.isEmpty())
        return;
    cds.createDataSet();
    if (!result.hasRecord)
        return;
    cds.append();
    // Fields were added in the order of `result.fields`, so field i takes value i.
    for (int i = 0; i < cds.fieldCount(); ++i) {
        if (result.currency)
            cds.field(i).setAsFloat(result.values[size_t(i)]);
        else
            cds.field(i).setAsInteger(int(result.values[size_t(i)]));
    }
    cds.post();
}

QString Titulo(const QString& tipo, int periodo, const QString& periodoCaption, const QString& periodoText,
               const QString& agrupadoCaption, bool agrupadoEnabled, const QString& consultaCaption,
               bool consultaEnabled, const std::function<QString(const QString&)>& tra)
{
    // With untranslated words a title reads "Visitas Mes 05/2024 por Meses de Sala 1"; each
    // disabled part is left out together with its preposition.
    QString t = tipo;
    if (periodo != PeriodoTodo)
        t += u' ' + periodoCaption + u' ' + periodoText;
    if (agrupadoEnabled)
        t += u' ' + tra(QStringLiteral("por")) + u' ' + agrupadoCaption;
    if (consultaEnabled)
        t += u' ' + tra(QStringLiteral("de")) + u' ' + consultaCaption;
    return t;
}

} // namespace stats
