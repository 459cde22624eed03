/*
 * Turns the measurements of zones, cards, markers and pie sectors into polygons and paints them on
 * a Canvas. Angles are fractions of a turn and all go through PuntoEnCirculoUnidad, so arcs, tube
 * ends and sectors share one zero and one direction. The functions that return points or placed
 * lines draw nothing; the painters call them, and where a shape has a fill, an edge and text they
 * are painted in that order. The ChartContext supplies the page colour, the vivid-colours switch
 * and the pixel scaling, and receives the hot zones. Font changes stay inside a CanvasStateSaver
 * held by the function or its caller.
 */
#include "charts/ChartPrimitives.h"

#include "charts/ChartContext.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/CutTexts.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcStep = 1.0 / 36.0;

int Round(double v) { return int(RoundHalfEvenInt(v)); }

QColor WithAlpha(TColor colour, int alpha)
{
    QColor c = ColorToQColor(colour);
    c.setAlpha(alpha);
    return c;
}

// Steps the canvas font down from `size` points, one point at a time and to
// no less than `smallest`, until the widest of `lines` fits `room` pixels:
// the zone labels were laid out for a narrower face than the design font, so
// a label takes a slightly smaller size before it is ever shortened.
void FitFontToRoom(Canvas& canvas, const QStringList& lines, double room, int size, int smallest)
{
    // This is a copy, so each size must be set on the canvas before widest() can measure with it.
    // The last size tried stays set, and callers hold a CanvasStateSaver for that reason. With
    // size 12 and smallest 8 the tries run 12, 11, 10, 9, 8; text still too wide at 8 just ends
    // the loop, so a caller that must not overrun has to measure again.
    QFont font = canvas.font();
    const auto widest = [&] {
        double w = 0;
        for (const QString& line : lines)
            w = std::max(w, canvas.textWidth(line));
        return w;
    };
    font.setPointSize(std::max(1, size));
    canvas.setFont(font);
    while (size > smallest && widest() > room) {
        font.setPointSize(--size);
        canvas.setFont(font);
    }
}

} // namespace

QPointF PuntoEnCirculoUnidad(double t)
{
    // The quarter turn taken off moves zero from three o'clock to twelve, and as y grows downwards
    // the angle runs clockwise: t = 0.25 gives (1, 0), t = 0.5 gives (0, 1), the bottom. Negative
    // fractions work too, so -0.25 is nine o'clock.
    const double a = 2 * kPi * t - kPi / 2;
    return QPointF(std::cos(a), std::sin(a));
}

void AgregarArcoElipse(QPolygonF& polygon, double x1, double y1, double x2, double y2, double angIni, double angFin)
{
    if (angIni >= angFin)
        return;
    const double hw = (x2 - x1) / 2;
    const double hh = (y2 - y1) / 2;
    auto point = [&](double t) {
        const QPointF u = PuntoEnCirculoUnidad(t);
        return QPointF(x1 + hw + hw * u.x(), y1 + hh + hh * u.y());
    };
    for (double t = angIni;; t += kArcStep) {
        // When the next step would reach the end, the current point and the exact end are added
        // together. The tolerance stops rounding in the repeated additions from adding a point
        // almost on top of the end. From 0.5 to 0.75 there are nine steps, hence ten points.
        if (t + kArcStep >= angFin - 1e-12) {
            polygon << point(t) << point(angFin);
            return;
        }
        polygon << point(t);
    }
}

