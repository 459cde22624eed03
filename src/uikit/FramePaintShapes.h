#pragma once
// Small colour and shape helpers of the drawing frame's painted widgets:
// colour blends and forms, points on a circle, chamfered and rounded outlines.

#include "core/NumberText.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace frame_paint {

inline int roundInt(double v)
{
    return int(RoundHalfEvenInt(v));
}

// (first x (100 - p) + second x p) div 100 per channel, p limited to 0..100.
inline QColor mixColour(const QColor& first, const QColor& second, int p)
{
    p = std::clamp(p, 0, 100);
    if (p == 0)
        return first;
    if (p == 100)
        return second;
    const auto mix = [p](int a, int b) { return (a * (100 - p) + b * p) / 100; };
    return QColor(mix(first.red(), second.red()), mix(first.green(), second.green()), mix(first.blue(), second.blue()));
}

inline QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// A colour in the blue-green-red order of $00BBGGRR.
inline QColor bgr(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// A colour with alpha, $AARRGGBB.
inline QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

inline bool isNone(const QColor& c)
{
    return !c.isValid() || c.alpha() == 0;
}

// Point at a fraction of a turn (0 at twelve o'clock, clockwise).
inline QPointF pointOnCircle(const QPointF& centre, double radius, double t)
{
    const double a = 2 * M_PI * t - M_PI / 2;
    return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

// A rectangle with 4-pixel chamfered corners.
inline QPolygonF chamfered(double l, double t, double r, double b)
{
    return QPolygonF({{l + 4, t}, {r - 4, t}, {r - 1.3, t + 1.3}, {r, t + 4}, {r, b - 4}, {r - 1.3, b - 1.3},
                      {r - 4, b}, {l + 4, b}, {l + 1.3, b - 1.3}, {l, b - 4}, {l, t + 4}, {l + 1.3, t + 1.3}});
}

// Corners of radius r built from quarter arcs in steps of 1/36 of a turn.
inline QPolygonF roundedOutline(double l, double t, double rt, double b, double r)
{
    QPolygonF poly;
    const auto arc = [&](QPointF centre, double from, double to) {
        for (double f = from; f < to - 1e-9; f += 1.0 / 36)
            poly << pointOnCircle(centre, r, f);
        poly << pointOnCircle(centre, r, to);
    };
    arc({l + r, t + r}, -0.25, 0);
    arc({rt - r, t + r}, 0, 0.25);
    arc({rt - r, b - r}, 0.25, 0.5);
    arc({l + r, b - r}, 0.5, 0.75);
    return poly;
}

} // namespace frame_paint
