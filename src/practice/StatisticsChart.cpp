/*
 * Draws a one-row statistic on a canvas as a ring with a legend or, over a value axis, as bars or
 * joined points. PintarEstadistica clears the canvas, draws the title, fixes the height left below
 * it and sets the body font; it then hands over to one of two painters, which measure their text
 * with that font. While drawing, the painters also fill the caller's optional list of hover zones,
 * so the zones match the picture just painted. The axis limit, the colours and the ring geometry
 * come from small functions that hold no state.
 */
#include "practice/StatisticsChart.h"

#include "core/ColourGeometry.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace stats {

namespace {

QString Thousands(double value) { return FormatFloat(QStringLiteral("#,##0"), value); }

// Works on a copy, so the caller's font keeps its size; the floor of 1 is there because Qt rejects
// a point size of zero or less.
QFont Sized(const QFont& base, double points)
{
    QFont f = base;
    f.setPointSizeF(qMax(1.0, points));
    return f;
}

// Lengths are canvas units. S multiplies the fixed gaps and line widths so they grow with the
// fonts, and top is the first y below the title.
struct Layout
{
    int S = 1;
    int width = 0, height = 0;
    int top = 0;
};

void PintaPastel(Canvas& canvas, const ChartData& data, const Layout& l, const ChartStyle& style, tFocos* zones,
                 QPointF mouse)
{
    const int S = l.S;
    const int n = int(data.fields.size());
    // A field without a value counts as 0, so a short values list never reads out of range.
    const auto value = [&](int i) { return i < int(data.values.size()) ? data.values[size_t(i)] : 0.0; };
    double total = 0;
    for (int i = 0; i < n; ++i)
        total += value(i);
    if (zones)
        zones->Append(QRect(0, 0, 0, 0), -1, QString());

    // The legend, flowing left to right.
    const int lineHeight = int(canvas.metrics().height(canvas.font()));
    const int h = 5 * S;
    int x = 0, y = l.top;
    for (int i = 0; i < n; ++i) {
        const QString text = data.fields[i] + u' ' + Thousands(value(i)) + u' '
                             + FormatFloat(QStringLiteral("0"), value(i) * SafeDiv(100, total)) + u'%';
        const int tw = int(canvas.textWidth(text));
        // An entry takes 20 * S plus its text, since h is 5 * S, and the next starts 15 * S
        // further on. With S 1, width 300 and texts of 80, entries start at 0 and 115; the third
        // would span 230 to 330, so it wraps. The x > 0 test keeps an entry wider than the canvas
        // from wrapping off an empty line.
        if (x > 0 && l.width < x + 5 * S + 2 * h + 5 * S + tw) {
            x = 0;
            y += int(canvas.metrics().height(canvas.font())) + 5 * S;
        }
        // Must come before x moves on. The id i + 1 is what the ring loop searches for to attach
        // the slice's outline to this legend zone.
        if (zones)
            zones->Append(EdgesRect(x, y, x + 5 * S + 2 * h + 5 * S + tw, y + lineHeight), i + 1, QString());
        const QPointF c(x + 5 * S + h, y + h + 0.2 * lineHeight);
        canvas.fillEllipse(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h), CategoryColour(i));
        x += 5 * S + 2 * h + 5 * S;
        canvas.drawText(QPointF(x, y), text, style.text);
        x += tw + 15 * S;
    }

    // The ring.
    const int pieTop = y + lineHeight + 15 * S;
    // y is still the top of the last legend line, so each extra line shrinks the ring; a legend
    // that fills the canvas leaves no radius and the ring is left out.
    const double R = 0.49 * std::min(l.height - pieTop, l.width);
    if (R <= 0)
        return;
    const QPointF centre(l.width / 2.0, pieTop + (l.height - pieTop) / 2.0);
    double start = 0;
    for (int i = 0; i < n; ++i) {
        const double frac = value(i) * SafeDiv(1, total);
        // Slices under half a percent are not drawn and start stays put, so the next slice begins
        // in their place. Their legend entry remains, and colours still follow i, so the two
        // agree.
        if (frac < 0.005)
            continue;
        const double end = start + frac;
        const QColor colour = CategoryColour(i);
        const QPolygonF polygon = SlicePolygon(centre, R, start, end, true);
        QColor fill = colour, edge = colour;
        fill.setAlpha(64);
        edge.setAlpha(128);
        canvas.fillPolygon(polygon, fill, Qt::WindingFill);
        canvas.strokePolyline(polygon, QPen(edge, 1), true);
        if (polygon.containsPoint(mouse, Qt::WindingFill))
            canvas.strokePolyline(polygon, QPen(style.highlight, 1), true);
        if (zones) {
            const int z = zones->BuscarPorId(i + 1);
            if (z >= 0)
                zones->Zonas[z].PolHint = polygon;
        }
        const double percent = frac * 100;
        if (percent > 5) {
            CanvasStateSaver saver(canvas);
            canvas.setFont(Sized(canvas.font(), std::round(std::clamp(0.1 * R, 10.0, 99.0))));
            // The label sits at 0.6 R, midway between the inner and outer edges, from a fifth of
            // the turn upwards. Narrower slices push it towards the rim, where they are wider: a
            // share of 0.1 gives k = 0.19, so 0.79 R.
            const double k = frac < 0.2 ? 0.38 - 1.9 * frac : 0;
            const QPointF p = PuntoPolar(centre, (k + 0.6) * R, (start + end) / 2);
            const QString text = FormatFloat(QStringLiteral("0"), percent) + u'%';
            const double tw = canvas.textWidth(text), th = canvas.textHeight();
            canvas.drawText(QPointF(p.x() - tw / 2, p.y() - th / 2), text, MixColor(colour, 30, QColor(Qt::black)));
        }
        start = end;
    }
}

