#pragma once
// Drawing operations shared by the chart painters of the file page: an
// elliptical arc appended to a polygon, the horizontal zone bar (rounded
// ends, label, hot zone) and one zone of the thermometer tube. Colours are
// platform colours ($BBGGRR); sizes written s(n) go through the context's
// pixel scaling.

#include "core/ColourGeometry.h"

#include <QPolygonF>
#include <QString>

class Canvas;
class ChartContext;

// The point of the unit circle at a fraction t of a turn: 0 at twelve
// o'clock, growing clockwise on the screen.
QPointF PuntoEnCirculoUnidad(double t);

// Appends the arc of the ellipse inscribed in (x1, y1, x2, y2) from angIni
// to angFin (fractions of a turn) in steps of 1/36 of a turn, the last
// point at exactly angFin. Nothing when angIni is at or past angFin.
void AgregarArcoElipse(QPolygonF& polygon, double x1, double y1, double x2, double y2, double angIni, double angFin);

// A horizontal bar with rounded ends (radius 0: a straight end), filled with
// the colour (solido) or with it blended towards the page colour (60 % with
// vivid colours, else 80 %). A label is written inside in a darker shade of
// the colour: at size s(12) from the left when the bar ends before the
// bitmap's right edge (only when it fits), else at s(14) centred (the value
// box). A hint adds a hot zone over the rectangle.
void PintarBarraZona(ChartContext& context, Canvas& canvas, double x1, double y1, double x2, double y2,
                     TColor colour, const QString& texto, const QString& hint, int radioIzq, int radioDer,
                     bool solido);

// One zone of the classic thermometer tube: a band filled row by row in a
// light tint of the colour, whose left end bulges by `radio` (the next
// zone's end fits into it), an open white outline along its bottom, left
// end and top, and with `ultimo` the right end closed too. The label's
// "<13>" codes break lines; each line is shortened with "..." to the band
// and the block is centred in it.
void PintarSegmentoTermometro(ChartContext& context, Canvas& canvas, TColor colour, double x1, double y1, double x2,
                              double y2, double radio, const QString& texto, bool ultimo = false);
