#pragma once
// The style of an evolution chart as the chart customiser keeps it: the
// chart type, the two scales, the title, the reference background and the
// fields plotted (record item, legend text, unit, colour), written to and
// read from a tagged style text ("|Campo_1:Peso|Color_1:0|..."). Also the
// rules of the customiser's controls: which scales a chart type allows and
// the reordering of the field list by order numbers.

#include "core/ColourGeometry.h"

#include <QString>
#include <QStringList>

#include <vector>

// The vocabulary lists: their position is the index a style stores.
const QStringList& TiposDeGrafico();
const QStringList& EscalasDeTiempo();
const QStringList& EscalasDeValores();

struct ChartStyleField
{
    QString campo;
    QString texto;
    QString unidad;
    TColor color = 0;
    int orden = 0; // 1-based place in the list
};

struct ChartStyle
{
    int tipo = 0;
    QString titulo;
    int escalaHorizontal = 0;
    int escalaVertical = 0;
    bool fondoDeReferencia = false;
    std::vector<ChartStyleField> campos; // any order; written by `orden`
};

// The style text: the items set one after another, each new one in front,
// so the text lists them in reverse ("Color_n" of the last field first).
QString WriteChartStyle(const ChartStyle& style);
// The style of a text; the title defaults to the style's name. Fields are
// read for n = 1, 2, ... up to the first missing or empty "Campo_n".
// Indices outside the vocabulary lists are kept as they are.
ChartStyle ReadChartStyle(const QString& text, const QString& nombre);

// What a chart type allows: the two scales and the reference background.
struct ChartTypeControls
{
    bool escalaHorizontal = true;
    bool escalaVertical = true;
    bool fondoDeReferencia = true;
};
ChartTypeControls ControlsForChartType(int tipo);
// Applies the chart type's rules: a scale it does not allow goes back to 0.
void ApplyChartType(ChartStyle& style);

// The field list's editing, by order numbers. Deleting keeps the others'
// numbers; moving up (down) exchanges the number with the field one less
// (one more) through 999, or takes that number when no field has it. False
// when the field is missing or already first (last).
bool DeleteStyleField(ChartStyle& style, int orden);
bool MoveStyleField(ChartStyle& style, int orden, bool up);
