/*
 * Paints a thermometer element. PintarTermometro gathers the inputs, lets SetUpScale fill a
 * description, writes the optional title note and passes the description to one of two layouts,
 * which read it without changing it. Both layouts cut the Zonas text into zones, cap each bound at
 * Max and pair a zone with its hint by position, so the two lists must keep the same order. The
 * classic layout also leaves marker rectangles and a units-per-pixel factor in the page's marks.
 */
#include "charts/Thermometer.h"

#include "charts/ChartContext.h"
#include "charts/ChartPainter.h"
#include "charts/ChartPrimitives.h"
#include "charts/ThermometerScale.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitGlobal_GR32.h"

#include <algorithm>
#include <cmath>

namespace {

int Round(double v) { return int(RoundHalfEvenInt(v)); }

// Changes the canvas font for whatever is drawn next, so a caller that needs the old font back
// wraps the call in a CanvasStateSaver. The lower limit of 1 is there because QFont needs a point
// size above zero, which a small scale could otherwise round away.
void SetPointSize(Canvas& canvas, int size)
{
    QFont font = canvas.font();
    font.setPointSize(std::max(1, size));
    canvas.setFont(font);
}

QColor Black(int alpha) { return QColor(0, 0, 0, alpha); }

// A drag marker of the objectives panel, kept in the page's marks.
void DragMarker(ChartContext& context, Canvas& canvas, const QRect& rect, int index)
{
    // Without marks the rectangle is still painted, just not stored. The classic layout uses slots
    // 0 and 1 for the value and 2 and 3 for the objective, the even one of each pair being for the
    // Imc scale.
    if (ThermometerMarks* marks = context.Marcas())
        marks->Pdo_Zona[index] = rect;
    const TColor page = QColorToColor(context.PageColour());
    const TColor marker = QColorToColor(context.Pdo_ColorZonas());
    // The second argument is the percentage moved from the first colour towards the last. The fill
    // is thus halfway between page and marker colour, and the edge stays nearer to the page.
    const TColor fill = MixColor(page, 50, marker);
    const TColor edge = MixColor(page, 25, marker);
    PintaRectanguloDegradado(canvas, rect.left(), rect.top(), rect.right(), rect.bottom(), fill, fill, 50,
                             QColorToColor32(ColorToQColor(edge)));
}

} // namespace

void PintarTermometro(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    const ScaleInputs in = ScaleInputsFrom(context);
    const std::optional<ScaleDescription> d = SetUpScale(in);
    if (!d || d->Max == 0)
        return;
    if (!d->TitleNote.isEmpty()) {
        // The saver keeps this larger font from leaking into the layout painted next. The negative
        // height below places the note above the canvas origin, in line with the title.
        CanvasStateSaver saver(canvas);
        SetPointSize(canvas, context.EscalaPixeles(12));
        canvas.drawText(QPointF(context.PxFinalTitulo() + context.EscalaPixeles(10), -context.EscalaPixeles(3)),
                        d->TitleNote, context.ColorTitulo());
    }
    if (in.modoCompacto)
        PintarTermometroCompacto(context, canvas, *d);
    else
        PintarTermometroClasico(context, canvas, frame, *d, in.pintarZonas);
}

