#pragma once
// The physiological-state chart ("Clase=Estado"): a 3 x 3 grid of fat
// levels (rows, at the patient's own cut-offs) by muscle-index levels
// (columns), each cell naming a state; label cards, the patient's state in
// words and a ring marker where the patient's fat and muscle index fall.
// "Clase=EstadoOS" paints nothing.

#include "core/ColourGeometry.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class Canvas;
class ChartContext;

// The layout of the grid.
struct EstadoGeometria
{
    double Wd = 0, T = 0, Hd = 0; // usable width, top margin, height under it
    double G = 0;                 // label column
    double hdr = 0;               // band under the grid
    double m = 0;                 // margin
    double cw = 0, ch = 0, gh = 0;
};
// `alternativo`: the alternative layout mode; `picture57`: rendering into
// the patient report's picture of this chart.
EstadoGeometria CalcularGeometriaEstado(int width, int height, int top, bool alternativo, bool picture57);

// The fat cut-offs (whole percent) and their rows on the grid.
struct EstadoCortes
{
    int FRBajo = 0, FRSaludable = 0, FRAlto = 0;
    int YA = 0, YS = 0, YB = 0;
};
EstadoCortes CalcularCortesEstado(const EstadoGeometria& g, int frBajo, int frSaludable, int frAlto);

// The state names with "<13>" line marks, row 0 high fat, column 0 low
// muscle index.
const std::array<std::array<const char*, 3>, 3>& NombresEstadoFisiologico();

// The name translated: "<13>" becomes "<13><10>" for the dictionary and the
// "<10>" marks are dropped from the translation.
QString TraducirTextoEstado(ChartContext& context, const QString& texto);

// A cell of the grid.
struct EstadoCelda
{
    int row = 0, column = 0;
    QRectF rect;
    TColor colour = 0;
    QString lines; // "|"-separated card lines
    QString hint;
};
// The nine cells of the standard chart (alternativo false) or the plain
// grid of the alternative layout.
QList<EstadoCelda> CeldasEstado(ChartContext& context, const EstadoGeometria& g, const EstadoCortes& c,
                                bool alternativo);

// The marker's centre for a muscle index and a fat percentage. The columns
// are equal thirds of 0 to 24 while the muscle-index levels change at 8.6
// and 16.6: the index is placed piecewise (0-8.6, 8.6-16.6, 16.6-24 onto the
// three columns) so that the marker stands in the column of its level. The
// fat percentage is kept within 0 and FRAlto + 10.
QPointF CentroMarcadorEstado(const EstadoGeometria& g, int frAlto, double indiceMuscular, double grasa);

// The marker: two circles (a ring with the even-odd rule) and two arms.
QList<QPolygonF> MarcadorEstado(ChartContext& context, const EstadoGeometria& g, const QPointF& centre, double d);

// The patient's muscle index (mapped for analysers that give a score) and
// fat percentage from the record; 0 when absent.
double IndiceMuscularEstado(const QString& reg);
double GrasaEstado(const QString& reg);

struct EstadoOpciones
{
    // The page's alternative layout. The page has no switch for it yet, so
    // the file page always paints the standard chart.
    bool modoTarvex = false;
};

// Paints the chart; nothing without a patient.
void PintarGraficoEstado(ChartContext& context, Canvas& canvas, const EstadoOpciones& opciones = {});
// Paints nothing.
void PintarGraficoEstadoOS(ChartContext& context, Canvas& canvas);