void PintarBarraZona(ChartContext& context, Canvas& canvas, double x1, double y1, double x2, double y2,
                     TColor colour, const QString& texto, const QString& hint, int radioIzq, int radioDer,
                     bool solido)
{
    // The corners are added clockwise from the bottom left: up the left end, across the top, down
    // the right end. Both branches of each end must keep that order, or the outline would cross
    // itself.
    QPolygonF polygon;
    if (radioIzq <= 0) {
        // A straight end is drawn one pixel inside the bar, so two straight ends that meet at the
        // same x leave two pixels between them.
        polygon << QPointF(x1 + 1, y2) << QPointF(x1 + 1, y1);
    } else {
        AgregarArcoElipse(polygon, x1, y2 - 2 * radioIzq, x1 + 2 * radioIzq, y2, 0.5, 0.75);
        AgregarArcoElipse(polygon, x1, y1, x1 + 2 * radioIzq, y1 + 2 * radioIzq, -0.25, 0);
    }
    if (radioDer <= 0) {
        polygon << QPointF(x2 - 1, y1) << QPointF(x2 - 1, y2);
    } else {
        AgregarArcoElipse(polygon, x2 - 2 * radioDer, y1, x2, y1 + 2 * radioDer, 0, 0.25);
        AgregarArcoElipse(polygon, x2 - 2 * radioDer, y2 - 2 * radioDer, x2, y2, 0.25, 0.5);
    }
    const TColor page = QColorToColor(context.PageColour());
    const TColor fill = solido ? colour : MixColor(colour, context.ColoresVivos() ? 60 : 80, page);
    canvas.fillPolygon(polygon, QBrush(ColorToQColor(fill)), Qt::WindingFill);

    if (!texto.isEmpty()) {
        CanvasStateSaver saver(canvas);
        const QColor textColour = ColorToQColor(MixColor(0, 50, colour));
        const double w = x2 - x1;
        const int elementWidth = canvas.size().width();
        QFont font = canvas.font();
        // The bar's place decides its role: one that ends at least 5 unscaled pixels before the
        // bitmap's right edge is an ordinary zone, and one that reaches further is the value box.
        if (x2 <= elementWidth - 5) {
            font.setPointSize(context.EscalaPixeles(12));
            canvas.setFont(font);
            // The label starts 5 pixels into the zone and keeps 2 from its
            // end. A zone too narrow for its label even at the smallest size
            // shows none (its hint still names it) rather than a cut one.
            const int left = context.EscalaPixeles(5);
            const double room = w - left - context.EscalaPixeles(2);
            FitFontToRoom(canvas, {texto}, room, context.EscalaPixeles(12), context.EscalaPixeles(8));
            if (canvas.textWidth(texto) <= room)
                canvas.drawText(QPointF(Round(x1 + left), Round(y1)), texto, textColour);
        } else {
            font.setPointSize(context.EscalaPixeles(14));
            canvas.setFont(font);
            // The value box: smaller steps until the value with its unit fits.
            FitFontToRoom(canvas, {texto}, w - context.EscalaPixeles(4), context.EscalaPixeles(14),
                          context.EscalaPixeles(8));
            // The limit is passed as a position, not a width: with a bitmap of 400 and a box of 60
            // it is 340, which leaves just the box's 60 pixels up to the right edge.
            const QString shown = RecortaTextoAlAnchoDelBitmap(canvas, texto, elementWidth - Round(w));
            // Only a text that really lost characters is noted, together with what was shown in
            // its place.
            if (shown != texto)
                NoteCutText(texto, shown);
            const double tw = canvas.textWidth(shown);
            const double th = canvas.textHeight();
            // The text height counts as a tenth more than measured, which lifts the value slightly
            // above the middle: in a box 40 high a text of 20 starts at 9, not 10.
            canvas.drawText(QPointF(Round(x1 + (w - tw) / 2), Round(y1 + (y2 - y1 - 1.1 * th) / 2)), shown,
                            textColour);
        }
    }
    // Independent of the label, so a zone whose text was empty or did not fit still answers with
    // its hint.
    if (!hint.isEmpty())
        context.AgregaZona(QRect(QPoint(Round(x1), Round(y1)), QPoint(Round(x2), Round(y2))),
                           context.LocalTabOrder(), -1, hint);
}

