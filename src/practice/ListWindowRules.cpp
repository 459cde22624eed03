#include "practice/ListWindowRules.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "practice/CashEntry.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace listwin {

// ---- conditions

QString OpText(FilterOp op)
{
    switch (op) {
    case FilterOp::Ge: return QStringLiteral(">=");
    case FilterOp::Le: return QStringLiteral("<=");
    case FilterOp::Eq: return QStringLiteral("=");
    case FilterOp::Ne: return QStringLiteral("<>");
    }
    return {};
}

namespace {

// "%" codes rather than the record texts' "<124>": the filter travels inside
// a layout text, whose own codec turns "<124>" back into "|". Only these four
// codes are read back, so that an older filter's "%" stays as it was.
QString EncodeValue(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'%': text += QStringLiteral("%25"); break;
        case u'|': text += QStringLiteral("%7C"); break;
        case u'\r': text += QStringLiteral("%0D"); break;
        case u'\n': text += QStringLiteral("%0A"); break;
        default: text += c;
        }
    }
    return text;
}

QString DecodeValue(const QString& value)
{
    if (!value.contains(u'%'))
        return value;
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QStringView code = QStringView(value).mid(i, 3);
        if (code.compare(u"%25", Qt::CaseInsensitive) == 0)
            text += u'%';
        else if (code.compare(u"%7C", Qt::CaseInsensitive) == 0)
            text += u'|';
        else if (code.compare(u"%0D", Qt::CaseInsensitive) == 0)
            text += u'\r';
        else if (code.compare(u"%0A", Qt::CaseInsensitive) == 0)
            text += u'\n';
        else {
            text += value.at(i);
            continue;
        }
        i += 2;
    }
    return text;
}

} // namespace

bool ParseCondition(const QString& condition, FilterTerm& term)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(>=|<=|<>|=)\\s*(.*?)\\s*$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(condition);
    if (!m.hasMatch())
        return false;
    FilterTerm t;
    t.field = m.captured(1);
    const QString op = m.captured(2);
    t.op = op == u">=" ? FilterOp::Ge : op == u"<=" ? FilterOp::Le : op == u"<>" ? FilterOp::Ne : FilterOp::Eq;
    const QString v = m.captured(3);
    if (v.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) {
        t.isNull = true;
    } else if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        // Everything between the outer quotes is the value, quotes included.
        t.quote = v.front();
        t.value = DecodeValue(v.mid(1, v.size() - 2));
    } else {
        return false;
    }
    term = t;
    return true;
}

QString ConditionText(const FilterTerm& term)
{
    const QString value = term.isNull ? QStringLiteral("null") : term.quote + EncodeValue(term.value) + term.quote;
    return term.field + u' ' + OpText(term.op) + u' ' + value;
}

QStringList FilterConditions(const QString& filtro)
{
    QStringList out;
    for (const QString& c : filtro.split(u'|'))
        if (!c.trimmed().isEmpty())
            out << c;
    return out;
}

QString JoinConditions(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : u'|' + conditions.join(u'|');
}

QList<FilterTerm> ParseFilter(const QString& filtro, QStringList* dropped)
{
    QList<FilterTerm> terms;
    for (const QString& c : FilterConditions(filtro)) {
        FilterTerm t;
        if (ParseCondition(c, t))
            terms << t;
        else if (dropped)
            *dropped << c;
    }
    return terms;
}

QString AddCondition(const QString& filtro, const QString& condition)
{
    QStringList conditions = FilterConditions(filtro);
    for (const QString& c : conditions)
        if (c.compare(condition, Qt::CaseInsensitive) == 0)
            return JoinConditions(conditions);
    conditions << condition;
    return JoinConditions(conditions);
}

namespace {
QString FieldOfCondition(const QString& condition)
{
    FilterTerm t;
    if (ParseCondition(condition, t))
        return t.field;
    return condition.trimmed().section(u' ', 0, 0);
}
} // namespace

QString RemoveFieldConditions(const QString& filtro, const QString& field)
{
    QStringList kept;
    for (const QString& c : FilterConditions(filtro))
        if (FieldOfCondition(c).compare(field, Qt::CaseInsensitive) != 0)
            kept << c;
    return JoinConditions(kept);
}