void PintarTermometroCompacto(ChartContext& context, Canvas& canvas, const ScaleDescription& d)
{
    auto s = [&](int n) { return context.EscalaPixeles(n); };
    const int width = canvas.size().width();
    const int height = canvas.size().height();
    const int top = context.TopMargin();
    const int r = s(5);

    // The status line inside the title band, right-aligned.
    {
        CanvasStateSaver saver(canvas);
        SetPointSize(canvas, s(context.PageFontSize()));
        const double tw = canvas.textWidth(d.StatusText);
        const double th = canvas.textHeight();
        if (!d.StatusText.isEmpty())
            canvas.drawText(QPointF(width - Round(tw), top - s(3) - Round(1.05 * th)), d.StatusText,
                            context.ColorTitulo());
    }

    // The value box at the right end.
    const int box = Round(1.1 * height);
    PintarBarraZona(context, canvas, width - box, top, width, height, ScaleColour::Grey, d.ValueText, QString(), r,
                    r, false);

    // The zones.
    const int x = width - box - s(10);
    // From here x is the pixel width left for the zones, which ends a gap of 10 scaled pixels
    // before the value box.
    const std::vector<ScaleZone> zones = ParseZoneList(d.Zonas);
    int start = 0;
    for (size_t i = 0; i < zones.size(); ++i) {
        const double upper = std::min(zones[i].upper, d.Max);
        // With Min 0, Max 40 and x 400, a bound of 25 ends at pixel 250, and a closing bound of
        // 1000 is first capped to 40 and ends at 400. The clamp turns a bound below Min into 0.
        const int end = std::clamp(Round(MapRange(false, d.Min, d.Max, upper, 0, x)), 0, x);
        // A zone that ends at or before Min has no width and is skipped. Since start then stays 0,
        // the first visible zone still gets the rounded left corners, and the hint index still
        // counts the skipped one.
        if (end > 0)
            PintarBarraZona(context, canvas, start, top, end, height, zones[i].colour, zones[i].label,
                            PipeItem(d.Hints, int(i) + 1), start == 0 ? r : 0, end == x ? r : 0, false);
        // The first zone that reaches the right end closes the bar; later ones would have no
        // width.
        if (end == x)
            break;
        start = end;
    }

    // The progress marks: a dotted fill from the left up to the value.
    const int t = s(3);
    const TColor mark = MixColor(0xFFFFFF, 70, 0);
    // If t scales to 0, a no longer advances, so the limit on k is what ends the loop, and the max
    // avoids dividing by zero.
    for (int k = 0; k <= width / std::max(1, t); ++k) {
        const int a = s(9) + k * t;
        if (a + t + s(5) > x)
            break;
        // Turns the pixel back into a scale value: with x 400 and a range of 0 to 40, pixel 100
        // stands for 10. A mark is painted as long as its left position does not pass the value.
        if (MapRange(true, 0, x, a, d.Min, d.Max) > d.Value)
            break;
        // Starting one scaled pixel after a leaves the gap between neighbouring marks that makes
        // the fill look dotted.
        PintarBarraZona(context, canvas, s(1) + a, height - s(7) - s(15), a + t, height - s(9), mark, QString(),
                        QString(), s(2), s(2), true);
    }
}

