#pragma once
// The statistics window's chart: the one-row result of a computation drawn
// as bars, lines or a donut pie with a legend, through the canvas. Every
// length is multiplied by the scale S (1 on screen, 3 for the clipboard
// copy, 2 for the report). On screen the painter also rebuilds the hover
// zones: a hint on every bar or point, the legend entries and, for the pie,
// each slice's polygon as its zone's hover shape.

#include "uikit/FrameZones.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <vector>

class Canvas;

namespace stats {

enum class ChartKind { Barras, Lineas, Pastel };

struct ChartData
{
    QString titulo;             // "Texto Del Título" when empty
    QStringList fields;         // the display names
    std::vector<double> values; // one per field; empty when the table has no record
};

struct ChartStyle
{
    QColor background; // the colour of the image's parent
    QColor title;      // the palette's title colour
    QColor line;       // the palette's chart line colour
    QColor text;       // the legend, scale and category names
    QColor highlight;  // the edge of the slice under the mouse
    QFont font;        // the window's font (its point size is multiplied by S)
};

// The top of the value axis: the largest value rounded to a whole number,
// its first digit plus one followed by zeros (437 -> 500, 95 -> 100,
// 9 -> 10, 0 -> 1).
double AxisMaximum(double largest);
// The category colour of field i, and the lighter one of its bar.
QColor CategoryColour(int i);
QColor BarColour(int i);
// The point at radius r and fraction f of a turn: 0 at 12 o'clock, clockwise.
QPointF PuntoPolar(const QPointF& centre, double r, double f);
// The outline of a ring slice from fraction a to b of a turn (a full ring
// from 0 to 1), inner radius 0.2 R (0.6 R for a slice narrower than 0.005);
// with a gap the outer arc loses 0.005 of a turn at each end, the inner
// arc 0.02.
QPolygonF SlicePolygon(const QPointF& centre, double R, double a, double b, bool gap);

// Draws the chart over the whole canvas. `zones` is given on screen only:
// it is emptied and rebuilt. `mouse` is the last mouse point over the chart
// (the slice holding it gets its edge in the highlight colour).
void PintarEstadistica(Canvas& canvas, const ChartData& data, ChartKind kind, int scale, const ChartStyle& style,
                       tFocos* zones = nullptr, QPointF mouse = QPointF(-1, -1));

} // namespace stats
