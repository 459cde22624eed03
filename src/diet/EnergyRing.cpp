#include "diet/EnergyRing.h"

#include "core/ColourGeometry.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"
#include "uikit/FrameZones.h"
#include "uikit/UnitGlobal_GR32.h"

#include <algorithm>
#include <cmath>

namespace EnergyRing {

namespace {

const QColor Green(0, 128, 0);
const QColor Orange(255, 128, 0);
const QColor Red(255, 0, 0);
constexpr double Start = -0.2;

void segment(Canvas& canvas, const QPointF& c, const QColor& colour, double R, double a1, double a2, double label,
             double value, const QString& name, double labelRadius, double fontSize, tFocos* focos, bool skipZero)
{
    const QPolygonF polygon = PoligonoSectorCircular(canvas, c, QColorToColor(colour), R, a1, a2, R / 2);
    const QString text = FormatFloat(QStringLiteral("0%"), label);
    if (value <= 5 || (skipZero && text == QStringLiteral("0%")))
        return;
    CanvasStateSaver saver(canvas);
    QFont f = canvas.font();
    f.setPointSizeF(std::clamp(std::round(fontSize), 6.0, 99.0));
    canvas.setFont(f);
    QPointF p;
    PuntoSobreCirculo(c, p, labelRadius, (a1 + a2) / 2);
    const QSizeF size(canvas.textWidth(text), canvas.textHeight());
    const QRectF rect(p.x() - size.width() / 2, p.y() - size.height() / 2, size.width(), size.height());
    canvas.drawText(rect.topLeft(), text, MixColor(colour, 30, Qt::black));
    if (focos) {
        focos->Append(rect.toRect(), -1, text + QStringLiteral("\r\n") + name);
        focos->Zonas.last().PolHint = polygon;
    }
}

} // namespace

Values FromRows(const tArrayCCa& cca)
{
    Values v;
    auto find = [&](int id, double& real) {
        for (const tCcaRegQ11& r : cca)
            if (r.Nut.Id == id && r.EsRangoNutriente()) {
                real = r.Real;
                v.names[id] = r.Nut.Nombre;
                return true;
            }
        return false;
    };
    const bool p = find(2, v.P), g = find(3, v.G), l = find(4, v.L);
    v.macros = p && g && l;
    const bool f7 = find(7, v.F7), f8 = find(8, v.F8), f9 = find(9, v.F9);
    v.fats = f7 && f8 && f9;
    if (!v.fats)
        v.F7 = v.F8 = v.F9 = 0;
    return v;
}

void PintaPGL(Canvas& canvas, const QRectF& box, const Values& v, bool hideDetails, tFocos* focos, const QColor& centre)
{
    const QPointF c = box.center();
    const double R = box.width() / 2;
    const bool details = !hideDetails && (v.F7 != 0 || v.F8 != 0 || v.F9 != 0);
    if (!v.macros || (v.P == 0 && v.G == 0 && v.L == 0)) {
        PoligonoSectorCircular(canvas, c, QColorToColor(QColor(128, 128, 128)), R, 0, 1, R / 2);
        return;
    }
    const double font = R * (details ? 0.15 : 0.22);
    const double at = details ? 0.8 * R : 0.65 * R;
    const double pEnd = v.P / 100 + Start;
    const double gEnd = (v.P + v.G) / 100 + Start;
    segment(canvas, c, Green, R, Start, pEnd, v.P, v.P, v.names[2], at, font, focos, false);
    segment(canvas, c, Orange, R, pEnd, gEnd, v.G, v.G, v.names[3], at, font, focos, false);
    segment(canvas, c, Red, R, gEnd, 1 + Start, v.L, v.L, v.names[4], at, font, focos, false);
    if (!details)
        return;
    if (v.L > 0 && v.fats) {
        const double inner = 0.6 * R;
        const double s9 = v.F9 * v.L / 100, s8 = v.F8 * v.L / 100;
        double a = gEnd;
        segment(canvas, c, Red, inner, a, a + s9 / 100, s9, 100, v.names[9], 0.5 * R, R * 0.05, focos, true);
        a += s9 / 100;
        segment(canvas, c, Orange, inner, a, a + s8 / 100, s8, 100, v.names[8], 0.5 * R, R * 0.05, focos, true);
        a += s8 / 100;
        segment(canvas, c, Green, inner, a, 1 + Start, v.F7 * v.L / 100, 100, v.names[7], 0.5 * R, R * 0.05, focos,
                true);
    }
    canvas.fillEllipse(QRectF(c.x() - 0.2 * R, c.y() - 0.2 * R, 0.4 * R, 0.4 * R), centre);
}

double HitRate(double error)
{
    return std::clamp(100 - std::abs(error), 0.0, 100.0);
}

QColor Error2Color(double h)
{
    if (h < 25)
        return Qt::black;
    if (h < 50)
        return MixColor(Qt::black, int((h - 25) * 4), Red);
    if (h < 75)
        return MixColor(Red, int((h - 50) * 4), Orange);
    return MixColor(Orange, int(std::min(100.0, (h - 75) * 4)), Green);
}

QString HitRateText(double h)
{
    return FormatFloat(h <= 99.95 ? QStringLiteral("0.0%") : QStringLiteral("0%"), h);
}

void PintaTotal(Canvas& canvas, const QRectF& box, double h, tFocos* focos)
{
    const double a = box.height() - 40;
    auto pixel = [&](double v) { return std::clamp(std::round(v / 100 * a), 0.0, a); };
    const QColor mark(0, 0, 0, 132);
    for (int v : {0, 25, 50, 75, 100}) {
        const double y = box.bottom() - pixel(v) - 1;
        const QString text = QString::number(v) + u'%';
        canvas.drawText(QPointF(box.right() - canvas.textWidth(text), y - canvas.textHeight()), text, mark);
        canvas.drawLine(QPointF(box.left(), y), QPointF(box.right(), y), QPen(mark, 1));
    }
    QColor bar = Error2Color(h);
    bar.setAlpha(64);
    canvas.fillRect(QRectF(box.left(), box.bottom() - pixel(h), 23, pixel(h)), bar);
    CanvasStateSaver saver(canvas);
    QFont f = canvas.font();
    f.setPointSize(14);
    canvas.setFont(f);
    const QString text = HitRateText(h);
    const QRectF rect(box.center().x() - canvas.textWidth(text) / 2, box.top() - 5 - canvas.textHeight(),
                      canvas.textWidth(text), canvas.textHeight());
    canvas.drawText(rect.topLeft(), text, QColor(0, 0, 0, 164));
    if (focos)
        focos->Append(rect.toRect(), 100, QStringLiteral("% Acierto"));
}

} // namespace EnergyRing