void PintaEjes(Canvas& canvas, const ChartData& data, const Layout& l, bool lineas, const ChartStyle& style,
               tFocos* zones)
{
    const int S = l.S;
    const int n = int(data.fields.size());
    const auto value = [&](int i) { return i < int(data.values.size()) ? data.values[size_t(i)] : 0.0; };
    double M = 0;
    for (int i = 0; i < n; ++i)
        M = std::max(M, value(i));
    const double maximum = AxisMaximum(M);

    const int t = int(canvas.textWidth(QStringLiteral("-")));
    const int iw = int(canvas.textWidth(QStringLiteral("i")));
    // The left margin is sized for the longest axis label, that of the maximum, plus a tick of
    // length t. P and H are what remains for the plot, with one text line kept below for the
    // names.
    const int v = int(canvas.textWidth(Thousands(maximum) + u'i')) + t;
    const int P = l.width - v;
    const int H = l.height - l.top - int(canvas.textHeight()) - t;
    const int top = l.top;
    const QColor grid(style.line.red(), style.line.green(), style.line.blue(), 0x40);
    canvas.fillRect(QRectF(v - t, top, t, S), style.line);
    const int th = int(canvas.textHeight());
    for (int k = 0; k <= 10; ++k) {
        // The line is placed at the rounded value so that it agrees with its label. With a small
        // maximum several lines coincide: for 2, steps 3 to 7 all round to 1.
        const double b = std::round(maximum / 10 * k);
        const int y = top + H - int(MapRangeRound(false, 0, maximum, b, 0, H));
        canvas.fillRect(QRectF(v - t, y, t, S), style.line);
        canvas.fillRect(QRectF(v, y, P, S), grid);
        const QString label = Thousands(b);
        const double lw = canvas.textWidth(label);
        canvas.drawText(QPointF(v - t - iw - lw, y - th / 2.0), label, style.text);
    }
    canvas.fillRect(QRectF(v, top, 2 * S, H), style.line);
    canvas.fillRect(QRectF(v, top + H, P, 2 * S), style.line);

    // Each column gets its share of the width less the gap, kept between 1 and 50 * S. With S 1
    // and P 600, 12 fields give 45, while 4 would give 145 and are held to 50.
    const int p = std::clamp(n > 0 ? P / n - 5 * S : 1, 1, 50 * S);
    int lastLabelEnd = std::numeric_limits<int>::min();
    QPointF previous;
    for (int i = 0; i < n; ++i) {
        const int c = v + 5 * S + i * (5 * S + p);
        // The fraction is dropped for both the height and the hint, so the hint states the value
        // as drawn.
        const double whole = std::trunc(value(i));
        const int y = top + H - int(MapRangeRound(false, 0, maximum, whole, 0, H));
        const QString hint = data.fields[i] + u' ' + Thousands(whole);
        canvas.fillRect(QRectF(c + p / 2.0, top + H, S, t), style.line);
        if (lineas) {
            const QPointF point(c + p / 2.0, y);
            if (i > 0)
                canvas.drawLine(previous, point, QPen(style.line, S));
            previous = point;
            const QRectF square(point.x() - t, point.y() - t, 2 * t, 2 * t);
            canvas.fillRect(square, CategoryColour(i));
            if (zones)
                zones->Append(square.toRect(), 0, hint);
        } else {
            const QRectF bar(c, y, p, top + H - y);
            canvas.fillRect(bar, BarColour(i));
            if (zones)
                zones->Append(EdgesRect(c, y, c + p, top + H), 0, hint);
        }
        const QString name = data.fields[i];
        const int nw = int(canvas.textWidth(name));
        const int start = c + p / 2 - nw / 2;
        const int end = start + int(canvas.textWidth(name + u'i'));
        // A name is drawn when it starts past the last drawn one and ends inside the plot;
        // otherwise it is left to the hint. With names 40 wide, an "i" of 3 and columns 30 apart,
        // starts at 100 and 160 are drawn and 130 is skipped, as the first ends at 143.
        if (start > lastLabelEnd && start + nw < v + P) {
            canvas.drawText(QPointF(start, top + H + t), name, style.text);
            lastLabelEnd = end;
        }
    }
}

} // namespace