void PintarTermometroClasico(ChartContext& context, Canvas& canvas, const ChartFrame& frame,
                             const ScaleDescription& d, bool pintarZonas)
{
    auto s = [&](int n) { return context.EscalaPixeles(n); };
    const int width = canvas.size().width();
    const int top = frame.TopMargin;
    const int leftPad = frame.LeftPad;
    const QColor textColour = context.ColorTexto();
    const bool isImc = d.Escala == QStringLiteral("Imc");

    // Status (right) and subtitle (centred) on one line; the texts that
    // follow keep the small font.
    SetPointSize(canvas, s(12));
    // The larger font is measured but not drawn with. Its height sets y0 so that both sizes meet
    // at 0.8 of their heights: heights of 20 and 14 give 16 - 11.2, rounded to 5.
    const double h12 = canvas.textHeight();
    SetPointSize(canvas, s(8));
    const double h8 = canvas.textHeight();
    const int y0 = Round(Round(0.8 * h12) - 0.8 * h8);
    const int statusLeft = d.StatusText.isEmpty() ? width : width - Round(canvas.textWidth(d.StatusText));
    if (!d.StatusText.isEmpty())
        canvas.drawText(QPointF(statusLeft, y0), d.StatusText, textColour);
    if (!d.Subtitle.isEmpty()) {
        // Centred, unless it would run into the status: then it ends a gap
        // before it. It never covers the title; with no room between the
        // two it is left out.
        const int subtitleWidth = Round(canvas.textWidth(d.Subtitle));
        const int first = context.PxFinalTitulo() > 0 ? context.PxFinalTitulo() + s(10) : 0;
        const int last = statusLeft - s(10) - subtitleWidth;
        // With width 600, a subtitle of 100 and a status starting at 320, the centred position 250
        // would collide, so the text moves left to 210 at scale 1.
        const int left = std::min((width - subtitleWidth) / 2, last);
        if (left >= first)
            canvas.drawText(QPointF(left, y0), d.Subtitle, textColour);
    }

    const int w = s(10);
    const int x = width - frame.RightPad - leftPad;
    const double range = d.Max - d.Min;
    // Places a scale value on the canvas: with leftPad 10, x 400 and a range of 10 to 50, the
    // value 20 lands at 110.
    auto px = [&](double v) { return leftPad + x * SafeDiv(v - d.Min, range); };

    // Ticks; a label that would reach the right edge is left out.
    for (const double tick : TickValues(d.Min, d.Max)) {
        const int tx = Round(px(tick));
        canvas.drawLine(QPointF(tx, top), QPointF(tx, top + s(15)), QPen(Black(128), 1));
        const QString label = FormatFloat(QStringLiteral("0.#"), tick);
        if (tx + s(3) + canvas.textWidth(label) < width)
            canvas.drawText(QPointF(tx + s(3), top - s(3)), label, textColour);
    }

    // The tube, zone by zone, with a hot zone per hinted zone.
    const std::vector<ScaleZone> zones = ParseZoneList(d.Zonas);
    int start = 0;
    for (size_t i = 0; i < zones.size(); ++i) {
        const double upper = std::min(zones[i].upper, d.Max);
        // This end is counted from leftPad, while start is a canvas position. The first segment
        // therefore begins at the canvas edge and covers the left pad too; with leftPad 10 and end
        // 200 it stops at 210, where the next one starts.
        const int end = Round(x * SafeDiv(upper - d.Min, range));
        if (end > 0) {
            PintarSegmentoTermometro(context, canvas, zones[i].colour, start, top + s(18), leftPad + end,
                                     top + s(22) + 2 * w, 0, zones[i].label, end == x);
            const QString hint = PipeItem(d.Hints, int(i) + 1);
            // The hot zone reaches two unscaled pixels beyond the segment on every side.
            if (!hint.isEmpty())
                context.AgregaZona(QRect(QPoint(start - 2, top + s(18) - 2),
                                         QPoint(leftPad + end + 2, top + s(22) + 2 * w + 2)),
                                   context.LocalTabOrder(), -1, hint);
        }
        if (end == x)
            break;
        start = leftPad + end;
    }

    if (pintarZonas) {
        const QRect marker(QPoint(Round(px(d.Value) - s(5)), top + s(20) + 2 * w + s(5)),
                           QPoint(Round(px(d.Value) + s(5)), top + s(20) + 2 * w + s(15)));
        DragMarker(context, canvas, marker, isImc ? 0 : 1);
    }

    // The value: a bar from the left, the needle and the value text.
    const int t = top + s(5);
    // At scale 1 the tube ends at top + 42 and b is top + 50. The value bar lies below the tube,
    // and the needle runs from top + 38 to top + 54, so it overlaps the tube's lower edge.
    const int b = t + s(20) + 2 * w + s(5);
    const int xv = Round(px(d.Value));
    canvas.fillRect(QRectF(QPointF(leftPad, b - s(2)), QPointF(xv + s(2), b + 2 * s(2))), Black(64));
    canvas.fillRect(QRectF(QPointF(xv + s(2), b - s(4) - s(8)), QPointF(xv + s(3), b + s(4))), Black(64));
    QString valueText = d.ValueText;
    if (d.IncluirObjetivo)
        valueText += u' ' + context.Tra(QStringLiteral("Real"));
    canvas.drawText(QPointF(xv + s(8), t + s(20) + w + s(4) + s(5)), valueText, textColour);

    if (!d.IncluirObjetivo)
        return;
    const double o = d.Objetivo;
    // Units per pixel for the drag charts: a range of 40 over 400 pixels stores 0.1. It is written
    // even when no markers are painted.
    if (ThermometerMarks* marks = context.Marcas())
        marks->Pdo_UnidadesPorPixel[isImc ? 0 : 1] = SafeDiv(range, x);
    const QString objectiveText = d.ObjetivoText + u' ' + context.Tra(QStringLiteral("Objetivo"));
    if (pintarZonas) {
        const QRect marker(QPoint(Round(px(o) - s(5)), t + s(45) + w), QPoint(Round(px(o) + s(5)), t + s(45) + w + s(10)));
        DragMarker(context, canvas, marker, isImc ? 2 : 3);
    }
    const int xo = Round(x * SafeDiv(o - d.Min, range)) + leftPad;
    // The objective gets a row of its own under the value: at scale 1 its bar starts at top + 65,
    // while the value's row ends at top + 54.
    canvas.fillRect(QRectF(QPointF(leftPad, t + s(40) + 2 * w), QPointF(xo, t + s(42) + 2 * w)), Black(64));
    canvas.fillRect(QRectF(QPointF(xo, t + s(36) + 2 * w), QPointF(xo + s(2), t + s(46) + 2 * w)), Black(64));
    canvas.drawText(QPointF(xo + s(8), t + s(45) + 2 * w + s(5) - s(20) + s(4)), objectiveText, textColour);
}
