#include "patients/ControlValuesGrid.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ControlValuesGrid {

namespace {

// A number as typed or shown in a cell: every "." is a thousands point (a
// typed "." became the decimal comma).
bool ReadNumber(const QString& text, double& value)
{
    return TryTextToFloat(QString(text.trimmed()).remove(u'.'), value, u',');
}

// A whole number as typed or shown: digits with an optional sign, "." only
// as the thousands point between groups of three ("1.650"). A decimal comma,
// or a point anywhere else ("4.5"), makes it no whole number.
bool ReadWholeNumber(const QString& text, double& value)
{
    static const QRegularExpression whole(QStringLiteral("^[-+]?(\\d+|\\d{1,3}(\\.\\d{3})+)$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return false;
    bool ok = false;
    const qlonglong n = QString(t).remove(u'.').toLongLong(&ok);
    value = double(n);
    return ok;
}

} // namespace

QString DateText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yy hh:nn"), value);
}

QList<Row> Rows(const QString& reg, const QList<Definition>& definitions,
                const std::function<QString(const QString&)>& tra)
{
    const auto t = [&tra](const QString& s) { return tra ? tra(s) : s; };
    QList<Row> rows;
    rows.append({t(QStringLiteral("Fecha")), QStringLiteral("Fecha"), TipoFechaHora,
                 DateText(GetRegDate(reg, QStringLiteral("Fecha"))), QStringLiteral("dd/mm/aa hh:mm")});
    for (const Definition& d : definitions) {
        const QString nombre = GetRegStr(d.second, QStringLiteral("Nombre"));
        QString formato = GetRegStr(d.second, QStringLiteral("Formato"));
        if (formato.isEmpty())
            formato = QStringLiteral("#,##0.##");
        QString stored = GetRegStr(reg, d.first);
        if (stored.isEmpty() && !nombre.isEmpty())
            stored = GetRegStr(reg, nombre);
        // Stored numbers are written with either decimal mark.
        const double v = StrToFloatAny(stored, std::numeric_limits<double>::quiet_NaN());
        const QString shown = stored.isEmpty() ? QString() : std::isnan(v) ? stored : FormatFloat(formato, v);
        rows.append({nombre, d.first, TipoDecimal, shown, GetRegStr(d.second, QStringLiteral("Unidad"))});
    }
    return rows;
}

QString TypedError(const QString& type, const QString& text, bool bioimpedancia)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (type == TipoFechaHora) {
        TDateTime v = 0;
        if (TryTextToDateTime(t, v) && v > 0)
            return {};
        return bioimpedancia ? QStringLiteral("No parece ser una FECHA valida\nEl formato de fecha debe ser \"d/m/aaaa hh:mm\"")
                             : QStringLiteral("No parece ser una FECHA/HORA valida");
    }
    double v = 0;
    if (type == TipoEntero)
        return ReadWholeNumber(t, v) ? QString() : QStringLiteral("No parece ser un \"NUMERO ENTERO\" valido");
    return ReadNumber(t, v) ? QString() : QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido");
}

void WriteCell(QString& reg, const Row& row, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        DelRegKey(reg, row.key);
        return;
    }
    if (row.type == TipoFechaHora) {
        TDateTime v = 0;
        if (TryTextToDateTime(t, v))
            SetRegDate(reg, row.key, v);
        return;
    }
    double v = 0;
    if (row.type == TipoEntero ? ReadWholeNumber(t, v) : ReadNumber(t, v))
        SetRegStr(reg, row.key, FloatToGeneralText(v));
}

QChar MapKey(const QString& type, QChar typed, bool& beep)
{
    beep = false;
    if (type == TipoFechaHora && QStringLiteral("/*-+.").contains(typed))
        return u'/';
    if (type == TipoDecimal && typed == u'.')
        return Regional::DecimalSeparator;
    // A whole-number cell keeps a typed "," or "." as it stands: Enter then
    // refuses the text with its reason rather than reading "4,5" as 45.
    return typed;
}

QList<bool> FieldsMenuEnables(int row, int rowCount)
{
    const bool field = row >= 2;
    return {true, true, field, field, true, row >= 3, field && row <= rowCount - 2};
}

QList<QPair<QString, QString>> Renumber(const QList<Definition>& definitionsInOrder)
{
    QList<QPair<QString, QString>> changed;
    for (qsizetype i = 0; i < definitionsInOrder.size(); ++i) {
        const QString orden = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        if (GetRegStr(definitionsInOrder[i].second, QStringLiteral("Orden")) != orden)
            changed.append({definitionsInOrder[i].first, orden});
    }
    return changed;
}

} // namespace ControlValuesGrid