void PintarSegmentoTermometro(ChartContext& context, Canvas& canvas, TColor colour, double x1, double y1, double x2,
                              double y2, double radio, const QString& texto, bool ultimo)
{
    const double w = x2 - x1;
    const double hgt = y2 - y1;
    const double h = hgt / 2;
    const bool vivos = context.ColoresVivos();
    const QColor fill = vivos ? WithAlpha(MixColor(colour, 5, 0xFFFFFF), 114)
                              : WithAlpha(MixColor(colour, 25, 0xFFFFFF), 64);

    // The band, row by row from the bottom up, each row between the left
    // curve and the same curve moved to the right end (its last pixel
    // included). The rows are drawn as one staircase polygon of that shape.
    {
        struct Row
        {
            int y;
            double left, right;
        };
        std::vector<Row> rows;
        // Starts at the bottom of the curve (t = 0.5 gives y2). Each step then adds the pixel rows
        // between the last row reached and its own, so no row is added twice and a step that stays
        // in the same row adds none.
        int previous = Round(y1 + h + h * PuntoEnCirculoUnidad(0.5).y());
        // The margin keeps accumulated rounding from letting in the step at t = 1, so 17 steps run
        // between the bottom and the top.
        for (double t = 0.5 + kArcStep; t < 1 - 1e-9; t += kArcStep) {
            const QPointF u = PuntoEnCirculoUnidad(t);
            const int row = Round(y1 + h + h * u.y());
            const double left = x1 + radio + radio * u.x();
            // Both ends move with the same u.x(), so all rows have equal length. For x1 = 0, x2 =
            // 100 and radio = 10 the middle row runs from 0 to 81, while rows near the bottom or
            // top approach 10 to 91. The right end is therefore hollow where the left one bulges.
            const double right = x2 - radio + radio * u.x() + 1;
            for (int y = previous - 1; y >= row; --y)
                rows.push_back({y, left, right});
            previous = std::min(previous, row);
        }
        if (!rows.empty()) {
            QPolygonF band;
            // Each row gives its lower and then its upper corner, which makes the steps. The right
            // side is walked in reverse so that the polygon closes without crossing, and a single
            // fill keeps the translucent colour even.
            for (const Row& r : rows) // up the left side
                band << QPointF(r.left, r.y + 1) << QPointF(r.left, r.y);
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) // down the right side
                band << QPointF(it->right, it->y) << QPointF(it->right, it->y + 1);
            canvas.fillPolygon(band, QBrush(fill), Qt::WindingFill);
        }
    }

    // The open outline: bottom, left end, top; with the last zone the right
    // end closes the tube.
    QPolygonF outline;
    outline << QPointF(x2 - radio, y2);
    for (double t = 0.5; t <= 1 + 1e-9; t += 1.0 / 64) {
        const QPointF u = PuntoEnCirculoUnidad(t);
        outline << QPointF(x1 + radio + radio * u.x(), y1 + h + h * u.y());
    }
    outline << QPointF(x2 - radio, y1);
    // The stroke is left open, so this last point draws the right end as a straight line at x2 -
    // radio.
    if (ultimo)
        outline << QPointF(x2 - radio, y2);
    canvas.strokePolyline(outline, QPen(QColor(Qt::white), 1), false);

    if (texto.isEmpty())
        return;
    QString text = texto;
    // Line feeds are dropped after the codes become carriage returns, so a CR LF pair counts as
    // one break. Empty lines survive the split and keep their height in the block.
    text.replace(QStringLiteral("<13>"), QStringLiteral("\r"));
    text.remove(u'\n');
    const QStringList lines = text.split(u'\r');
    // The curves take one radio at each end; with TermometroTipo2 one more is kept free. This
    // limit decides both the font size and whether a line is drawn.
    const double room = w - 2 * radio - (context.TermometroTipo2() ? radio : 0);
    CanvasStateSaver saver(canvas);
    const int size = canvas.font().pointSize();
    // The label may shrink to three quarters of the current size in whole points: 12 goes down to
    // 9 at the least, 10 to 7.
    FitFontToRoom(canvas, lines, room, size, std::max(1, size * 3 / 4));
    const double lineHeight = canvas.textHeight();
    double y = y1 + hgt / 2 - lines.size() * lineHeight / 2;
    for (const QString& line : lines) {
        // A zone too narrow for its label even at the smallest size shows
        // none (its hint still names it) rather than a cut one.
        if (canvas.textWidth(line) > room) {
            // A skipped line still takes its height, so the others stay where the centred block
            // put them.
            y += canvas.textHeight();
            continue;
        }
        // Centres on the middle row of the band, not on x1 to x2: with w = 100, radio = 10 and a
        // text of 40 the offset is 20, so the text covers 20 to 60 of a row that runs from 0 to
        // 81.
        const int offset = Round((w - 2 * radio - canvas.textWidth(line)) / 2);
        canvas.drawText(QPointF(Round(x1 + offset), Round(y)), line, context.ColorTexto());
        y += canvas.textHeight();
    }
}

QPolygonF TarjetaOutline(double x1, double y1, double x2, double y2, double radio, bool fondoRecto)
{
    // Each arc is inscribed in a box of side 2 * r, so radio = 4 gives corners of radius 8 in
    // boxes of 16. The corners follow clockwise from the top left, and the straight sides are
    // simply the joins between them.
    const double r = 2 * radio;
    QPolygonF polygon;
    AgregarArcoElipse(polygon, x1, y1, x1 + 2 * r, y1 + 2 * r, -0.25, 0);
    AgregarArcoElipse(polygon, x2 - 2 * r, y1, x2, y1 + 2 * r, 0, 0.25);
    if (fondoRecto) {
        polygon << QPointF(x2, y2) << QPointF(x1, y2);
    } else {
        AgregarArcoElipse(polygon, x2 - 2 * r, y2 - 2 * r, x2, y2, 0.25, 0.5);
        AgregarArcoElipse(polygon, x1, y2 - 2 * r, x1 + 2 * r, y2, 0.5, 0.75);
    }
    return polygon;
}

