#pragma once
// Small helpers shared by the body-composition painters: rounding to the
// nearest pixel (halves to even), font sizes, colours with an alpha and the
// point on a circle at a fraction of a turn.

#include "core/ColourGeometry.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"

#include <QColor>
#include <QFont>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace chartdraw {

inline int Round(double v) { return int(RoundHalfEvenInt(v)); }

inline void SetPointSize(Canvas& canvas, int size)
{
    QFont font = canvas.font();
    font.setPointSize(std::max(1, size));
    canvas.setFont(font);
}

inline void SetBold(Canvas& canvas, bool bold)
{
    QFont font = canvas.font();
    font.setBold(bold);
    canvas.setFont(font);
}

// A platform colour ($BBGGRR) with the alpha given.
inline QColor Alpha(TColor colour, int alpha)
{
    QColor c = ColorToQColor(colour);
    c.setAlpha(alpha);
    return c;
}

// The point at fraction t of a turn on the circle of that centre and radius:
// 0 at twelve o'clock, growing clockwise on the screen.
inline QPointF PuntoEnCirculo(const QPointF& centre, double t, double radius)
{
    constexpr double kPi = 3.14159265358979323846;
    const double a = 2 * kPi * t - kPi / 2;
    return QPointF(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
}

// Dark blue of the patient's points.
inline QColor DarkBlue(int alpha) { return QColor(0, 0, 127, alpha); }

} // namespace chartdraw