bool FilterNamesField(const QString& filtro, const QString& field)
{
    for (const QString& c : FilterConditions(filtro))
        if (FieldOfCondition(c).compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- predicates

namespace {

using dataset::FieldType;
using dataset::ValueClass;

struct TypedTerm
{
    int field = -1;
    FilterOp op = FilterOp::Eq;
    bool isNull = false;
    ValueClass kind = ValueClass::Text;
    double number = 0;
    QString text;
};

bool Compare(int cmp, FilterOp op)
{
    switch (op) {
    case FilterOp::Ge: return cmp >= 0;
    case FilterOp::Le: return cmp <= 0;
    case FilterOp::Eq: return cmp == 0;
    case FilterOp::Ne: return cmp != 0;
    }
    return false;
}

bool Passes(const TypedTerm& t, const dataset::DataRow& row)
{
    const QVariant& v = row.at(t.field);
    const bool null = !v.isValid() || v.isNull();
    if (t.isNull)
        return t.op == FilterOp::Eq ? null : t.op == FilterOp::Ne ? !null : false;
    if (null)
        return false;
    if (t.kind == ValueClass::Text) {
        const QString s = v.toString();
        return Compare(s < t.text ? -1 : s == t.text ? 0 : 1, t.op);
    }
    const double d = v.toDouble();
    // Amounts and dates compare to a ten-thousandth.
    const double diff = d - t.number;
    return Compare(std::abs(diff) < 0.00005 ? 0 : diff < 0 ? -1 : 1, t.op);
}

std::optional<double> ReadValue(FieldType type, const QString& text)
{
    if (type == FieldType::Date || type == FieldType::DateTime) {
        TDateTime d = 0;
        if (TryTextToDateTime(text.trimmed(), d))
            return d;
        return std::nullopt;
    }
    cash::Money m = 0;
    if (cash::ParseMoney(text, m))
        return cash::MoneyToDouble(m);
    double d = 0;
    if (TryTextToFloat(text, d))
        return d;
    return std::nullopt;
}

} // namespace

dataset::RowFilter BuildRowFilter(const dataset::DataSet& table, const QList<FilterTerm>& terms, QStringList* problems)
{
    QList<TypedTerm> typed;
    const QList<dataset::FieldDef>& defs = table.fieldDefs();
    for (const FilterTerm& term : terms) {
        int field = -1;
        for (int i = 0; i < defs.size(); ++i)
            if (defs.at(i).name.compare(term.field, Qt::CaseInsensitive) == 0)
                field = i;
        if (field < 0) {
            if (problems)
                *problems << ConditionText(term);
            continue;
        }
        TypedTerm t;
        t.field = field;
        t.op = term.op;
        t.isNull = term.isNull;
        t.kind = dataset::valueClassOf(defs.at(field).type);
        if (t.kind == ValueClass::Integer || t.kind == ValueClass::Boolean)
            t.kind = ValueClass::Number;
        if (!t.isNull) {
            if (t.kind == ValueClass::Number) {
                const auto v = ReadValue(defs.at(field).type, term.value);
                if (!v) {
                    if (problems)
                        *problems << ConditionText(term);
                    continue;
                }
                t.number = *v;
            } else {
                t.kind = ValueClass::Text;
                t.text = term.value;
            }
        }
        typed << t;
    }
    if (typed.isEmpty())
        return {};
    return [typed](const dataset::DataRow& row) {
        for (const TypedTerm& t : typed)
            if (!Passes(t, row))
                return false;
        return true;
    };
}

// ---- sorting

QString SortClick(const QString& sortList, const QString& field, bool ctrl)
{
    if (!ctrl)
        return field;
    QStringList names;
    for (const QString& n : sortList.split(u';'))
        if (!n.trimmed().isEmpty() && n.trimmed().compare(field, Qt::CaseInsensitive) != 0)
            names << n.trimmed();
    names << field;
    return names.join(u';');
}

bool IsSortField(const QString& sortList, const QString& field)
{
    for (const QString& n : sortList.split(u';'))
        if (n.trimmed().compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- layout text

QString BuildLayout(const Layout& layout, bool withCashBookIndexes)
{
    QString text;
    SetRegStr(text, QStringLiteral("FiltroActual"), layout.filtro);
    SetRegStr(text, QStringLiteral("IndexFieldNames"), layout.sort);
    if (withCashBookIndexes) {
        SetRegStr(text, QStringLiteral("BtnPeriodo"), QString::number(qMax(0, layout.periodo)));
        SetRegStr(text, QStringLiteral("BtnTipoApunte"), QString::number(qMax(0, layout.tipoApunte)));
    }
    SetRegStr(text, QStringLiteral("IndexFieldNames"), layout.sort);
    for (const LayoutColumn& c : layout.columns)
        SetRegStr(text, c.field, c.visible ? QStringLiteral("True") : QStringLiteral("False"));
    for (const LayoutColumn& c : layout.columns)
        SetRegStr(text, c.field + QStringLiteral("_Width"), QString::number(c.width));
    return text;
}

Layout ParseLayout(const QString& text, const QStringList& fields)
{
    Layout layout;
    layout.filtro = GetRegStr(text, QStringLiteral("FiltroActual"));
    layout.sort = GetRegStr(text, QStringLiteral("IndexFieldNames"));
    const QString p = GetRegStr(text, QStringLiteral("BtnPeriodo"));
    const QString t = GetRegStr(text, QStringLiteral("BtnTipoApunte"));
    layout.periodo = p.isEmpty() ? -1 : p.toInt();
    layout.tipoApunte = t.isEmpty() ? -1 : t.toInt();
    // Items are "|name:value"; the text holds the last column's items first.
    const QStringList items = text.split(u'|', Qt::SkipEmptyParts);
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const qsizetype colon = it->indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = it->left(colon);
        const QString value = it->mid(colon + 1);
        QString field;
        for (const QString& f : fields)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                field = f;
        if (field.isEmpty() || value != QStringLiteral("True"))
            continue;
        bool already = false;
        for (const LayoutColumn& c : layout.columns)
            already = already || c.field == field;
        if (already)
            continue;
        LayoutColumn c;
        c.field = field;
        c.width = GetRegStr(text, field + QStringLiteral("_Width")).toInt();
        layout.columns << c;
    }
    return layout;
}

// ---- status label and listing

QString StatusText(const QString& sortList, const QString& filtro,
                   const std::function<QString(const QString&)>& displayName, const StatusWords& words)
{
    QStringList sortNames;
    for (const QString& n : sortList.split(u';'))
        if (!n.trimmed().isEmpty())
            sortNames << displayName(n.trimmed());
    QStringList conditions;
    for (const QString& c : FilterConditions(filtro)) {
        const QString trimmed = c.trimmed();
        const qsizetype blank = trimmed.indexOf(u' ');
        conditions << (blank < 0 ? trimmed : displayName(trimmed.left(blank)) + trimmed.mid(blank));
    }
    const QString sortPart = sortNames.isEmpty() ? u'<' + words.sinOrden + u'>' : sortNames.join(QStringLiteral(", "));
    const QString filterPart =
        conditions.isEmpty() ? u'<' + words.sinFiltro + u'>' : conditions.join(QStringLiteral(", "));
    return words.ordenadoPor + QStringLiteral(": ") + sortPart + QStringLiteral("    ") + words.filtradoPor
           + QStringLiteral(": ") + filterPart;
}

ListingLayout LayOutListing(const QList<int>& widths)
{
    ListingLayout l;
    int x = 0;
    for (int i = 0; i < widths.size(); ++i) {
        if (i > 0)
            x += 7;
        l.lefts << x;
        x += widths.at(i);
    }
    l.width = x;
    if (x < 343) {
        l.landscape = false;
        l.columns = 2;
    } else if (x < 500) {
        l.landscape = true;
        l.columns = 2;
    } else if (x < 687) {
        l.landscape = false;
        l.columns = 1;
    } else {
        l.landscape = true;
        l.columns = 1;
    }
    return l;
}

} // namespace listwin
