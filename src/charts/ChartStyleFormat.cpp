/*
 * Converts an evolution chart's style to and from tagged text and applies the editing rules of the
 * customiser. The vocabulary lists give meaning to the indices a style stores, and
 * ControlsForChartType depends on the positions of the chart types. Fields are identified by
 * `orden`, not by their place in the vector: deleting may leave gaps, moving changes numbers only,
 * and WriteChartStyle sorts and renumbers them from 1. ReadChartStyle relies on that unbroken
 * numbering, because it stops at the first missing field.
 */
#include "charts/ChartStyleFormat.h"

#include "core/RecordText.h"

#include <algorithm>

const QStringList& TiposDeGrafico()
{
    // The order is part of the stored format: inserting or moving an entry would change what saved
    // styles mean and which controls ControlsForChartType gives them. The same holds for the two
    // scale lists below.
    static const QStringList list{
        QStringLiteral("Lineas"),           QStringLiteral("Barras"),
        QStringLiteral("Barras (Diferencias)"), QStringLiteral("Lineas (Diferencias)"),
        QStringLiteral("Lineas Individuales"),  QStringLiteral("Barras Individuales"),
        QStringLiteral("Barras Estrechas"),     QStringLiteral("Lineas Visitas")};
    return list;
}

const QStringList& EscalasDeTiempo()
{
    static const QStringList list{
        QStringLiteral("Automática"),        QStringLiteral("Ultimo mes"),
        QStringLiteral("Ultimos 3 meses"),   QStringLiteral("Ultimos 6 meses"),
        QStringLiteral("Ultimos 12 meses"),  QStringLiteral("Ultimas 3 muestras"),
        QStringLiteral("Ultimas 6 muestras"), QStringLiteral("Ultimas 12 muestras")};
    return list;
}

const QStringList& EscalasDeValores()
{
    static const QStringList list{QStringLiteral("Automática"), QStringLiteral("De Cero a Máximo"),
                                  QStringLiteral("0-120"), QStringLiteral("0-180")};
    return list;
}

QString WriteChartStyle(const ChartStyle& style)
{
    QString text;
    SetRegStr(text, QStringLiteral("CbxTipoDeGrafico"), QString::number(style.tipo));
    SetRegStr(text, QStringLiteral("TxtTitulo"), style.titulo);
    SetRegStr(text, QStringLiteral("CbxEscalaHorizontal"), QString::number(style.escalaHorizontal));
    SetRegStr(text, QStringLiteral("CbxEscalaVertical"), QString::number(style.escalaVertical));
    SetRegBool(text, QStringLiteral("CbxFondoDeReferencia"), style.fondoDeReferencia);
    std::vector<const ChartStyleField*> fields;
    // Sorts pointers, so the constant style keeps its own order and no field is copied. They stay
    // valid because `campos` does not change meanwhile.
    for (const ChartStyleField& f : style.campos)
        fields.push_back(&f);
    // Stable, so fields that share an `orden` keep their order in the vector.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const ChartStyleField* a, const ChartStyleField* b) { return a->orden < b->orden; });
    int n = 0;
    for (const ChartStyleField* f : fields) {
        // The written number is the rank, not `orden`: fields numbered 2, 5 and 9 become 1, 2 and
        // 3. Writing `orden` itself would leave a gap at which reading stops.
        const QString k = QString::number(++n);
        SetRegStr(text, QStringLiteral("Campo_") + k, f->campo);
        SetRegStr(text, QStringLiteral("Texto_") + k, f->texto);
        SetRegStr(text, QStringLiteral("Unidad_") + k, f->unidad);
        SetRegStr(text, QStringLiteral("Color_") + k, QString::number(f->color));
    }
    return text;
}

ChartStyle ReadChartStyle(const QString& text, const QString& nombre)
{
    ChartStyle s;
    s.tipo = GetRegInt(text, QStringLiteral("CbxTipoDeGrafico"), 0);
    s.titulo = GetRegStr(text, QStringLiteral("TxtTitulo"), nombre);
    s.escalaHorizontal = GetRegInt(text, QStringLiteral("CbxEscalaHorizontal"), 0);
    s.escalaVertical = GetRegInt(text, QStringLiteral("CbxEscalaVertical"), 0);
    s.fondoDeReferencia = GetRegBool(text, QStringLiteral("CbxFondoDeReferencia"), false);
    for (int n = 1;; ++n) {
        const QString k = QString::number(n);
        const QString campo = GetRegStr(text, QStringLiteral("Campo_") + k);
        if (campo.isEmpty())
            break;
        ChartStyleField f;
        f.campo = campo;
        f.texto = GetRegStr(text, QStringLiteral("Texto_") + k);
        f.unidad = GetRegStr(text, QStringLiteral("Unidad_") + k);
        f.color = GetRegInt(text, QStringLiteral("Color_") + k, 0);
        // Numbers the fields afresh, so a style just read has the consecutive numbers that moving
        // by one expects.
        f.orden = n;
        s.campos.push_back(f);
    }
    return s;
}

ChartTypeControls ControlsForChartType(int tipo)
{
    // The cases are positions in TiposDeGrafico: 0, 4 and 7 are the plain line types, 1, 5 and 6
    // the bar types, 3 the line differences and 2 the bar differences. The braces hold the
    // horizontal scale, the vertical scale and the reference background, in that order.
    switch (tipo) {
    case 0:
    case 4:
    case 7:
        return {true, true, true};
    case 1:
    case 5:
    case 6:
        return {false, true, true};
    case 3:
        return {true, false, false};
    default: // 2 and any type outside the list
        return {false, false, false};
    }
}

void ApplyChartType(ChartStyle& style)
{
    // Index 0 is "Automática" in both scale lists, so a scale that is not allowed falls back to
    // automatic. The reference background flag is left as it is.
    const ChartTypeControls c = ControlsForChartType(style.tipo);
    if (!c.escalaHorizontal)
        style.escalaHorizontal = 0;
    if (!c.escalaVertical)
        style.escalaVertical = 0;
}

namespace {

// The pointer leads into `campos` and holds only until the vector changes size; null means that no
// field has the number.
ChartStyleField* FieldOf(ChartStyle& style, int orden)
{
    for (ChartStyleField& f : style.campos)
        if (f.orden == orden)
            return &f;
    return nullptr;
}

} // namespace

bool DeleteStyleField(ChartStyle& style, int orden)
{
    const auto it = std::find_if(style.campos.begin(), style.campos.end(),
                                 [orden](const ChartStyleField& f) { return f.orden == orden; });
    if (it == style.campos.end())
        return false;
    style.campos.erase(it);
    return true;
}

bool MoveStyleField(ChartStyle& style, int orden, bool up)
{
    ChartStyleField* current = FieldOf(style, orden);
    if (!current || style.campos.empty())
        return false;
    // The ends are found from the numbers in use, since after deletions the first field need not
    // be 1 nor the last equal to the count.
    int first = orden, last = orden;
    for (const ChartStyleField& f : style.campos) {
        first = std::min(first, f.orden);
        last = std::max(last, f.orden);
    }
    if ((up && orden == first) || (!up && orden == last))
        return false;
    const int target = up ? orden - 1 : orden + 1;
    // The exchange goes through 999 so that two fields never share a number.
    current->orden = 999;
    // With numbers 1 and 3, moving 3 up finds no field at 2 and just takes that number, so the
    // visible order stays the same; a second move then exchanges it with 1.
    if (ChartStyleField* other = FieldOf(style, target))
        other->orden = orden;
    current->orden = target;
    return true;
}
