#pragma once
// Drawing operations shared by the chart painters of the file page: an
// elliptical arc appended to a polygon, the horizontal zone bar (rounded
// ends, label, hot zone) and one zone of the thermometer tube. Colours are
// platform colours ($BBGGRR); sizes written s(n) go through the context's
// pixel scaling.

#include "core/ColourGeometry.h"

#include <QColor>
#include <QPolygonF>
#include <QString>

#include <vector>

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

// One text line of a card as the card places it.
struct TarjetaLinea
{
    int index = 0;      // 1 to 7: the item of the card's lines
    QString text;       // the item, or "..." where it would cross the bottom
    QPointF pos;        // top-left corner of the text
    int pointSize = 0;
    QColor colour;
    bool overflow = false;
};

// The lines of a card (`PintarTarjeta`) placed without drawing them: up to
// seven "|"-separated items; "%AE%" in front selects the three-column layout
// (title centred, items 2 to 4 on the first quarter and 5 to 7 beside them on
// the third). Empty items take no room. In the normal layout an item that
// would reach the bottom is replaced by "..." near the bottom-right corner.
// Text is measured with the canvas's metrics; the canvas font is left as it
// was.
std::vector<TarjetaLinea> TarjetaLayout(ChartContext& context, Canvas& canvas, double x1, double y1, double x2,
                                        double y2, double radio, TColor colour, const QString& lineas, bool grande);

// The outline of a card: corners of radius 2 x radio, the bottom square with
// fondoRecto.
QPolygonF TarjetaOutline(double x1, double y1, double x2, double y2, double radio, bool fondoRecto);

// A rounded card filled with the colour blended towards the page colour
// (60 % with vivid colours, else 80 %), edged in white, with its lines; a
// hint adds a hot zone over the rectangle.
void PintarTarjeta(ChartContext& context, Canvas& canvas, double x1, double y1, double x2, double y2, double radio,
                   TColor colour, const QString& lineas, const QString& hint, bool grande, bool fondoRecto);

// The ten points (and the first pair repeated) of the small pentagon marker
// with cut corners, its first corner at twelve o'clock.
QPolygonF MarcaPentagonoPoints(double x, double y, double radio);
// The marker filled and edged; a colour with alpha 0 and no colour (0) draws
// nothing of that part.
void PintarMarcaPentagono(Canvas& canvas, TColor32 colorRelleno, double x, double y, double radio,
                          TColor32 colorBorde);

// The polygon of a pie sector: the centre first unless the sector starts at
// 0 or ends at 1 (a whole disc or a chord), then the arc in steps of
// 1/max(radio, 32) of a turn, the last point at exactly angFin.
QPolygonF Pie32Polygon(const QPointF& centro, double radio, double angIni, double angFin);
// The sector filled in the colour (alpha 132 with vivid colours, else 32)
// and edged with alpha 128; with a shadow first, flattened towards the
// bitmap's bottom edge in black with alpha 16.
void MyPie32(ChartContext& context, Canvas& canvas, const QPointF& centro, double radio, double angIni,
             double angFin, TColor colour, bool withShadow);
