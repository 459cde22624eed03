/*
 * Draws the interface's basic shapes, gradients, small line icons and hyphenated paragraphs on a
 * Canvas, and measures or shortens text for it. Curved outlines are built point by point through
 * PuntoSobreCirculo, and fillAndEdge paints the closed shapes. Polygon gradients come from
 * GradientPattern, whose image PintaPoligonoConEfecto uses as a brush. A paragraph goes through
 * Silabea, which marks syllable breaks, then ComponeParrafoSilabeado, which chooses the lines,
 * then DibujaParrafoSilabeado, which draws them. Some functions take 0 and others kNoColour32 as
 * the sign to leave out a fill or an edge, so check which one applies before passing a colour on.
 */
#include "uikit/UnitGlobal_GR32.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/canvas/ImageCanvas.h"

#include <QVarLengthArray>

#include <array>
#include <cmath>

namespace {

const QString kEllipsis = QStringLiteral("...");
constexpr int kArcStepsPerTurn = 36;

// Uses fromRgba because QColor's constructor from a QRgb drops the alpha byte, and translucent
// fills depend on it.
QColor c32(TColor32 colour)
{
    return QColor::fromRgba(colour);
}

// Rounds up, so a text of 40.2 pixels needs 41. The small subtraction keeps floating-point noise
// such as 40.0000000001 from counting as 41 and cutting a text that fits exactly.
int widthOf(const Canvas& canvas, const QString& text)
{
    return int(std::ceil(canvas.textWidth(text) - 1e-9));
}

QPen thinPen(TColor32 colour)
{
    QPen pen(c32(colour), 1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Fill then edge of a closed polygon, each when asked for.
void fillAndEdge(Canvas& canvas, const QPolygonF& polygon, bool fill, TColor32 fillColour, bool edge,
                 TColor32 edgeColour)
{
    // The fill goes first because the edge is centred on the outline: its inner half would be
    // covered if the order were reversed.
    if (fill)
        canvas.fillPolygon(polygon, c32(fillColour), Qt::WindingFill);
    if (edge)
        canvas.strokePolyline(polygon, thinPen(edgeColour), true);
}

QPolygonF rectCorners(double left, double top, double right, double bottom)
{
    return QPolygonF({QPointF(left, top), QPointF(right, top), QPointF(right, bottom), QPointF(left, bottom)});
}

// Graphics32's colour combination: weight 0 gives b, 255 gives a.
TColor32 combine(TColor32 a, TColor32 b, int weight)
{
    // Mixes one byte, alpha included, and puts it back in its place. The weight must stay within 0
    // to 255, or a result would spill into the neighbouring channel.
    auto channel = [&](int shift) {
        const int x = int((a >> shift) & 0xFF);
        const int y = int((b >> shift) & 0xFF);
        // Adding 127 rounds to the nearest value instead of down: x = 200, y = 100 and weight 128
        // give (25600 + 12700 + 127) / 255 = 150.
        return quint32((x * weight + y * (255 - weight) + 127) / 255) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

} // namespace

// Returns the text unchanged when it fits; otherwise drops characters from the end until the rest
// and the ellipsis fit together.
QString RecortaTextoAlAncho(Canvas& canvas, const QString& text, int width)
{
    if (widthOf(canvas, text) <= width)
        return text;
    QString cut = text;
    while (!cut.isEmpty() && widthOf(canvas, cut + kEllipsis) > width)
        cut.chop(1);
    cut += kEllipsis;
    // Reached with more to do when the box is narrower than the ellipsis itself: the dots are then
    // dropped one by one, possibly down to an empty string.
    while (!cut.isEmpty() && widthOf(canvas, cut) > width)
        cut.chop(1);
    return cut;
}

// Shortens to the canvas width less the margin, but stops at two characters plus the ellipsis, so
// the result can still be wider than the room. A text of exactly two characters is returned whole
// without measuring.
QString RecortaTextoAlAnchoDelBitmap(Canvas& canvas, const QString& text, int margin)
{
    if (text.size() == 2)
        return text;
    const int room = canvas.size().width() - margin;
    if (widthOf(canvas, text) <= room)
        return text;
    QString cut = text;
    while (cut.size() > 2 && widthOf(canvas, cut + kEllipsis) > room)
        cut.chop(1);
    return cut + kEllipsis;
}

// Measures with the font enlarged 2^n times and scales the result back, so that the rounding of
// glyph widths at small sizes weighs less. The canvas gets its own font back before the return.
int AnchoDeTextoPreciso(Canvas& canvas, int n, const QString& text)
{
    const QFont kept = canvas.font();
    QFont big = kept;
    const int factor = 1 << qBound(0, n, 16);
    // A QFont set in points reports a pixel size of -1, so the font is enlarged in the unit it was
    // given in.
    if (kept.pixelSize() > 0)
        big.setPixelSize(kept.pixelSize() * factor);
    else
        big.setPointSizeF(kept.pointSizeF() * factor);
    canvas.setFont(big);
    int width = int(canvas.textWidth(text));
    canvas.setFont(kept);
    // Each halving drops the fraction: with n = 3 a large width of 325 becomes 162, 81 and then
    // 40. The bound must match the one used for factor.
    for (int i = 0; i < qBound(0, n, 16); ++i)
        width /= 2;
    return width;
}

// Joins four quarter arcs clockwise from the top-left corner; the straight sides appear between
// the end of one arc and the start of the next. The radius should be at most half the shorter side
// for the arcs to stay apart. A fill or edge of 0 is not drawn.
void PintaRectanguloRedondeado(Canvas& canvas, double radius, TColor32 fill, double left, double top, double right,
                               double bottom, TColor32 edge)
{
    QPolygonF path;
    const double r = radius;
    AñadeArcoAlPoligono(path, left + r, top + r, r, -0.25, 0.0);
    AñadeArcoAlPoligono(path, right - r, top + r, r, 0.0, 0.25);
    AñadeArcoAlPoligono(path, right - r, bottom - r, r, 0.25, 0.5);
    AñadeArcoAlPoligono(path, left + r, bottom - r, r, 0.5, 0.75);
    fillAndEdge(canvas, path, fill != 0, fill, edge != 0, edge);
}

// Cuts each corner with two short segments that approximate a curve of radius 4. For a rectangle
// from 0,0 to 20,10 the top-right corner runs through (16, 0), (18.7, 1.3) and (20, 4).
void PintaRectanguloBiselado(Canvas& canvas, const TRect& rect, TColor32 fill, TColor32 edge)
{
    const double l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    const QPolygonF points({{l + 4, t}, {r - 4, t}, {r - 1.3, t + 1.3}, {r, t + 4}, {r, b - 4}, {r - 1.3, b - 1.3},
                            {r - 4, b}, {l + 4, b}, {l + 1.3, b - 1.3}, {l, b - 4}, {l, t + 4}, {l + 1.3, t + 1.3}});
    fillAndEdge(canvas, points, fill != kNoColour32, fill, edge != kNoColour32, edge);
}

// The last pixel column and row are used as right and bottom, 99 for a canvas 100 wide, so that
// the edge is not centred on the canvas border and half lost.
void PintaFondoBiselado(Canvas& canvas, TColor32 fill, TColor32 edge)
{
    PintaRectanguloBiselado(canvas, TRect{0, 0, canvas.size().width() - 1, canvas.size().height() - 1}, fill, edge);
}

void PintaRectanguloConBorde(Canvas& canvas, const TRect& rect, TColor32 fill, TColor32 second, TColor32 edge)
{
    Q_UNUSED(second);
    if (fill != 0)
        canvas.fillRect(QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()), c32(fill));
    if (edge != 0) {
        const QPolygonF c = rectCorners(rect.Left, rect.Top, rect.Right, rect.Bottom);
        for (int i = 0; i < 4; ++i)
            canvas.drawLine(c[i], c[(i + 1) % 4], thinPen(edge));
    }
}

// Paints one strip a pixel high per row, from y1 to y2 inclusive, while x2 is exclusive. An alpha
// of 0 or a y2 above y1 skips the gradient but not the edge.
void PintaRectanguloDegradado(Canvas& canvas, int x1, int y1, int x2, int y2, TColor top, TColor bottom,
                              quint8 alpha, TColor32 edge)
{
    if (alpha != 0 && y2 >= y1) {
        CanvasStateSaver keep(canvas);
        // With antialiasing on, translucent rows that fall between device pixels would blend with
        // their neighbours and show seams.
        canvas.setAntialiasing(false);
        for (int y = y1; y <= y2; ++y) {
            // The share runs from 0 at y1 to 100 at y2: rows 10 to 18 give 25 at y = 12. A single
            // row takes 0, which avoids dividing by zero.
            const int percent = y2 == y1 ? 0 : int(RoundHalfEvenInt(100.0 / (y2 - y1) * (y - y1)));
            QColor colour = ColorToQColor(MixColor(top, percent, bottom));
            colour.setAlpha(alpha);
            canvas.fillRect(QRectF(x1, y, x2 - x1, 1), colour);
        }
    }
    if (edge != 0) {
        const QPolygonF c = rectCorners(x1, y1, x2, y2);
        for (int i = 0; i < 4; ++i)
            canvas.drawLine(c[i], c[(i + 1) % 4], thinPen(edge));
    }
}

// Approximates the circle by 36 straight sides of ten degrees, whatever the radius. The sides
// stray from the true circle by about 0.004 of the radius, or 0.4 pixels at radius 100.
void PintaCirculoSuavizado(Canvas& canvas, TColor32 fill, TColor32 edge, double cx, double cy, double radius)
{
    QPolygonF circle;
    for (int i = 0; i <= kArcStepsPerTurn; ++i) {
        QPointF p;
        PuntoSobreCirculo(QPointF(cx, cy), p, radius, double(i) / kArcStepsPerTurn);
        circle << p;
    }
    fillAndEdge(canvas, circle, fill != 0, fill, edge != 0, edge);
}

// Here lastIndex is the index of the last point to use, not a count: 3 takes four points. Values
// past the end take the whole polygon, and negative ones draw nothing.
void PintaPoligono(Canvas& canvas, const QPolygonF& points, int lastIndex, TColor32 fill, TColor32 edge)
{
    const QPolygonF polygon = points.mid(0, qBound(0, lastIndex + 1, int(points.size())));
    if (polygon.isEmpty())
        return;
    // A value with an empty alpha byte is taken as a plain TColor and converted. The tests against
    // kNoColour32 use the value as passed, before this conversion.
    auto opaque = [](TColor32 c) { return c < 0x1000000u ? ColorToColor32(TColor(c)) : c; };
    fillAndEdge(canvas, polygon, fill != kNoColour32, opaque(fill), edge != kNoColour32, opaque(edge));
}

void PintaRectanguloConEfecto(Canvas& canvas, const TRect& rect, int kind, TColor32 fill, TColor32 second,
                              TColor32 edge, int unused)
{
    Q_UNUSED(unused);
    PintaPoligonoConEfecto(canvas, rectCorners(rect.Left, rect.Top, rect.Right, rect.Bottom), kind, fill, second,
                           edge, 1);
}

// Builds the tile for one gradient kind: 1 runs top to bottom, 2 left to right, 3 and 4 do the
// same but mirror around the middle, 5 uses nested diamonds and 6 nested circles. The linear kinds
// are a single pixel thick and rely on the brush repeating them. Any other kind gives a null
// image.
QImage GradientPattern(int kind, const QSize& box, TColor32 fill, TColor32 second)
{
    const int w = qMax(1, box.width());
    const int h = qMax(1, box.height());
    // Step 0 is pure fill and step n pure second. For kind 1 and a height of 5, rows 0 to 4 get
    // weights 0, 51, 102, 153 and 204; step 5 falls outside the image, so the last row stops short
    // of second.
    auto weighted = [&](int i, int n) {
        const int weight = qBound(0, int(RoundHalfEvenInt(255.0 / qMax(1, n) * i)), 255);
        return QColor::fromRgba(combine(second, fill, weight));
    };
    QImage pattern;
    switch (kind) {
    case 1:
    case 3: {
        pattern = QImage(1, h, QImage::Format_ARGB32);
        pattern.fill(Qt::transparent);
        const int n = kind == 1 ? h : qMax(1, h / 2);
        for (int i = 0; i <= n; ++i) {
            const QColor colour = weighted(i, n);
            if (i < h)
                pattern.setPixelColor(0, i, colour);
            // Mirrors the step from the far end: with h = 10, step 1 colours rows 1 and 9, and
            // step 5 the middle row. Step 0 would land on row 10, hence the range check.
            if (kind == 3 && h - i >= 0 && h - i < h)
                pattern.setPixelColor(0, h - i, colour);
        }
        break;
    }
    case 2:
    case 4: {
        pattern = QImage(w, 1, QImage::Format_ARGB32);
        pattern.fill(Qt::transparent);
        const int n = kind == 2 ? w : qMax(1, w / 2);
        for (int i = 0; i <= n; ++i) {
            const QColor colour = weighted(i, n);
            if (i < w)
                pattern.setPixelColor(i, 0, colour);
            if (kind == 4 && w - i >= 0 && w - i < w)
                pattern.setPixelColor(w - i, 0, colour);
        }
        break;
    }
    case 5:
    case 6: {
        pattern = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // Pixels that no outline reaches keep the outermost colour.
        pattern.fill(c32(second));
        ImageCanvas p(pattern);
        const QPointF centre(w / 2.0, h / 2.0);
        // The largest diamond passes through the corners of the box, since its half diagonal is
        // w/2 + h/2. Circles advance by half a pixel of radius per step, so they need twice as
        // many steps.
        const int n = kind == 5 ? qMax(1, w / 2 + h / 2) : qMax(1, w + h);
        // Goes from the outside inwards, so the smaller outlines lie on top and the centre ends in
        // fill. The pen is wider than the distance between outlines, which leaves no gaps.
        for (int i = n; i >= 0; --i) {
            const QPen pen(weighted(i, n), 1.5);
            if (kind == 5) {
                const QPolygonF diamond({centre + QPointF(0, -i), centre + QPointF(i, 0), centre + QPointF(0, i),
                                         centre + QPointF(-i, 0)});
                p.strokePolyline(diamond, pen, true);
            } else {
                QPolygonF circle;
                for (int k = 1; k <= 16; ++k) {
                    QPointF point;
                    PuntoSobreCirculo(centre, point, i / 2.0, k / 16.0);
                    circle << point;
                }
                p.strokePolyline(circle, pen, true);
            }
        }
        break;
    }
    default:
        break;
    }
    return pattern;
}

void PintaPoligonoConEfecto(Canvas& canvas, const QPolygonF& polygon, int kind, TColor32 fill, TColor32 second,
                            TColor32 edge, int edgeWidth)
{
    if (polygon.size() < 2)
        return;
    if (kind <= 0 || kind > 6) {
        canvas.fillPolygon(polygon, c32(fill), Qt::WindingFill);
    } else {
        const QRectF box = polygon.boundingRect();
        // The size is rounded up so that the tile covers the whole box; a box 10.2 high with a
        // tile of 10 would start repeating the first row at its lower edge.
        const QImage pattern =
            GradientPattern(kind, QSize(int(std::ceil(box.width())), int(std::ceil(box.height()))), fill, second);
        QBrush brush(pattern);
        // A texture brush starts at the canvas origin, so without the shift the gradient would
        // begin at an arbitrary point of the polygon.
        brush.setTransform(QTransform::fromTranslate(box.left(), box.top()));
        canvas.fillPolygon(polygon, brush, Qt::WindingFill);
    }
    if (edge == 0)
        return;
    QPen pen = thinPen(edge);
    if (edgeWidth >= 2)
        pen.setWidthF(edgeWidth);
    canvas.strokePolyline(polygon, pen, true);
}

// Appends to the polygon without clearing it, which lets callers chain arcs into one outline. Both
// end points are added exactly; a quarter turn at 36 steps yields ten points. When end is not
// after start, just those two points are added.
void AñadeArcoAlPoligono(QPolygonF& polygon, double cx, double cy, double radius, double start, double end)
{
    int steps = kArcStepsPerTurn;
    // Larger arcs get more steps to keep the sides short: radius 60 gives 36 * 3 = 108 steps per
    // turn, sides of about 3.5 pixels.
    if (radius > 50)
        steps = kArcStepsPerTurn * int(radius / 18);
    const double step = 1.0 / steps;
    const QPointF centre(cx, cy);
    QPointF p;
    PuntoSobreCirculo(centre, p, radius, start);
    polygon << p;
    // Steps are counted rather than summed so that rounding never adds or
    // drops a point next to the end.
    for (int i = 1; start + i * step < end - 1e-9; ++i) {
        PuntoSobreCirculo(centre, p, radius, start + i * step);
        polygon << p;
    }
    PuntoSobreCirculo(centre, p, radius, end);
    polygon << p;
}

// Turns a fraction of a full turn into a point: 0 is the top, 0.25 the right, 0.5 the bottom and
// 0.75 the left, clockwise because y grows downwards. Fractions outside 0 to 1 wrap, so -0.25 is
// again the left.
void PuntoSobreCirculo(const QPointF& centre, QPointF& point, double radius, double fraction)
{
    const double angle = 2.0 * M_PI * fraction - M_PI / 2.0;
    point = QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
}

// Fills a pie slice, or a ring segment when ring is not 0, at a quarter of full opacity and
// returns its outline. The inner radius is derived from radius; ring only selects the shape. A
// segment from 0 to 0.25 has its outer arc from 0.005 to 0.245 and its inner arc from 0.025 to
// 0.225.
QPolygonF PoligonoSectorCircular(Canvas& canvas, const QPointF& centre, TColor colour, double radius, double start,
                                 double end, double ring)
{
    const double steps = qMax(32.0, radius / 2.0);
    double a1 = start;
    double a2 = end;
    QPolygonF polygon;
    // A full turn leaves out the centre, which would otherwise add a seam from the middle to the
    // starting point.
    if (a2 - a1 != 1.0 && ring == 0)
        polygon << centre;
    // Moves both ends towards each other and collapses them to their midpoint if they would cross,
    // so a very thin sector never turns inside out.
    auto pullIn = [&](double by) {
        a1 += by;
        a2 -= by;
        if (a2 < a1)
            a1 = a2 = (a1 + a2) / 2.0;
    };
    if (ring != 0)
        pullIn(0.005);
    QPointF p;
    for (int i = 0; a1 + i / steps < a2; ++i) {
        PuntoSobreCirculo(centre, p, radius, a1 + i / steps);
        polygon << p;
    }
    PuntoSobreCirculo(centre, p, radius, a2);
    polygon << p;

    const double r = qBound(0.0, ring, radius);
    // Has to be worked out before the second pullIn, because it tests the span of the outer arc.
    // Slivers under 0.005 of a turn get a shorter segment, starting at 0.6 of the radius.
    const double inner = (a2 - a1) < 0.005 ? 0.6 * radius : 0.2 * radius;
    if (r != 0)
        pullIn(0.02);
    if (r > 0) {
        // The inner arc runs backwards, from a2 to a1, so the outline continues from the end of
        // the outer arc without crossing itself.
        for (int i = 0; a2 - i / steps > a1; ++i) {
            PuntoSobreCirculo(centre, p, inner, a2 - i / steps);
            polygon << p;
        }
        PuntoSobreCirculo(centre, p, inner, a1);
        polygon << p;
    }
    QColor fill = ColorToQColor(colour);
    fill.setAlpha(64);
    canvas.fillPolygon(polygon, fill, Qt::WindingFill);
    return polygon;
}

// Draws the icon in a square at the left as wide as the canvas is high, with the caption to its
// right. Items run in order, and a C item sets the colour for the ones after it. If an item raises
// an error, what earlier items drew stays on the canvas.
void PintaIconoDeLineas(Canvas& canvas, const LineIconTarget& target, const QString& commands,
                        const QString& caption)
{
    const int height = canvas.size().height();
    const int width = canvas.size().width();
    QColor current(255, 0, 0, 32);
    // Both x and y are percentages of the canvas height, so 50 is 16 pixels on a canvas 32 high. A
    // missing field counts as 0.
    auto coordinate = [&](const QStringList& fields, int i) {
        return (i < fields.size() ? StrToFloatAny(fields.at(i), 0.0) : 0.0) * height / 100.0;
    };
    // Builds a soft-edged line from five faint strokes. Each has alpha 32, so where all five
    // overlap the opacity reaches about 49 percent and it fades towards the sides.
    auto softLine = [&](const QPointF& a, const QPointF& b) {
        static const QPointF shifts[] = {{-0.4, -0.4}, {-0.4, 0.4}, {0.4, -0.4}, {0.4, 0.4}, {0, 0}};
        const QPen pen(current, 1.0, Qt::SolidLine, Qt::SquareCap);
        for (const QPointF& shift : shifts)
            canvas.drawLine(a + shift, b + shift, pen);
    };
    const bool strict = target.reportInvalid || IsDebugOption();
    const QStringList items = commands.split(u'|');
    for (const QString& item : items) {
        if (item.isEmpty())
            continue;
        const QStringList fields = item.split(u':');
        const QString command = fields.first().trimmed().toUpper();
        if (command == QLatin1String("C") && fields.size() > 1) {
            const QString name = fields.at(1).trimmed();
            QColor colour;
            if (target.disabled) {
                // The colour name is not parsed here, so a disabled icon raises no error for an
                // unknown colour.
                colour = QColor(128, 128, 128);
            } else if (name.compare(QLatin1String("clnaranja"), Qt::CaseInsensitive) == 0
                       || name.compare(QLatin1String("clorange"), Qt::CaseInsensitive) == 0
                       || name.compare(QLatin1String("orange"), Qt::CaseInsensitive) == 0) {
                colour = QColor(255, 128, 0);
            } else {
                try {
                    colour = ColorToQColor(ColorFromText(name));
                } catch (const ColorConversionError&) {
                    if (strict)
                        throw AppError(QStringLiteral("Invalid \"%1\" en %2 >> %3").arg(item, target.name, commands));
                    // Outside strict mode an unknown colour leaves the previous one in force.
                    continue;
                }
            }
            colour.setAlpha(32);
            current = colour;
        } else if (command == QLatin1String("L")) {
            softLine(QPointF(coordinate(fields, 1), coordinate(fields, 2)),
                     QPointF(coordinate(fields, 3), coordinate(fields, 4)));
        } else if (command == QLatin1String("R")) {
            const QPolygonF c =
                rectCorners(coordinate(fields, 1), coordinate(fields, 2), coordinate(fields, 3), coordinate(fields, 4));
            for (int i = 0; i < 4; ++i)
                softLine(c[i], c[(i + 1) % 4]);
        } else if (strict) {
            throw AppError(QStringLiteral("Invalid \"%1\" en %2 >> %3").arg(item, target.name, commands));
        }
    }
    if (caption.isEmpty())
        return;
    QString text = caption;
    // Leaves 5 pixels free at the right: a canvas of 120 x 32 gives the caption 83. Captions of up
    // to three characters are never shortened.
    const int room = width - height - 5;
    if (text.size() > 3 && widthOf(canvas, text) > room) {
        while (text.size() > 2 && widthOf(canvas, text + kEllipsis) > room)
            text.chop(1);
        text += kEllipsis;
    }
    canvas.drawTextInRect(QRectF(height, 0, width - height, height), Qt::AlignLeft | Qt::AlignVCenter, text,
                          target.captionColour);
}

namespace {

// The letters of each kind, as a table over Latin-1: Silabea asks of every
// character several times.
enum class LetterKind : char { None, Vowel, Consonant };

LetterKind letterKind(QChar c)
{
    static const auto table = [] {
        std::array<LetterKind, 256> t{};
        for (const QChar v : QStringLiteral("AEIOUaeiouáéíóúÁÉÍÓÚ"))
            t[v.unicode()] = LetterKind::Vowel;
        for (const QChar k : QStringLiteral("qwrtypsdfghjklñzxcvbnmçQWRTYPSDFGHJKLÑZXCVBNMÇ"))
            t[k.unicode()] = LetterKind::Consonant;
        return t;
    }();
    return c.unicode() < 256 ? table[c.unicode()] : LetterKind::None;
}

} // namespace

// Returns the text, in its original case, with the mark after each character where a line may be
// broken. The rules look at the lower-case copy only. With "-" as the mark, "casa" gives "ca-sa",
// "canto" "can-to" and "calle" "ca-lle"; "libro" gets none, since a consonant pair ending in r or
// l is not split.
QString Silabea(const QString& text, QChar mark)
{
    // The lower-case text with '#' on both sides, and the kind of each of its
    // letters, looked up once: the rules below ask of each character several
    // times. Index k of the text is kAhead + k here.
    constexpr qsizetype kAhead = 3;
    const QString lower = text.toLower();
    // Lower-casing can change the length of a text, so the longer of the two sizes is used. The
    // padding lets the rules read from k - 1 to k + 3 at either end without bounds checks.
    const qsizetype size = std::max(text.size(), lower.size()) + 2 * kAhead + 3;
    QVarLengthArray<char16_t, 128> w(size, u'#');
    QVarLengthArray<LetterKind, 128> kinds(size, LetterKind::None);
    for (qsizetype k = 0; k < lower.size(); ++k) {
        w[kAhead + 2 + k] = lower.at(k).unicode();
        kinds[kAhead + 2 + k] = letterKind(lower.at(k));
    }
    const auto at = [&](qsizetype k) { return w[kAhead + k]; };
    const auto vowel = [&](qsizetype k) { return kinds[kAhead + k] == LetterKind::Vowel; };
    const auto consonant = [&](qsizetype k) { return kinds[kAhead + k] == LetterKind::Consonant; };
    const auto letter = [&](qsizetype k) { return kinds[kAhead + k] != LetterKind::None; };
    // Whether the characters from k are a then b.
    const auto pairIs = [&](qsizetype k, char16_t a, char16_t b) { return at(k) == a && at(k + 1) == b; };
    const auto inseparable = [&](qsizetype k) {
        return pairIs(k, u'c', u'h') || pairIs(k, u'c', u'r') || pairIs(k, u'r', u'r') || pairIs(k, u'l', u'l');
    };
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Character i of the text sits at position i + 2 for the rules, matching the offset used
        // when w and kinds were filled.
        const qsizetype k = i + 2;
        const bool breakAfter =
            (vowel(k) && pairIs(k + 1, u'l', u'l') && vowel(k + 3))
            || (letter(k) && pairIs(k + 1, u'c', u'h') && vowel(k + 3))
            || (letter(k) && pairIs(k + 1, u'c', u'r') && vowel(k + 3))
            || (vowel(k) && pairIs(k + 1, u'r', u'r') && vowel(k + 3))
            || (at(k - 1) == u'n' && at(k) == u'd' && at(k + 1) == u'w')
            || (vowel(k) && consonant(k + 1) && vowel(k + 2))
            || (vowel(k - 1) && consonant(k) && consonant(k + 1) && at(k + 1) != u'l' && at(k + 1) != u'r'
                && vowel(k + 2) && !inseparable(k));
        out += text.at(i);
        if (breakAfter)
            out += mark;
    }
    return out;
}

// Breaks the text into lines no wider than width, preferring the latest syllable mark or blank,
// and ends it with an ellipsis when height runs out. It yields at least one line for a non-empty
// text, however low the box.
ParrafoSilabeado ComponeParrafoSilabeado(const FontMetricsSource& metrics, const QFont& font, int width, int height,
                                         const QString& text)
{
    ParrafoSilabeado p;
    p.paso = int(RoundHalfEvenInt(0.9 * metrics.height(font)));
    const int step = p.paso;
    const QChar mark(kSyllableMark);
    auto plain = [&](QString s) { return s.remove(mark); };
    auto widthOfText = [&](const QString& t) { return int(std::ceil(metrics.width(font, t) - 1e-9)); };
    // Most lines tried are far wider than the box: their estimated width
    // (FontMetricsSource::positions) rules them out without shaping each of
    // them. The estimate must pass the box by more than what shaping can
    // change (half a line's height, and a 64th of one per character, several
    // times what ligatures and kerning change in Latin text); the lines
    // nearer are measured.
    const qreal lineHeight = metrics.height(font);
    // A negative width means not measured yet; estimate fills it on first use and later lines
    // reuse it.
    qreal hyphenWidth = -1;
    qreal ellipsisWidth = -1;
    const QString marked = Silabea(text, mark);
    const QString plainText = plain(marked);
    std::vector<qreal> at = metrics.positions(font, plainText);
    // Positions must hold one entry per character plus the end. Otherwise the estimates are
    // switched off and every line is measured, which is slower but gives the same kind of answer.
    if (at.size() != size_t(plainText.size()) + 1)
        at.clear();
    // plainBefore[k]: the characters of the plain text before marked's k-th.
    std::vector<int> plainBefore;
    if (!at.empty()) {
        plainBefore.resize(size_t(marked.size()) + 1);
        int n = 0;
        for (int k = 0; k < marked.size(); ++k) {
            plainBefore[size_t(k)] = n;
            if (marked.at(k) != mark)
                ++n;
        }
        plainBefore[size_t(marked.size())] = n;
    }
    QString rest = marked;
    int start = 0; // where rest begins in marked
    int used = 0;
    while (!rest.isEmpty()) {
        const QString whole = rest;
        const int wholeStart = start;
        // The estimates are valid only while start points at rest within marked; if the two ever
        // disagree, measuring takes over.
        if (!at.empty()
            && (wholeStart + whole.size() > marked.size()
                || QStringView(marked).mid(wholeStart, whole.size()) != QStringView(whole)))
            at.clear();
        // Whether the line, the first characters of whole then `tail`, is
        // wider than the box for certain (1), narrower for certain (-1), or
        // must be measured (0).
        const auto estimate = [&](QStringView line, const QString& tail, qreal& tailWidth) {
            if (at.empty() || !QStringView(whole).startsWith(line))
                return 0;
            if (tailWidth < 0)
                tailWidth = metrics.width(font, tail);
            const int from = plainBefore[size_t(wholeStart)];
            const int to = plainBefore[size_t(wholeStart + line.size())];
            // With a line height of 16 and 32 characters the margin is 16 * (0.5 + 0.5) = 16: in a
            // box of 200, estimates above 216 are too wide, those below 184 fit, and the rest are
            // measured.
            const qreal margin = lineHeight * (0.5 + (to - from + tail.size()) / 64.0);
            const qreal x = at[size_t(to)] - at[size_t(from)] + tailWidth;
            return x > width + margin ? 1 : x + margin < width ? -1 : 0;
        };
        const auto wider = [&](const QString& line) {
            int e = 0;
            // A hyphen added at a syllable break is not in the source text, so the part before it
            // is looked up and the hyphen's width added.
            if (line.endsWith(u'-'))
                e = estimate(QStringView(line).chopped(1), QStringLiteral("-"), hyphenWidth);
            qreal none = 0;
            if (e == 0)
                e = estimate(line, QString(), none);
            return e != 0 ? e > 0 : widthOfText(plain(line)) > width;
        };
        const auto widerWithEllipsis = [&](const QString& line) {
            const int e = estimate(line, kEllipsis, ellipsisWidth);
            return e != 0 ? e > 0 : widthOfText(plain(line) + kEllipsis) > width;
        };
        QString line = rest;
        while (line.size() > 1 && wider(line)) {
            const int lastMark = line.lastIndexOf(mark);
            const int lastBlank = line.lastIndexOf(u' ');
            // The hyphen takes the place of the mark one for one, so line.size() still equals the
            // characters consumed from rest. A "ca-" taken from "ca", mark, "sa" uses three and
            // leaves "sa".
            if (lastMark > lastBlank && lastMark > 0)
                line = line.left(lastMark) + u'-';
            else if (lastBlank > 0)
                line = line.left(lastBlank);
            else
                line.chop(1);
        }
        rest = rest.mid(line.size());
        // Counts the blanks that trimmed() is about to remove, to keep start in step with rest.
        int blanks = 0;
        while (blanks < rest.size() && rest.at(blanks).isSpace())
            ++blanks;
        start += line.size() + blanks;
        rest = rest.trimmed();
        // The last line that fits: the same test that ends the loop below,
        // so that a text too long always ends with "...".
        const bool lastLine = height < used + 2 * step;
        if (lastLine && !rest.isEmpty()) {
            // The ellipsis replaces the hyphen. If nothing fits beside it, the line becomes the
            // ellipsis alone.
            if (line.endsWith(u'-'))
                line.chop(1);
            while (!line.isEmpty() && widerWithEllipsis(line))
                line.chop(1);
            line += kEllipsis;
            rest.clear();
        }
        p.lineas.append(plain(line));
        used += step;
        if (lastLine)
            break;
    }
    return p;
}

// Draws lines already composed and returns the height used, the line count times paso. Only the
// rectangle's left and top matter here; the canvas must have the font the paragraph was composed
// with, or the widths no longer hold.
int DibujaParrafoSilabeado(Canvas& canvas, const TRect& rect, const ParrafoSilabeado& parrafo, const QColor& colour)
{
    int used = 0;
    for (const QString& line : parrafo.lineas) {
        canvas.drawText(QPointF(rect.Left, rect.Top + used), line, colour);
        used += parrafo.paso;
    }
    return used;
}

int PintaParrafoSilabeado(Canvas& canvas, const TRect& rect, const QString& text, const QColor& colour)
{
    return DibujaParrafoSilabeado(
        canvas, rect, ComponeParrafoSilabeado(canvas.metrics(), canvas.font(), rect.Width(), rect.Height(), text),
        colour);
}

// Copies the part of the parent's image that lies under the control to the canvas origin, at the
// same size, so it is not scaled. The geometry is in the parent image's coordinates; a null image
// leaves the canvas untouched.
void CopiaFondoDelPadre(Canvas& canvas, const QImage& parentImage, const QRect& controlGeometry)
{
    if (parentImage.isNull())
        return;
    canvas.drawImage(QRectF(QPointF(0, 0), QSizeF(controlGeometry.size())), parentImage, QRectF(controlGeometry));
}