std::vector<TarjetaLinea> TarjetaLayout(ChartContext& context, Canvas& canvas, double x1, double y1, double x2,
                                        double y2, double radio, TColor colour, const QString& lineas, bool grande)
{
    CanvasStateSaver saver(canvas);
    QString items = lineas;
    const bool tresColumnas = items.startsWith(QStringLiteral("%AE%"));
    if (tresColumnas)
        items.remove(0, 4);

    const QColor titleColour = ColorToQColor(MixColor(0, 50, colour));
    const QColor restColour = ColorToQColor(MixColor(RgbColour(128, 128, 128), 40, colour));
    const double w = x2 - x1;
    std::vector<TarjetaLinea> out;
    double y = y1 + context.EscalaPixeles(5);
    double yLinea2 = y;
    for (int i = 1; i <= 7; ++i) {
        // Taken before the check for an empty item, so the second column has its starting height
        // even when item 2 is empty. The return to it at item 5 comes before that check for the
        // same reason.
        if (i == 2)
            yLinea2 = y;
        if (tresColumnas && i == 5)
            y = yLinea2;
        const QString item = PipeItem(items, i);
        if (item.isEmpty())
            continue;
        const bool big = i == 1 || grande;
        TarjetaLinea line;
        line.index = i;
        line.pointSize = context.EscalaPixeles(big ? 11 : 10);
        line.colour = big ? titleColour : restColour;
        QFont font = canvas.font();
        font.setPointSize(std::max(1, line.pointSize));
        // The canvas must carry the line's font before the height and widths are measured; the
        // saver above puts the old font back on return.
        canvas.setFont(font);
        const double th = canvas.textHeight();
        if (tresColumnas) {
            // The three-column layout only centres its items on x: in a card 200 wide at 50, 100
            // or 150 from the left. It neither checks the bottom edge nor shrinks a wide item.
            const double centre = i == 1 ? x1 + 0.5 * w : (i <= 4 ? x1 + 0.25 * w : x1 + 0.75 * w);
            line.text = item;
            line.pos = QPointF(Round(centre - canvas.textWidth(item) / 2), Round(y));
        } else if (y + th >= y2) {
            line.text = QStringLiteral("...");
            line.overflow = true;
            line.pos = QPointF(Round(x2 - radio - canvas.textWidth(line.text)), Round(y2 - radio - 0.8 * th));
        } else {
            line.text = item;
            line.pos = QPointF(Round(x1 + context.EscalaPixeles(8)), Round(y));
            // A line wider than the card is written smaller, so that it ends inside the card.
            const double room = x2 - radio - line.pos.x();
            const double width = canvas.textWidth(item);
            // Scales the size by the ratio of room to width and rounds down: 10 points with 90
            // pixels for a text of 120 gives 7. The row height below still uses the unshrunk font,
            // so the spacing does not change.
            if (room > 0 && width > room)
                line.pointSize = std::max(1, int(std::floor(line.pointSize * room / width)));
        }
        out.push_back(line);
        // The title advances by its full height and later lines by one scaled pixel less. An item
        // replaced by dots advances as well.
        y += i == 1 ? th : th - context.EscalaPixeles(1);
    }
    return out;
}

