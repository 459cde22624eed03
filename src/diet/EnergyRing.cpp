/*
 * Turns evaluated premise rows into percentages and paints them as a two-level ring and a vertical
 * gauge. FromRows gathers the figures into a Values, and PintaPGL works from that alone. Angles
 * are in turns and shares in percent, so a share divided by 100 is the length of its arc.
 * RingSegment returns the polygon it filled, which becomes the hover shape of the label's zone.
 * HitRate turns an error into the figure that PintaTotal colours and writes, and AddMenuEntries
 * uses the same range-row test as FromRows.
 */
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
// In turns: with protein at 20 percent its band ends at 20 / 100 - 0.2 = 0, the top of the ring.
constexpr double Start = -0.2;

struct Label
{
    QString text;
    double radius = 0;
    double fontSize = 0;
    QString name;
};

// The label centred at the segment's middle angle, with its zone (id -1)
// whose hover shape is the segment.
void label(Canvas& canvas, const QPointF& c, const QColor& colour, double a1, double a2, const Label& l,
           const QPolygonF& polygon, tFocos* focos)
{
    // The font is set before measuring, since the size that centres the text depends on it.
    CanvasStateSaver saver(canvas);
    QFont f = canvas.font();
    f.setPointSizeF(std::clamp(std::round(l.fontSize), 6.0, 99.0));
    canvas.setFont(f);
    QPointF p;
    PuntoSobreCirculo(c, p, l.radius, (a1 + a2) / 2);
    const QSizeF size(canvas.textWidth(l.text), canvas.textHeight());
    const QRectF rect(p.x() - size.width() / 2, p.y() - size.height() / 2, size.width(), size.height());
    canvas.drawText(rect.topLeft(), l.text, MixColor(colour, 30, Qt::black));
    if (focos) {
        focos->Append(rect.toRect(), -1, l.text + QStringLiteral("\r\n") + l.name);
        // Relies on Append having put the new zone at the end of Zonas.
        focos->Zonas.last().PolHint = polygon;
    }
}

QString percent(double v)
{
    return FormatFloat(QStringLiteral("0%"), v);
}

} // namespace

// Builds one closed outline: the outer arc forwards, then the inner arc backwards, or the centre
// point when inner is 0, which makes a pie slice.
QPolygonF RingSegment(Canvas& canvas, const QPointF& c, const QColor& colour, double outer, double a1, double a2,
                      double inner)
{
    const bool full = a2 - a1 >= 1.0;
    // Steps per turn, growing with the radius: at outer 100 this is 50, so the outer arc of a
    // half-turn segment spans 0.49 turn and takes 25 steps.
    const double steps = std::max(32.0, outer / 2.0);
    QPolygonF polygon;
    auto arc = [&](double radius, double from, double to, bool forward) {
        // On a segment too narrow for the pull-in the ends would cross, so the arc shrinks to its
        // middle. From 0 to 0.03 the inner arc would run from 0.025 to 0.005 and becomes the point
        // 0.015.
        if (to < from)
            from = to = (from + to) / 2;
        QPointF p;
        const int n = std::max(1, int(std::ceil((to - from) * steps)));
        for (int i = 0; i <= n; ++i) {
            const double t = forward ? from + (to - from) * i / n : to - (to - from) * i / n;
            PuntoSobreCirculo(c, p, radius, t);
            polygon << p;
        }
    };
    // Both circles go into the same polygon, and the odd-even fill leaves the inner one empty.
    if (full) {
        arc(outer, a1, a1 + 1, true);
        if (inner > 0)
            arc(inner, a1, a1 + 1, false);
    } else {
        arc(outer, a1 + 0.005, a2 - 0.005, true);
        if (inner > 0)
            arc(inner, a1 + 0.025, a2 - 0.025, false);
        else
            polygon << c;
    }
    QColor fill = colour;
    fill.setAlpha(64);
    canvas.fillPolygon(polygon, fill, Qt::OddEvenFill);
    return polygon;
}

