#include "shell/UserActivity.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/TextRoutines.h"
#include "shell/UserAccounts.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace activity {

namespace {

TDateTime firstOfMonth(TDateTime d)
{
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return EncodeDate(y, m, 1);
}

TDateTime addMonths(TDateTime firstDay, int n)
{
    int y = 0, m = 0, day = 0;
    DecodeDate(firstDay, y, m, day);
    const int index = y * 12 + (m - 1) + n;
    return EncodeDate(index / 12, index % 12 + 1, 1);
}

const char* const OpCodes[] = {">=", "<=", "=", "<>"};

int compare(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

QVariant typedValue(const QString& field, const QString& text)
{
    if (field == QLatin1String("Fecha"))
        return text.toDouble();
    if (field == QLatin1String("Ref") || field == QStringLiteral("Acción"))
        return text.toLongLong();
    return text;
}

} // namespace

bool ReadRow(const QString& id, const QString& reg, Row& row)
{
    bool ok = false;
    const int accion = GetRegStr(reg, QStringLiteral("Acción")).trimmed().toInt(&ok);
    if (!ok || (accion != 2 && accion != 4 && accion != 5))
        return false;
    row.id = id;
    row.fecha = users::RecordDay(reg, QStringLiteral("Fecha"));
    row.session = GetRegStr(reg, QStringLiteral("Session"));
    row.ref = GetRegStr(reg, QStringLiteral("Ref")).toLongLong();
    row.name = GetRegStr(reg, QStringLiteral("Name"));
    row.accion = accion;
    return true;
}

QString ActionName(int accion)
{
    static const char* const names[] = {"Program Start", "Program Close", "Login Ok", "Login Error", "Compo", "Dieta"};
    return accion >= 0 && accion < 6 ? QString::fromLatin1(names[accion]) : QString();
}

Bounds PeriodBounds(int periodo, TDateTime d)
{
    const TDateTime day = std::floor(d);
    switch (periodo) {
    case Dia:
        return {day, day + 1};
    case Semana: {
        const TDateTime monday = day - (DayOfTheWeek(day) - 1);
        return {monday, monday + 7};
    }
    case Mes: {
        const TDateTime from = firstOfMonth(day);
        return {from, addMonths(from, 1)};
    }
    case Trimestre: {
        int y = 0, m = 0, dd = 0;
        DecodeDate(day, y, m, dd);
        const TDateTime from = EncodeDate(y, m - (m - 1) % 3, 1);
        return {from, addMonths(from, 3)};
    }
    case Anyo:
        return {EncodeDate(YearOf(day), 1, 1), EncodeDate(YearOf(day) + 1, 1, 1)};
    default:
        return {};
    }
}

TDateTime MovePeriod(int periodo, TDateTime d, int direction)
{
    const auto monthStep = [direction](TDateTime x) {
        return direction > 0 ? addMonths(firstOfMonth(x), 1) : firstOfMonth(x) - 1;
    };
    switch (periodo) {
    case Dia:
        return d + direction;
    case Semana:
        return d + 7 * direction;
    case Mes:
        return monthStep(d);
    case Trimestre:
        return monthStep(monthStep(monthStep(d)));
    case Anyo: {
        const int y = YearOf(d);
        return d + direction * (EncodeDate(y + 1, 1, 1) - EncodeDate(y, 1, 1));
    }
    default:
        return d;
    }
}

QVariant FieldValue(const Row& row, const QString& field)
{
    if (field == QLatin1String("Fecha"))
        return row.fecha;
    if (field == QLatin1String("Ref"))
        return row.ref;
    if (field == QStringLiteral("Acción"))
        return row.accion;
    if (field == QLatin1String("Name"))
        return row.name;
    if (field == QLatin1String("Session"))
        return row.session;
    if (field == QStringLiteral("AcciónStr"))
        return ActionName(row.accion);
    if (field == QLatin1String("Id"))
        return row.id;
    return {};
}

bool Matches(const Row& row, const QList<Term>& terms)
{
    for (const Term& t : terms) {
        const int c = compare(FieldValue(row, t.field), t.value);
        const bool ok = t.op == Op::Ge ? c >= 0 : t.op == Op::Le ? c <= 0 : t.op == Op::Eq ? c == 0 : c != 0;
        if (!ok)
            return false;
    }
    return true;
}

QString Describe(const Term& term, const std::function<QString(const QString&)>& displayName)
{
    const QString value = term.field == QLatin1String("Fecha")
        ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), term.value.toDouble())
        : term.value.toString();
    return displayName(term.field) + u' ' + QString::fromLatin1(OpCodes[int(term.op)]) + QStringLiteral(" \"") + value
        + u'"';
}

void RemoveField(QList<Term>& terms, const QString& field)
{
    terms.removeIf([&field](const Term& t) { return t.field == field; });
}

