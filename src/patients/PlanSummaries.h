#pragma once
// The objectives plan panel of the record editor apart from its widgets: the
// three summaries painted on the text frames (current state, objective,
// plan) with the click zones of their editable values, and the drag of the
// target charts' markers. Everything is read from the plan row at paint time.

#include "patients/FrameBioText.h"
#include "patients/ObjectivesPlan.h"

#include <QColor>
#include <QFont>
#include <QRect>

// How the summaries are drawn.
struct PlanSummaryLook
{
    QFont font;                // the editor's font; sizes 12 and 10 are set here
    QColor fondo;              // the frames' colour (clSkyBlue)
    QColor editable;           // `clTextoEditable`
    TranslateWithDefault tra;  // null: texts as they are
};

// `clTextoEditable`: pure red blended 25 % towards black.
QColor ColorTextoEditable();
// The frames' colour, clSkyBlue.
QColor ColorMarcoPlan();

// `TextoDeCampo`: the value in its display format, or `porDefecto` when 0.
QString TextoDeCampo(double value, const QString& formato, const QString& porDefecto);

// The painters. Each clears the frame's zones, fills the frame's canvas with
// the look's colour and draws its summary, registering the zones the frame's
// clicks report: 1, 2, 4-8 (current state), 3, 4, 7, 8, 9 (objective),
// 11, 12 (plan). Nothing is drawn without a canvas.
void PintarActual(FrameBioText& frame, const PlanDeObjetivos& row, const PlanSummaryLook& look);
void PintarObjetivo(FrameBioText& frame, const PlanDeObjetivos& row, const PlanSummaryLook& look);
void PintarPlan(FrameBioText& frame, const PlanDeObjetivos& row, const PlanSummaryLook& look);

// ---- Dragging the markers of the two target charts ----

enum class PlanChart { Peso = 0, Grasa = 1 };

// The four marker rectangles the thermometers give (`Pdo_Zona`: 0 current
// weight, 1 current fat, 2 desired weight, 3 target fat) and the units per
// pixel of each chart (`Pdo_UnidadesPorPixel`: kilograms, fat points).
struct PlanChartMarks
{
    QRect zona[4];
    double unidadesPorPixel[2] = {0, 0};
};

// The marker a press at height y takes (`LastZonaEnPdo`): on the weight
// chart 1 (current) or 3 (desired; it wins when both hold y), on the fat
// chart 2 (current) or 4 (target); 0 for none. Only the vertical extent of
// the markers counts.
int MarcadorEnY(PlanChart chart, int y, const PlanChartMarks& marks);
// Whether y lies on either marker row of the chart (the split cursor).
bool SobreMarcadores(PlanChart chart, int y, const PlanChartMarks& marks);
// A move drags only with exactly the left button held and no Shift, Ctrl or Alt.
bool MovimientoArrastra(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// Moves the dragged value by dx pixels: a weight (1 `PesoInicial`,
// 3 `PesoDeseado`) kept within 30 to 180 kg, a fat percentage (2 `PorFat`,
// 4 `PorFatObj`) within 5 to 60, rounded to 2 decimals. Nothing for 0.
void ArrastraMarcador(PlanDeObjetivos& row, int marcador, int dx, const PlanChartMarks& marks);