Values FromRows(const tArrayCCa& cca, bool allDays, int diasEnUso)
{
    Values v;
    // Takes the first range row of the nutrient; without one the value keeps its default of 0. An
    // id looked up here must not exceed TotalSugar, the last index of names.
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
    // An incomplete trio is zeroed, since PintaPGL takes a nonzero value as a reason to make room
    // for the inner ring.
    if (!v.fats)
        v.F7 = v.F8 = v.F9 = 0;
    const bool a85 = find(85, v.A85), a86 = find(86, v.A86), a87 = find(87, v.A87);
    v.origins = a85 && a86 && a87;
    if (!v.origins)
        v.A85 = v.A86 = v.A87 = 0;
    find(TotalSugar, v.S);
    for (const tCcaRegQ11& r : cca)
        if (r.Nut.Id == 3 && r.EsRangoNutriente()) {
            // 1400 g over 7 days in use gives 200 g; the minimum of 1 avoids dividing by zero
            // days.
            v.carbGrams = allDays ? r.EnGramos / std::max(1, diasEnUso) : r.EnGramos;
            break;
        }
    return v;
}

void PintaPGL(Canvas& canvas, const QRectF& box, const Values& v, bool hideDetails, tFocos* focos, const QColor& centre)
{
    const QPointF c = box.center();
    const double R = box.width() / 2;
    if (!v.macros || (v.P == 0 && v.G == 0 && v.L == 0)) {
        RingSegment(canvas, c, QColor(128, 128, 128), R, 0, 1, R / 2);
        return;
    }
    // With details the outer labels move from 0.65 R to 0.8 R in a smaller font, because the inner
    // ring covers the band from 0.5 R to 0.6 R.
    const bool details = !hideDetails
                         && (v.F7 != 0 || v.F8 != 0 || v.F9 != 0 || v.A85 != 0 || v.A86 != 0 || v.A87 != 0 || v.S != 0);
    const double font = R * (details ? 0.15 : 0.22);
    const double at = details ? 0.8 * R : 0.65 * R;
    // Shares of 20, 50 and 30 give bands from -0.2 to 0, 0 to 0.5 and 0.5 to 0.8. The fat band
    // ends at 1 + Start, not at its own sum, so rounding in the shares leaves no gap.
    const double pEnd = v.P / 100 + Start;
    const double gEnd = (v.P + v.G) / 100 + Start;
    struct Outer
    {
        QColor colour;
        double a1, a2, value;
        int nutrient;
    } outer[] = {{Green, Start, pEnd, v.P, 2}, {Orange, pEnd, gEnd, v.G, 3}, {Red, gEnd, 1 + Start, v.L, 4}};
    for (const Outer& o : outer) {
        const QPolygonF polygon = RingSegment(canvas, c, o.colour, R, o.a1, o.a2, R / 2);
        if (o.value > 5)
            label(canvas, c, o.colour, o.a1, o.a2, {percent(o.value), at, font, v.names[o.nutrient]}, polygon, focos);
    }
    if (!details)
        return;

    // The inner ring: segments between 0.5 R and 0.6 R, labels at 0.5 R.
    const double in1 = 0.5 * R, in2 = 0.6 * R, small = R * 0.05;
    auto inner = [&](const QColor& colour, double a1, double a2, double value, int nutrient, bool skipZero) {
        const QPolygonF polygon = RingSegment(canvas, c, colour, in2, a1, a2, in1);
        const QString text = percent(value);
        // The test is on the formatted text, so a share that rounds to zero loses its label too,
        // though its segment is still drawn.
        if (!(skipZero && text == QStringLiteral("0%")))
            label(canvas, c, colour, a1, a2, {text, in1, small, v.names[nutrient]}, polygon, focos);
    };
    // The fat values are percentages of the fat, scaled here to the energy: with L 30 and F9 50,
    // s9 is 15 and takes 0.15 turn.
    if (v.L > 0 && v.fats) {
        // Fat types inside the fat band: saturated-last order 9, 8, 7.
        const double s9 = v.F9 * v.L / 100, s8 = v.F8 * v.L / 100, s7 = v.F7 * v.L / 100;
        double a = gEnd;
        inner(Red, a, a + s9 / 100, s9, 9, true);
        a += s9 / 100;
        inner(Orange, a, a + s8 / 100, s8, 8, false);
        a += s8 / 100;
        inner(Green, a, 1 + Start, s7, 7, false);
    }
    const double origins = v.A85 + v.A86 + v.A87;
    if (v.P > 0 && v.origins && origins > 0 && (v.A85 > 0 || v.A86 > 0 || v.A87 > 0)) {
        // The protein band split in proportion to the three origins.
        const struct
        {
            QColor colour;
            double share;
            int nutrient;
        } parts[] = {{Red, v.A85, 85}, {Green, v.A86, 86}, {Orange, v.A87, 87}};
        double a = Start;
        for (const auto& part : parts) {
            // Dividing by the sum makes the parts fill the protein band: protein 20 with origins
            // 30, 10 and 0 gives 15, 5 and 0.
            const double size = v.P * part.share / origins;
            inner(part.colour, a, a + size / 100, size, part.nutrient, true);
            a += size / 100;
        }
    }
    if (v.G > 0 && v.S > 0 && v.carbGrams > 0) {
        // Total sugar as a share of the energy, from the start of the carbohydrate band.
        const double share = v.G / v.carbGrams * v.S;
        inner(Orange, pEnd, pEnd + share / 100, share, TotalSugar, false);
    }
    canvas.fillEllipse(QRectF(c.x() - 0.2 * R, c.y() - 0.2 * R, 0.4 * R, 0.4 * R), centre);
}

