/*
 * Loads cash entries from the Main table into a dataset, builds filters for it, adds it up and
 * notices when the stored entries change. A load walks the entry id range in pages, turns each
 * record text into a CashBookRow and appends that by field position. The order of the fields is
 * therefore shared by DefineCashBookFields, AppendRow and SumCashBook, which have to change
 * together. The period and entry-type functions only rewrite filter text and never touch the
 * dataset. EntriesWatch compares the store with the state remembered by its last take().
 */
#include "practice/CashBook.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "practice/ListWindowRules.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QDate>
#include <QHash>

#include <cmath>

namespace cash {

using dataset::FieldType;

// Closing and clearing first lets the same dataset be defined again without doubled fields. It is
// left closed, so it has to be created before rows are appended.
void DefineCashBookFields(dataset::DataSet& cds)
{
    cds.close();
    cds.clearFieldDefs();
    cds.addFieldDef(QStringLiteral("Id"), FieldType::String, 8);
    cds.addFieldDef(QStringLiteral("Fecha"), FieldType::Date);
    cds.addFieldDef(QStringLiteral("Numero"), FieldType::Integer);
    cds.addFieldDef(QStringLiteral("NIF"), FieldType::String, 19);
    cds.addFieldDef(QStringLiteral("Paciente"), FieldType::String, 99);
    cds.addFieldDef(QStringLiteral("Concepto"), FieldType::String, 199);
    cds.addFieldDef(QStringLiteral("Ref"), FieldType::String, 9);
    cds.addFieldDef(QStringLiteral("Usuario"), FieldType::String, 29);
    cds.addFieldDef(QStringLiteral("FormaDePago"), FieldType::String, 29);
    cds.addFieldDef(QStringLiteral("Base"), FieldType::Currency);
    cds.addFieldDef(QStringLiteral("PorIva"), FieldType::Float);
    cds.addFieldDef(QStringLiteral("Iva"), FieldType::Currency);
    cds.addFieldDef(QStringLiteral("PorIva2"), FieldType::Float);
    cds.addFieldDef(QStringLiteral("Iva2"), FieldType::Currency);
    cds.addFieldDef(QStringLiteral("Debe"), FieldType::Currency);
    cds.addFieldDef(QStringLiteral("Paga"), FieldType::Currency);
}

QStringList CashBookHiddenFields()
{
    return {QStringLiteral("Id"), QStringLiteral("Ref")};
}

namespace {

// The items a cash-book row reads, found in one pass over the record text.
enum Item { IFecha, INumero, IRef, INIF, IConcepto, IUsuario, IFormaDePago, IBase, IPorIva, IImporteIva, IPorIva2,
            IImporteIva2, IDebe, IPaga, ItemCount };
// The order has to match enum Item, whose values index both this table and the positions found for
// a record.
const QStringView ItemNames[ItemCount] = {u"Fecha", u"Numero", u"Ref", u"NIF", u"Concepto", u"Usuario", u"FormaDePago",
                                          u"Base", u"PorIva", u"ImporteIva", u"PorIva2", u"ImporteIva2", u"Debe", u"Paga"};

// Keeps a reference to the record text, not a copy, so the string has to outlive the object. A
// negative position means that the record lacks the item.
struct Items
{
    explicit Items(const QString& campos) : text(campos)
    {
        RecordTextDetail::findItems(campos, ItemNames, ItemCount, positions);
    }
    QString str(Item i) const
    {
        return positions[i] < 0 ? QString()
                                : RecordTextDetail::unescapeValue(
                                      RecordTextDetail::itemValue(text, positions[i], ItemNames[i].size()));
    }
    // A missing item and an unreadable amount both give 0, so the caller can't tell them from a
    // stored zero.
    Money money(Item i) const
    {
        Money m = 0;
        return positions[i] >= 0 && ParseMoney(str(i), m) ? m : 0;
    }
    const QString& text;
    qsizetype positions[ItemCount];
};

} // namespace

CashBookRow CashBookRowOf(qint64 id, const QString& campos, const std::function<QString(const QString&)>& patientName,
                          const std::function<QString(const QString&)>& patientNif)
{
    const Items items(campos);
    CashBookRow r;
    r.id = QString::number(id);
    const double fecha = StrToFloatAny(items.str(IFecha), 0);
    // Drops the time of day, so 45000.75 becomes 45000 and the day filters compare whole dates. A
    // value that isn't finite becomes 0, which AppendRow leaves as an empty date.
    r.fecha = std::isfinite(fecha) ? std::floor(fecha) : 0;
    const QString numero = items.str(INumero).trimmed();
    // A blank number is an ordinary receipt; "abc" also leaves numero empty but sets badNumero,
    // which the load counts.
    if (!numero.isEmpty()) {
        r.numero = InvoiceNumber(numero);
        r.badNumero = !r.numero.has_value();
    }
    r.ref = items.str(IRef).trimmed();
    r.nif = items.str(INIF);
    // The NIF stored in the entry wins; the patient's is looked up only when that is empty and
    // there is a reference.
    if (r.nif.isEmpty() && !r.ref.isEmpty() && patientNif)
        r.nif = patientNif(r.ref);
    r.paciente = r.ref.isEmpty() || !patientName ? QString() : patientName(r.ref);
    r.concepto = ConceptoAsOneText(items.str(IConcepto));
    r.usuario = items.str(IUsuario);
    const QString forma = items.str(IFormaDePago).trimmed();
    bool ok = false;
    const int index = forma.toInt(&ok);
    // A blank method means the first name in the list. An index outside the list, or text that
    // isn't a number, gives an empty name rather than a wrong one.
    r.formaDePago = forma.isEmpty() ? PaymentMethodNames().at(0) : ok ? PaymentMethodNameOrEmpty(index) : QString();
    r.base = items.money(IBase);
    // Percentages are held in the same 1/10000 units as amounts: 21 % is 210000 here and 21.0 once
    // in the dataset.
    r.porIva = items.money(IPorIva);
    r.iva = items.money(IImporteIva);
    r.porIva2 = items.money(IPorIva2);
    r.iva2 = items.money(IImporteIva2);
    r.debe = items.money(IDebe);
    r.paga = items.money(IPaga);
    return r;
}

// The indexes are the positions set in DefineCashBookFields, and the text cuts repeat the field
// sizes given there.
void AppendRow(dataset::DataSet& cds, const CashBookRow& r)
{
    cds.append();
    cds.field(0).setAsString(r.id);
    if (r.fecha != 0)
        cds.field(1).setAsDateTime(r.fecha);
    // Number 0 stays null like a missing one, so the "Numero = null" filter for receipts finds
    // both.
    if (r.numero && *r.numero != 0)
        cds.field(2).setAsInteger(*r.numero);
    cds.field(3).setAsString(r.nif.left(19));
    cds.field(4).setAsString(r.paciente.left(99));
    cds.field(5).setAsString(r.concepto.left(199));
    cds.field(6).setAsString(r.ref.left(9));
    cds.field(7).setAsString(r.usuario.left(29));
    cds.field(8).setAsString(r.formaDePago);
    cds.field(9).setAsFloat(MoneyToDouble(r.base));
    cds.field(10).setAsFloat(MoneyToDouble(r.porIva));
    cds.field(11).setAsFloat(MoneyToDouble(r.iva));
    cds.field(12).setAsFloat(MoneyToDouble(r.porIva2));
    cds.field(13).setAsFloat(MoneyToDouble(r.iva2));
    cds.field(14).setAsFloat(MoneyToDouble(r.debe));
    cds.field(15).setAsFloat(MoneyToDouble(r.paga));
    cds.post();
}

// ---- periods

const QStringList& PeriodNames()
{
    // The order follows enum Period, so an index in this list is the value of the period.
    static const QStringList names{QStringLiteral("Todo"), QStringLiteral("Día"),       QStringLiteral("Semana"),
                                   QStringLiteral("Mes"),  QStringLiteral("Trimestre"), QStringLiteral("Año")};
    return names;
}

const QStringList& EntryTypeNames()
{
    static const QStringList names{QStringLiteral("Cualquiera"), QStringLiteral("Recibo"), QStringLiteral("Factura")};
    return names;
}

namespace {

QDate MonthStep(QDate d, int direction)
{
    // Forward to the first day of the next month, back to the last day of the previous one.
    if (direction > 0)
        return QDate(d.year(), d.month(), 1).addMonths(1);
    return QDate(d.year(), d.month(), 1).addDays(-1);
}

} // namespace

TDateTime MovePeriod(Period period, TDateTime anchor, int direction)
{
    // Only the sign of direction counts: any size moves one period, and 0 moves forward.
    const int dir = direction >= 0 ? 1 : -1;
    QDate d = ToQDate(anchor);
    switch (period) {
    case Period::Todo: return anchor;
    // Day and week steps add to the anchor itself and keep its time of day; the longer periods go
    // through QDate, which holds none.
    case Period::Dia: return anchor + dir;
    case Period::Semana: return anchor + 7 * dir;
    case Period::Mes: d = MonthStep(d, dir); break;
    case Period::Trimestre:
        // Three month steps land in the neighbouring quarter, not always at its edge: 15 May goes
        // forward to 1 August, and back to the last day of February.
        for (int i = 0; i < 3; ++i)
            d = MonthStep(d, dir);
        break;
    case Period::Anio: {
        const int year = d.year() + dir;
        // Keeps the day inside the target month: 29 February 2024 moved forward gives 28 February
        // 2025.
        const int day = qMin(d.day(), QDate(year, d.month(), 1).daysInMonth());
        d = QDate(year, d.month(), day);
        break;
    }
    }
    return FromQDate(d);
}

DayRange PeriodRange(Period period, TDateTime anchor)
{
    const QDate d = ToQDate(std::floor(anchor));
    QDate first, last;
    switch (period) {
    case Period::Todo: return {};
    case Period::Dia: first = last = d; break;
    case Period::Semana:
        // Qt counts Monday as 1 and Sunday as 7, so a Wednesday goes back two days and a Sunday
        // six.
        first = d.addDays(1 - d.dayOfWeek());
        last = first.addDays(6);
        break;
    case Period::Mes:
        first = QDate(d.year(), d.month(), 1);
        last = QDate(d.year(), d.month(), d.daysInMonth());
        break;
    case Period::Trimestre: {
        // First month of the quarter: for August, (8 - 1) / 3 is 2, and 2 * 3 + 1 gives July, so
        // the range ends in September.
        const int m = ((d.month() - 1) / 3) * 3 + 1;
        first = QDate(d.year(), m, 1);
        last = QDate(d.year(), m + 2, QDate(d.year(), m + 2, 1).daysInMonth());
        break;
    }
    case Period::Anio:
        first = QDate(d.year(), 1, 1);
        last = QDate(d.year(), 12, 31);
        break;
    }
    return {FromQDate(first), FromQDate(last)};
}

QString ApplyPeriod(const QString& filtro, Period period, TDateTime anchor)
{
    // Old date conditions go first; otherwise a second choice of period would be added to the
    // first one and narrow it.
    QString f = listwin::RemoveFieldConditions(filtro, QStringLiteral("Fecha"));
    if (period == Period::Todo)
        return f;
    const DayRange r = PeriodRange(period, anchor);
    const auto day = [](TDateTime t) { return ToQDate(t).toString(QStringLiteral("dd/MM/yyyy")); };
    if (period == Period::Dia)
        return listwin::AddCondition(f, QStringLiteral("Fecha = '") + day(r.first) + u'\'');
    // Both limits are inclusive, which covers the last day in full because the rows hold dates
    // without a time.
    f = listwin::AddCondition(f, QStringLiteral("Fecha >= '") + day(r.first) + u'\'');
    return listwin::AddCondition(f, QStringLiteral("Fecha <= '") + day(r.last) + u'\'');
}

QString ApplyEntryType(const QString& filtro, EntryType type)
{
    const QString f = listwin::RemoveFieldConditions(filtro, QStringLiteral("Numero"));
    switch (type) {
    case EntryType::Cualquiera: return f;
    // Works on the nulls left by AppendRow, so entries with an unreadable number are listed as
    // receipts as well.
    case EntryType::Recibo: return listwin::AddCondition(f, QStringLiteral("Numero = null"));
    case EntryType::Factura: return listwin::AddCondition(f, QStringLiteral("Numero <> \"0\""));
    }
    return f;
}

// ---- totals

CashTotals SumCashBook(const dataset::DataSet& cds)
{
    CashTotals t;
    if (!cds.active())
        return t;
    // Each cell goes back to whole 1/10000 units before it is added, so binary fractions don't
    // pile up over many rows. A null cell counts as 0.
    const auto at = [](const dataset::DataRow& row, int f) {
        const QVariant& v = row.at(f);
        return v.isValid() ? MoneyFromDouble(v.toDouble()) : Money(0);
    };
    for (int i = 0; i < cds.recordCount(); ++i) {
        const dataset::DataRow& row = cds.rowAt(i);
        // Positions 10 and 12 are left out because they hold percentages.
        t.base += at(row, 9);
        t.iva += at(row, 11);
        t.iva2 += at(row, 13);
        t.debe += at(row, 14);
        t.paga += at(row, 15);
    }
    return t;
}

// ---- loading

int CountRecords(TData_Q11& data, qint64 first, qint64 last)
{
    // Declared before the query so that it is released after it: locals are destroyed in reverse
    // order.
    auto lock = data.LockStore();
    db::Query q(data.Db(), QStringLiteral("SELECT count(*) FROM Main WHERE Id BETWEEN ? AND ?"));
    q.bindInteger(1, first).bindInteger(2, last);
    return q.next() ? int(q.integer(0)) : 0;
}

// Each page starts after the last id read instead of at an offset, so records added or deleted
// between pages don't shift the rest. pageSize has to be at least 1, because the next start is
// taken from the last record of the page.
void WalkRecords(TData_Q11& data, qint64 first, qint64 last, int pageSize,
                 const std::function<bool(qint64 id, const QString& campos)>& visit)
{
    qint64 from = first;
    while (from <= last) {
        std::vector<std::pair<qint64, QString>> page;
        page.reserve(size_t(pageSize));
        {
            // The lock and the query end with this block, before visit runs, so the callback may
            // use the store itself or take its time. It sees the texts as they were when the page
            // was read.
            auto lock = data.LockStore();
            db::Query q(data.Db(), QStringLiteral("SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id LIMIT ?"));
            q.bindInteger(1, from).bindInteger(2, last).bindInteger(3, pageSize);
            while (q.next())
                page.emplace_back(q.integer(0), q.text(1));
        }
        for (const auto& [id, campos] : page)
            if (!visit(id, campos))
                return;
        // A short page is the last one. When the count is an exact multiple of pageSize, one more
        // query may come back empty and end the walk here.
        if (int(page.size()) < pageSize)
            return;
        from = page.back().first + 1;
    }
}

// Rows are appended to whatever cds already holds, so the caller has to supply an open dataset
// with the cash-book fields, and an empty one for a fresh load.
LoadResult LoadCashBook(TData_Q11& data, dataset::DataSet& cds, const LoadProgress& progress, int pageSize)
{
    LoadResult result;
    const int total = CountRecords(data, EntryIdFirst, EntryIdLast);
    QHash<QString, QString> patients; // id -> record text, read once per load
    // The returned reference points into the hash and may die with the next insertion, so the
    // callers below use it at once and don't keep it.
    const auto patient = [&data, &patients](const QString& ref) -> const QString& {
        auto it = patients.find(ref);
        if (it == patients.end())
            it = patients.insert(ref, data.GetRecord(ref.toLongLong()));
        return *it;
    };
    const auto name = [&](const QString& ref) {
        const QString& p = patient(ref);
        return (GetRegStr(p, QStringLiteral("Nombre")) + u' ' + GetRegStr(p, QStringLiteral("Apellidos"))).trimmed();
    };
    const auto nif = [&](const QString& ref) { return GetRegStr(patient(ref), QStringLiteral("NIF")); };
    dataset::ControlsDisabled quiet(cds);
    WalkRecords(data, EntryIdFirst, EntryIdLast, pageSize, [&](qint64 id, const QString& campos) {
        const CashBookRow row = CashBookRowOf(id, campos, name, nif);
        AppendRow(cds, row);
        ++result.rows;
        result.badNumbers += row.badNumero ? 1 : 0;
        // Called after the row is in, at multiples of pageSize: 1200 rows with pages of 500 report
        // at 500 and 1000, not at the end. A stop keeps the row just added.
        if (progress && result.rows % pageSize == 0 && !progress(result.rows, total)) {
            result.stopped = true;
            return false;
        }
        return true;
    });
    return result;
}

EntriesWatch::State EntriesWatch::read(bool withRange)
{
    auto lock = m_data.LockStore();
    State s;
    // A closed store gives the default state, whose count of -1 no real count can equal.
    if (!m_data.IsOpen())
        return s;
    s.file = db::ChangeStamp::Of(m_data.Db());
    if (!withRange)
        return s;
    // In SQLite total() gives 0.0 over no rows where sum() gives null, so an empty range still
    // compares as plain numbers.
    db::Query q(m_data.Db(), QStringLiteral("SELECT count(*), total(FechaRecUtc), total(length(Campos)) FROM Main "
                                            "WHERE Id BETWEEN ? AND ?"));
    q.bindInteger(1, EntryIdFirst).bindInteger(2, EntryIdLast);
    if (q.next()) {
        s.count = q.integer(0);
        s.stamps = q.value(1).toDouble();
        s.length = q.value(2).toLongLong();
    }
    return s;
}

void EntriesWatch::take()
{
    m_known = read(true);
    m_taken = true;
}

// True before the first take(). Afterwards a difference is reported once: the new state is
// remembered even when the answer is true, so the caller has to reload on that answer and not wait
// for the next.
bool EntriesWatch::changed()
{
    if (!m_taken)
        return true;
    const State quick = read(false);
    // An unmoved file stamp settles the matter without scanning the entries.
    if (quick.file == m_known.file)
        return false;
    const State now = read(true);
    const bool differs = now.count != m_known.count || now.stamps != m_known.stamps || now.length != m_known.length;
    // Other records' writes move the file's stamp only: remember it.
    m_known = now;
    return differs;
}

} // namespace cash