void PintarTarjeta(ChartContext& context, Canvas& canvas, double x1, double y1, double x2, double y2, double radio,
                   TColor colour, const QString& lineas, const QString& hint, bool grande, bool fondoRecto)
{
    const QPolygonF outline = TarjetaOutline(x1, y1, x2, y2, radio, fondoRecto);
    const TColor page = QColorToColor(context.PageColour());
    canvas.fillPolygon(outline, QBrush(ColorToQColor(MixColor(colour, context.ColoresVivos() ? 60 : 80, page))),
                       Qt::WindingFill);
    canvas.strokePolyline(outline, QPen(QColor(Qt::white), 1), true);

    const std::vector<TarjetaLinea> lines = TarjetaLayout(context, canvas, x1, y1, x2, y2, radio, colour, lineas, grande);
    if (!lines.empty()) {
        CanvasStateSaver saver(canvas);
        for (const TarjetaLinea& line : lines) {
            QFont font = canvas.font();
            // Sets the size the layout chose on the same canvas font it measured with; another
            // family here would make the computed positions and widths wrong.
            font.setPointSize(std::max(1, line.pointSize));
            canvas.setFont(font);
            canvas.drawText(line.pos, line.text, line.colour);
        }
    }
    if (!hint.isEmpty())
        context.AgregaZona(QRect(QPoint(Round(x1), Round(y1)), QPoint(Round(x2), Round(y2))),
                           context.LocalTabOrder(), -1, hint);
}

QPolygonF MarcaPentagonoPoints(double x, double y, double radio)
{
    QPolygonF points;
    const QPointF centre(x, y);
    auto at = [&](double t) {
        const QPointF u = PuntoEnCirculoUnidad(t);
        return QPointF(centre.x() + radio * u.x(), centre.y() + radio * u.y());
    };
    double t = 0;
    for (int k = 0; k <= 5; ++k) {
        // Each corner is replaced by two points 1/30 of a turn (12 degrees) to either side, all on
        // the circle. The corner at 0.2, or 72 degrees, becomes points at 60 and 84 degrees. The
        // sixth pass repeats the first pair.
        points << at(t - 1.0 / 30) << at(t + 1.0 / 30);
        t += 0.2;
    }
    return points;
}

void PintarMarcaPentagono(Canvas& canvas, TColor32 colorRelleno, double x, double y, double radio,
                          TColor32 colorBorde)
{
    const QPolygonF points = MarcaPentagonoPoints(x, y, radio);
    // Only the value 0 skips a part; a non-zero colour whose alpha is 0 still goes to the canvas.
    if (colorRelleno != 0)
        canvas.fillPolygon(points, QBrush(Color32ToQColor(colorRelleno)), Qt::WindingFill);
    if (colorBorde != 0)
        canvas.strokePolyline(points, QPen(Color32ToQColor(colorBorde), 1), true);
}

QPolygonF Pie32Polygon(const QPointF& centro, double radio, double angIni, double angFin)
{
    // From radius 32 upwards a step covers about 2 * pi, some 6 pixels of arc, whatever the size;
    // smaller sectors keep 32 steps a turn so that they still look round.
    const double step = 1.0 / (radio < 32 ? 32.0 : radio);
    QPolygonF polygon;
    if (angIni != 0 && angFin != 1)
        polygon << centro;
    auto at = [&](double t) {
        const QPointF u = PuntoEnCirculoUnidad(t);
        return QPointF(centro.x() + radio * u.x(), centro.y() + radio * u.y());
    };
    // An empty range yields at most the centre point, never an arc.
    if (angIni >= angFin)
        return polygon;
    double a = angIni;
    while (a < angFin) {
        polygon << at(a);
        a += step;
    }
    // The loop stops short of the end, so this point puts the edge at the exact angle. From 0.25
    // to 0.5 with radius 10 there are eight loop points and this one, after the centre.
    polygon << at(angFin);
    return polygon;
}

void MyPie32(ChartContext& context, Canvas& canvas, const QPointF& centro, double radio, double angIni,
             double angFin, TColor colour, bool withShadow)
{
    const QPolygonF polygon = Pie32Polygon(centro, radio, angIni, angFin);
    if (withShadow) {
        const double bottom = canvas.size().height();
        QPolygonF shadow;
        for (const QPointF& p : polygon) {
            // Heights above the bottom edge shrink to a third, and the point moves right by half
            // of what remains. With bottom = 300 the point (100, 200) lands at (116.5, 267). The
            // shadow is painted first so that the sector lies over it.
            const double y = bottom + (p.y() - bottom) * 0.33;
            shadow << QPointF(p.x() - (y - bottom) * 0.5, y);
        }
        canvas.fillPolygon(shadow, QBrush(QColor(0, 0, 0, 16)), Qt::WindingFill);
        canvas.strokePolyline(shadow, QPen(QColor(0, 0, 0, 16), 1), true);
    }
    canvas.fillPolygon(polygon, QBrush(WithAlpha(colour, context.ColoresVivos() ? 132 : 32)), Qt::WindingFill);
    canvas.strokePolyline(polygon, QPen(WithAlpha(colour, 128), 1), true);
}