// The first digit of the rounded value plus one, followed by zeros: 1234 gives 2000, 95 gives 100.
// Zero or a negative gives 1, so the axis range is never empty.
double AxisMaximum(double largest)
{
    const QString digits = QString::number(qRound64(std::max(0.0, largest)));
    const int d = digits.at(0).digitValue();
    return (d + 1) * std::pow(10.0, digits.size() - 1);
}

// The quint8 cast wraps the first component at 256, so index 13 gives 4 rather than 260, and
// colours repeat after 64 entries.
QColor CategoryColour(int i) { return ColorToQColor(HlsToColor(quint8(20 * i), 150, 132)); }
QColor BarColour(int i) { return ColorToQColor(HlsToColor(quint8(20 * i), 200, 132)); }

// f is a fraction of a full turn, starting at twelve o'clock and running clockwise because y grows
// downwards: 0 is straight above the centre, 0.25 to its right.
QPointF PuntoPolar(const QPointF& centre, double r, double f)
{
    const double angle = f * 2 * M_PI - M_PI / 2;
    return {centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle)};
}

// Runs along the outer arc from a to b and back along the inner one, giving one closed outline.
// The inner gap is the larger fraction because that arc has a fifth of the radius: 0.02 there is
// about as long as 0.005 on the rim.
QPolygonF SlicePolygon(const QPointF& centre, double R, double a, double b, bool gap)
{
    const double inner = (b - a < 0.005 ? 0.6 : 0.2) * R;
    // Points per full turn grow with the radius, 100 for R 200, and never drop below 64 / 2 = 32,
    // so small rings stay round.
    const double step = 1.0 / std::max(R / 2, 32.0);
    const double oa = gap ? a + 0.005 : a, ob = gap ? b - 0.005 : b;
    const double ia = gap ? a + 0.02 : a, ib = gap ? b - 0.02 : b;
    QPolygonF polygon;
    for (double f = oa; f < ob; f += step)
        polygon << PuntoPolar(centre, R, f);
    // The steps rarely land on the end of the arc, so the end point is added explicitly.
    polygon << PuntoPolar(centre, R, ob);
    if (ib > ia) {
        for (double f = ib; f > ia; f -= step)
            polygon << PuntoPolar(centre, inner, f);
        polygon << PuntoPolar(centre, inner, ia);
    } else {
        // With gaps, a slice of 0.04 or less has no inner arc left and closes on one point at its
        // middle angle: from 0 to 0.03 the limits would cross at 0.02 and 0.01.
        polygon << PuntoPolar(centre, inner, (a + b) / 2);
    }
    return polygon;
}

void PintarEstadistica(Canvas& canvas, const ChartData& data, ChartKind kind, int scale, const ChartStyle& style,
                       tFocos* zones, QPointF mouse)
{
    Layout l;
    l.S = scale > 0 ? scale : 1;
    l.width = canvas.size().width();
    l.height = canvas.size().height();
    // Emptied on each paint, as the painters only append; zones of an earlier picture would
    // otherwise remain.
    if (zones)
        zones->Empty();
    canvas.clear(style.background);

    const QString titulo = data.titulo.isEmpty() ? QStringLiteral("Texto Del Título") : data.titulo;
    canvas.setFont(Sized(style.font, 16.0 * l.S));
    // Measured while the title font is set; the body font replaces it below, before the painters
    // run.
    l.top = int(canvas.textHeight()) + 5 * l.S;
    // The text's line box starts at its top, so the title sits at 0 (not
    // above it, where the leading of the platform's text output was).
    canvas.drawText(QPointF(0, 0), titulo, style.title);
    // A font given in pixels has no point size: its pixels at 96 dpi.
    const double points = style.font.pointSizeF() > 0 ? style.font.pointSizeF()
                          : style.font.pixelSize() > 0  ? style.font.pixelSize() * 0.75
                                                        : 9.0;
    canvas.setFont(Sized(style.font, points * l.S));

    if (kind == ChartKind::Pastel)
        PintaPastel(canvas, data, l, style, zones, mouse);
    else
        PintaEjes(canvas, data, l, kind == ChartKind::Lineas, style, zones);
}

} // namespace stats
