#include "shell/RecordListQuery.h"

#include "core/DateText.h"
#include "core/DateTimeTypes.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/UnitData_Q11.h"

#include <algorithm>

namespace {

constexpr qint64 IdsPerKind = 1000000;
constexpr qint64 SmallestFullId = 100;
constexpr qint64 LargestId = 99999999;
const QString Escaped124 = QStringLiteral("<124>");

QString unescapedConditions(const QString& text)
{
    QString t = text;
    t.replace(Escaped124, QStringLiteral("|"));
    return t;
}

bool isName(const QString& a, const char* b)
{
    return a.compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// A number written with a decimal comma or a decimal point.
bool readNumber(const QString& text, double& value)
{
    if (TryTextToFloat(text, value, u','))
        return true;
    QString t = text;
    t.replace(u'.', u',');
    return TryTextToFloat(t, value, u',');
}

// A date written as text ("dd/MM/yyyy", optionally with a time).
bool readDateText(const QString& text, double& serial)
{
    return TryTextToDateTime(text.trimmed(), serial);
}

enum class KeyKind { Number, Date, Text };

struct SortKey
{
    bool empty = true;
    double number = 0;
    QString text;
};

KeyKind classify(const std::vector<QString>& values)
{
    bool allNumbers = true;
    bool allDates = true;
    for (const QString& v : values) {
        if (v.isEmpty())
            continue;
        double n = 0;
        allNumbers = allNumbers && readNumber(v, n);
        allDates = allDates && readDateText(v, n);
        if (!allNumbers && !allDates)
            return KeyKind::Text;
    }
    if (allNumbers)
        return KeyKind::Number;
    return allDates ? KeyKind::Date : KeyKind::Text;
}

std::vector<SortKey> itemKeys(const std::vector<ListRow>& rows, const QString& orden)
{
    std::vector<QString> values;
    values.reserve(rows.size());
    for (const ListRow& row : rows)
        values.push_back(TData_Q11::GetValue(row.campos, orden).trimmed());
    const KeyKind kind = (isName(orden, "Código") || isName(orden, "Numero")) ? KeyKind::Number
                                                                             : classify(values);
    std::vector<SortKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SortKey& key = keys[i];
        const QString& v = values[i];
        if (kind == KeyKind::Number) {
            key.empty = !readNumber(v, key.number);
        } else if (kind == KeyKind::Date) {
            key.empty = !readDateText(v, key.number);
        } else {
            key.empty = v.isEmpty();
            key.text = v;
        }
    }
    return keys;
}

std::vector<SortKey> fechaKeys(const std::vector<ListRow>& rows)
{
    std::vector<SortKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const double fecha = GetRegFloat(rows[i].campos, QStringLiteral("Fecha"));
        // Undated records come last.
        keys[i].empty = false;
        keys[i].number = fecha == 0 ? DateTimeRange::Max : fecha;
    }
    return keys;
}

bool keyLess(const SortKey& a, const SortKey& b)
{
    if (a.empty != b.empty)
        return a.empty;
    if (a.empty)
        return false;
    if (!a.text.isEmpty() || !b.text.isEmpty()) {
        const int c = a.text.compare(b.text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.text < b.text;
    }
    return a.number < b.number;
}

} // namespace

QStringList SplitConditions(const QString& text)
{
    const QString t = unescapedConditions(text);
    QStringList items;
    if (t.isEmpty())
        return items;
    qsizetype start = t.startsWith(u';') ? 1 : 0;
    while (start < t.size()) {
        qsizetype end = t.indexOf(u';', start);
        if (end < 0)
            end = t.size();
        const QString item = t.mid(start, end - start);
        if (item.isEmpty())
            break;
        items << item;
        start = end + 1;
    }
    return items;
}

ListQuery BuildListQuery(qint64 desde, qint64 hasta, const QString& con, const QString& orden,
                         const QString& sin, const QString& campoRango, const QString& rangoDesde,
                         const QString& rangoHasta, int nPagina, const QString& regIni,
                         const QString& regFin)
{
    if (nPagina != -1)
        throw AppError(QStringLiteral("E7333ufm: nPag Not Implemented"));
    if (!regIni.isEmpty())
        throw AppError(QStringLiteral("E7334ufm: RegIni Not Implemented"));
    if (!regFin.isEmpty())
        throw AppError(QStringLiteral("E7335ufm: RegFin Not Implemented"));

    // Ids have at most eight digits: anything beyond names no record, and a
    // kind number that large would overflow when turned into its block.
    for (qint64 id : {desde, hasta}) {
        if (id < 0 || id > LargestId)
            throw AppError(QStringLiteral("E7336ufm: Id out of range: ") + QString::number(id));
    }
    ListQuery q;
    if (hasta == 0) {
        const qint64 base = ((desde >= SmallestFullId ? desde : desde * IdsPerKind) / IdsPerKind) * IdsPerKind;
        q.idFrom = base + 1;
        q.idTo = base + IdsPerKind - 1;
    } else {
        q.idFrom = desde;
        q.idTo = hasta;
    }
    const QString conText = unescapedConditions(con);
    q.con = SplitConditions(con);
    q.sin = SplitConditions(sin);
    q.orden = orden;
    q.campoRango = campoRango;
    if (!campoRango.isEmpty()) {
        if (!TryTextToFloat(rangoDesde, q.rangoDesde, Regional::DecimalSeparator))
            q.rangoDesde = 0;
        if (!TryTextToFloat(rangoHasta, q.rangoHasta, Regional::DecimalSeparator))
            q.rangoHasta = 0;
    }

    if (conText.startsWith(QStringLiteral("|Ref:12"), Qt::CaseInsensitive)) {
        q.cursor = ListCursor::ByRefId;
        q.ref = TData_Q11::GetValue(conText, QStringLiteral("Ref")).trimmed().toLongLong();
    } else if (QString::number(q.idFrom).startsWith(QStringLiteral("19")) && conText.isEmpty()
               && isName(orden, "Cita") && isName(campoRango, "Cita")) {
        q.cursor = ListCursor::ByCita;
        q.citaFrom = StrToFloatAny(rangoDesde, 0);
        q.citaTo = StrToFloatAny(rangoHasta, 0);
    }
    return q;
}

bool RowPasses(const ListQuery& query, const ListRow& row)
{
    for (const QString& item : query.con) {
        if (!row.campos.contains(item, Qt::CaseSensitive))
            return false;
    }
    for (const QString& item : query.sin) {
        if (row.campos.contains(item, Qt::CaseSensitive))
            return false;
    }
    if (!query.campoRango.isEmpty()) {
        const double v = GetRegFloat(row.campos, query.campoRango);
        if (v < query.rangoDesde || v > query.rangoHasta)
            return false;
    }
    return true;
}

QString OrderedIds(std::vector<ListRow> rows, const QString& orden)
{
    if (isName(orden, "Id")) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ListRow& a, const ListRow& b) { return a.id < b.id; });
    } else if (!orden.isEmpty()) {
        const std::vector<SortKey> keys = isName(orden, "Fecha") ? fechaKeys(rows) : itemKeys(rows, orden);
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&keys](size_t a, size_t b) { return keyLess(keys[a], keys[b]); });
        std::vector<ListRow> sorted;
        sorted.reserve(rows.size());
        for (size_t i : order)
            sorted.push_back(std::move(rows[i]));
        rows = std::move(sorted);
    }
    QString ids;
    for (const ListRow& row : rows)
        ids += QString::number(row.id) + u'|';
    return ids;
}
