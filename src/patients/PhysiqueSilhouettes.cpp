#include "patients/PhysiqueSilhouettes.h"

#include "platform/canvas/Canvas.h"

#include <QPointF>

#include <cmath>
#include <vector>

namespace {

struct Clase
{
    QPoint head;          // the head's first point (its top)
    int outline, inner;   // number of points of the outline and the inner shape
};

// Head top and point counts of the nine classes.
constexpr Clase kClases[9] = {
    {{277, 7}, 64, 58},  {{362, 26}, 70, 49}, {{504, 25}, 67, 63}, {{257, 28}, 68, 58}, {{319, 21}, 80, 49},
    {{416, 16}, 71, 63}, {{190, 19}, 62, 58}, {{292, 22}, 56, 46}, {{410, 34}, 61, 63},
};
constexpr int kHeadPoints = 21;

// The extents of the outline run from the slimmest figure (class 7: x from
// 173 units left of the head's centre to 389 right of it, y 375 to 2726) to
// the broadest (class 3: 494 left, 671 right, y 367 to 2774).
struct Extent
{
    double left, right, top, bottom;
};
Extent ExtentOf(int modelo, double broadness)
{
    Q_UNUSED(modelo);
    return {173 + (494 - 173) * broadness, 389 + (671 - 389) * broadness, 375 - 8 * broadness,
            2726 + 48 * broadness};
}

// The right half of the body from the neck down to the crotch, as fractions
// of the half-width and of the height: shoulder, the arm hanging slightly
// away from the body, waist, hip, leg and foot. `shoulder` and `waist`
// widen with muscle and with fat.
std::vector<QPointF> RightHalf(double shoulder, double waist)
{
    return {{0.12, 0.00}, {0.45, 0.03}, {shoulder, 0.07}, {0.85, 0.25}, {1.00, 0.45}, {0.90, 0.47},
            {0.80, 0.40}, {0.62, 0.22}, {0.55, 0.18}, {waist, 0.35},   {0.58, 0.47}, {0.50, 0.70},
            {0.48, 0.97}, {0.55, 1.00}, {0.15, 1.00}, {0.18, 0.70},    {0.05, 0.50}};
}

// The closed body shape: the right half, then the left half mirrored in
// reverse order.
std::vector<QPointF> Body(double shoulder, double waist)
{
    std::vector<QPointF> right = RightHalf(shoulder, waist);
    std::vector<QPointF> body = right;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        body.push_back(QPointF(-it->x(), it->y()));
    return body;
}

// The closed polygon resampled to n points evenly spaced along its length.
std::vector<QPointF> Resample(const std::vector<QPointF>& closed, int n)
{
    std::vector<double> cumulative{0};
    const std::size_t size = closed.size();
    for (std::size_t i = 0; i < size; ++i) {
        const QPointF d = closed[(i + 1) % size] - closed[i];
        cumulative.push_back(cumulative.back() + std::hypot(d.x(), d.y()));
    }
    const double total = cumulative.back();
    std::vector<QPointF> out;
    std::size_t segment = 0;
    for (int k = 0; k < n; ++k) {
        const double at = total * k / n;
        while (segment + 1 < cumulative.size() - 1 && cumulative[segment + 1] <= at)
            ++segment;
        const double length = cumulative[segment + 1] - cumulative[segment];
        const double t = length > 0 ? (at - cumulative[segment]) / length : 0;
        const QPointF a = closed[segment], b = closed[(segment + 1) % size];
        out.push_back(a + (b - a) * t);
    }
    return out;
}

// The points stretched so that they span exactly the rectangle.
QPolygon Fit(const std::vector<QPointF>& points, double left, double top, double right, double bottom)
{
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    QPolygon out;
    for (const QPointF& p : points)
        out << QPoint(int(std::lround(left + (p.x() - minX) / (maxX - minX) * (right - left))),
                      int(std::lround(top + (p.y() - minY) / (maxY - minY) * (bottom - top))));
    return out;
}

} // namespace

std::array<QPolygon, 3> SiluetaComplexion(int modelo)
{
    if (modelo < 1 || modelo > 9)
        return {};
    const Clase& c = kClases[modelo - 1];
    const int row = (modelo - 1) / 3;    // 0 high fat .. 2 low fat
    const int column = (modelo - 1) % 3; // 0 low muscle .. 2 high muscle
    const double broadness = ((2 - row) + column) / 4.0;
    const Extent e = ExtentOf(modelo, broadness);

    std::array<QPolygon, 3> parts;
    // The head: an ellipse from its top point clockwise.
    const double cx = c.head.x();
    const double rx = 125 + 25 * broadness, ry = 145;
    for (int k = 0; k < kHeadPoints; ++k) {
        const double a = 2 * M_PI * k / kHeadPoints - M_PI / 2;
        parts[0] << QPoint(int(std::lround(cx + rx * std::cos(a))), int(std::lround(c.head.y() + ry + ry * std::sin(a))));
    }
    const std::vector<QPointF> body = Body(0.55 + 0.05 * column, 0.40 + 0.06 * (2 - row));
    parts[1] = Fit(Resample(body, c.outline), cx - e.left, e.top, cx + e.right, e.bottom);
    // The inner shape: the same body drawn narrower inside the outline.
    const double inset = 0.12 * (e.left + e.right) / 2;
    parts[2] = Fit(Resample(body, c.inner), cx - e.left + inset, e.top + 60, cx + e.right - inset, e.bottom - 40);
    return parts;
}

void PintaHombrecilloEstadoFisiologico(Canvas& bm, int modelo, int x, int y, double escala, TColor c1, TColor c2)
{
    const std::array<QPolygon, 3> parts = SiluetaComplexion(modelo);
    if (parts[0].isEmpty())
        return;
    const double scale = escala * 0.027;
    const QPoint origin = parts[0].first();
    const QColor colours[3] = {ColorToQColor(c1), ColorToQColor(c2), ColorToQColor(c1)};
    // Points are placed to 1/65536 of a pixel (16.16 fixed point), edges
    // antialiased, each polygon filled by the non-zero rule.
    const auto fixed = [](double v) { return std::round(v * 65536.0) / 65536.0; };
    CanvasStateSaver state(bm);
    bm.setAntialiasing(true);
    for (int i = 0; i < 3; ++i) {
        QPolygonF mapped;
        for (const QPoint& p : parts[i])
            mapped << QPointF(fixed(x + scale * (p.x() - origin.x())), fixed(y + scale * (p.y() - origin.y())));
        for (int dx : {-1, 0, 1})
            bm.fillPolygon(mapped.translated(dx, 0), QBrush(colours[i]), Qt::WindingFill);
    }
}