// The sign of the error does not matter: -12 and 12 both give 88.
double HitRate(double error)
{
    return std::clamp(100 - std::abs(error), 0.0, 100.0);
}

// From 25 up, each band of 25 points is stretched to a mix of 0 to 100: a rate of 60 gives (60 -
// 50) * 4 = 40 between red and orange.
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
    // A box 140 high gives a scale of 100 pixels, so 50 percent lies 50 pixels up. The box must be
    // at least 40 high, as std::clamp needs a lower bound not above the upper one.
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
    // The value is written above the box, so the caller has to leave space there.
    const QRectF rect(box.center().x() - canvas.textWidth(text) / 2, box.top() - 5 - canvas.textHeight(),
                      canvas.textWidth(text), canvas.textHeight());
    canvas.drawText(rect.topLeft(), text, QColor(0, 0, 0, 164));
    if (focos)
        focos->Append(rect.toRect(), 100, QStringLiteral("% Acierto"));
}

std::vector<AddEntry> AddMenuEntries(const tArrayCCa& cca, bool bankHasProteinOrigins)
{
    auto missing = [&cca](const std::vector<int>& ids) {
        for (int id : ids) {
            const bool found = std::any_of(cca.begin(), cca.end(), [id](const tCcaRegQ11& r) {
                return r.Nut.Id == id && r.EsRangoNutriente();
            });
            if (!found)
                return true;
        }
        return false;
    };
    std::vector<AddEntry> entries{
        {QStringLiteral("Añadir Macronutrientes"), {2, 3, 4}},
        {QStringLiteral("Añadir Grasas"), {7, 8, 9}},
        {QStringLiteral("Añadir Proteínas"), {85, 86, 87}},
        {QStringLiteral("Añadir Azucar Total"), {TotalSugar}},
    };
    for (AddEntry& e : entries)
        e.enabled = missing(e.nutrients);
    // Index 2 is the protein entry, so the order of the list above matters.
    entries[2].enabled = entries[2].enabled && bankHasProteinOrigins;
    AddEntry rest{QStringLiteral("Añadir Resto"), {}, true};
    for (const AddEntry& e : entries)
        rest.nutrients.insert(rest.nutrients.end(), e.nutrients.begin(), e.nutrients.end());
    entries.push_back(rest);
    return entries;
}

} // namespace EnergyRing