void SetPeriodTerms(QList<Term>& terms, int periodo, TDateTime d)
{
    RemoveField(terms, QStringLiteral("Fecha"));
    const Bounds b = PeriodBounds(periodo, d);
    if (b.to <= b.from)
        return;
    terms << Term{QStringLiteral("Fecha"), Op::Ge, b.from};
    // The period ends before the first moment after it: the whole last minute is inside.
    terms << Term{QStringLiteral("Fecha"), Op::Le, b.to - 1.0 / 86400000.0};
}

void SetUserTerm(QList<Term>& terms, qint64 userId)
{
    RemoveField(terms, QStringLiteral("Ref"));
    terms << Term{QStringLiteral("Ref"), Op::Eq, userId};
}

QList<int> Totals(const QList<Row>& rows)
{
    QList<int> counts(6, 0);
    for (const Row& r : rows)
        if (r.accion >= 0 && r.accion < 6)
            ++counts[r.accion];
    return counts;
}

void Sort(QList<Row>& rows, const QStringList& fields)
{
    const QStringList order = fields.isEmpty() ? QStringList{QStringLiteral("Fecha")} : fields;
    std::stable_sort(rows.begin(), rows.end(), [&order](const Row& a, const Row& b) {
        for (const QString& f : order) {
            const int c = compare(FieldValue(a, f), FieldValue(b, f));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

bool UserVisible(const QString& userRecord, TDateTime now, int view, const QString& nameFilter)
{
    const bool active = users::IsActiveAt(userRecord, now);
    if ((view == 1 && !active) || (view == 2 && active))
        return false;
    if (nameFilter.isEmpty())
        return true;
    return StripAccents(GetRegStr(userRecord, QStringLiteral("Nombre"))).toUpper().contains(StripAccents(nameFilter).toUpper());
}

QString GroupPrefix(const QString& typed)
{
    QString prefix = typed.trimmed();
    if (prefix.isEmpty())
        throw AppError(QStringLiteral("Name Prefix is required."));
    if (prefix.back().isDigit())
        prefix += u'-';
    return prefix;
}

QString GroupUserName(const QString& prefix, int i, const std::function<bool(const QString&)>& taken)
{
    for (int j = i; j <= i + 1000; ++j) {
        const QString name = prefix + QString::number(j);
        if (!taken(name))
            return name;
    }
    throw AppError(QStringLiteral("E386UDGAU: Internal Error."));
}

QString SaveState(const ViewState& state)
{
    QStringList terms;
    for (const Term& t : state.filtro)
        terms << t.field + u'\t' + QString::fromLatin1(OpCodes[int(t.op)]) + u'\t'
                + QString::fromLatin1(QUrl::toPercentEncoding(t.value.toString()));
    QString reg;
    SetRegStr(reg, QStringLiteral("BtnTipoAccion"), QString::number(state.tipoAccion));
    SetRegStr(reg, QStringLiteral("BtnPeriodo"), QString::number(state.periodo));
    SetRegStr(reg, QStringLiteral("TxtFiltro"), state.txtFiltro);
    SetRegStr(reg, QStringLiteral("BtnUsuariosVer"), QString::number(state.usuariosVer));
    SetRegStr(reg, QStringLiteral("IndexFieldNames"), state.orden.join(u';'));
    SetRegStr(reg, QStringLiteral("FiltroActual"), terms.join(u'\n'));
    return reg;
}

ViewState LoadState(const QString& text)
{
    ViewState s;
    for (const QString& line : GetRegStr(text, QStringLiteral("FiltroActual")).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 3)
            continue;
        const int op = int(std::find_if(std::begin(OpCodes), std::end(OpCodes),
                                        [&](const char* c) { return parts[1] == QLatin1String(c); })
                           - std::begin(OpCodes));
        if (op >= 4)
            continue;
        const QString value = QUrl::fromPercentEncoding(parts[2].toLatin1());
        s.filtro << Term{parts[0], Op(op), typedValue(parts[0], value)};
    }
    const QStringList orden = GetRegStr(text, QStringLiteral("IndexFieldNames")).split(u';', Qt::SkipEmptyParts);
    if (!orden.isEmpty())
        s.orden = orden;
    s.usuariosVer = std::clamp(GetRegInt(text, QStringLiteral("BtnUsuariosVer"), 0), 0, 2);
    s.txtFiltro = GetRegStr(text, QStringLiteral("TxtFiltro"));
    s.periodo = std::clamp(GetRegInt(text, QStringLiteral("BtnPeriodo"), 0), 0, 5);
    s.tipoAccion = std::clamp(GetRegInt(text, QStringLiteral("BtnTipoAccion"), 0), 0, 6);
    return s;
}

} // namespace activity
