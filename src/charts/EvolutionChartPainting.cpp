// Painting of the evolution chart: background, the body of each chart type,
// date axis, day labels, fading edges, margins, value axis line, title,
// legend and the glow around the hovered zone.

#include "charts/EvolutionChart.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/canvas/Canvas.h"

#include <QDate>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace evolution;

namespace {

constexpr TColor Navy = Colors::clNavy;
// The date axis line, its ticks and the underlines of bar groups.
const QColor AxisColour(0, 0, 0x7F);
const QString CRLF = QStringLiteral("\r\n");

int roundToInt(double v)
{
    return int(RoundHalfEvenInt(v));
}

QColor withAlpha(const QColor& c, int alpha)
{
    // Replaces the alpha the colour had instead of scaling it.
    QColor r = c;
    r.setAlpha(std::clamp(alpha, 0, 255));
    return r;
}

QColor withAlpha(TColor c, int alpha)
{
    return withAlpha(ColorToQColor(c), alpha);
}

} // namespace

// One paint: the canvas and the sizes every step shares.
struct EvolutionChart::Painting
{
    // A reference, not a copy: the panel types call Escalar while painting, and margins or scale
    // ends read through it afterwards are those of the current series. Values held in locals from
    // before such a call would be out of date.
    EvolutionChart& g;
    Canvas& c;
    int W;
    int H;
    int s;

    QPen pen(const QColor& color) const { return QPen(color, 1); }

    // The raster engine hands a translucent shape of many rows to its thread
    // pool, which costs far more than blending the few pixels of a one-pixel
    // column: tall columns and rectangles go in bands of at most this many
    // rows, which blend the same pixels.
    static constexpr int RowsPerBand = 64;

    void line(int x1, int y1, int x2, int y2, const QColor& color)
    {
        // Only vertical lines are split. Rows 0 to 218 go as 0-63, 64-127, 128-191 and 192-218; no
        // row belongs to two bands, since a translucent colour would show darker where they
        // overlap.
        if (x1 == x2 && std::abs(y2 - y1) >= RowsPerBand) {
            if (y2 < y1)
                std::swap(y1, y2);
            for (int y = y1; y <= y2; y += RowsPerBand)
                c.drawLine(QPointF(x1 + 0.5, y + 0.5), QPointF(x1 + 0.5, std::min(y + RowsPerBand - 1, y2) + 0.5),
                           pen(color));
            return;
        }
        // With the half pixel added, a pen one pixel wide covers exactly the addressed pixels.
        c.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5), pen(color));
    }
    // Every row from y1 to y2 and every column from x1 to x2, ends included.
    void fill(int x1, int y1, int x2, int y2, const QColor& color)
    {
        if (x2 < x1)
            std::swap(x1, x2);
        if (y2 < y1)
            std::swap(y1, y2);
        // The ends are included while a rectangle's width and height are not, hence the + 1: x
        // from 3 to 5 is three columns.
        for (int y = y1; y <= y2; y += RowsPerBand)
            c.fillRect(QRectF(x1, y, x2 - x1 + 1, std::min(RowsPerBand, y2 - y + 1)), color);
    }
    void text(double x, double y, const QString& t, const QColor& color) { c.drawText(QPointF(x, y), t, color); }
    int textWidth(const QString& t) const { return int(std::ceil(c.textWidth(t))); }
    int textHeight() const { return int(std::ceil(c.textHeight())); }
    // The text measures above use the font set last, so this must come before measuring. dateAxis
    // relies on the size its caller has set.
    void setSize(double points) { c.setFont(g.FontOfSize(points)); }

    bool hasHostImage() const { return !g.HostImage.isNull(); }
    QColor ColorDeFondoEn(int x, int y) const
    {
        const QPoint p = QPoint(x, y) + g.HostOrigin;
        if (!g.HostImage.rect().contains(p))
            return g.ImageColour;
        return g.HostImage.pixelColor(p);
    }
    // A column of the host's picture blended over the chart with the alpha.
    void hostColumn(int x, int alpha)
    {
        // Chart column x lies at x + HostOrigin.x() in the host's picture, and the chart's top row
        // at HostOrigin.y().
        const QRect source(x + g.HostOrigin.x(), g.HostOrigin.y(), 1, H);
        const QRect inside = source.intersected(g.HostImage.rect());
        CanvasStateSaver saver(c);
        // At 255 the column replaces what the chart drew there, at lower values it mixes with it.
        // The saver restores the opacity on return.
        c.setOpacity(std::clamp(alpha, 0, 255) / 255.0);
        // Where the host's picture does not cover the whole column, the image colour goes
        // underneath, so the uncovered part fades as well.
        if (inside != source)
            c.fillRect(QRectF(x, 0, 1, H), g.ImageColour);
        if (!inside.isEmpty())
            c.drawImage(QRectF(inside.translated(-g.HostOrigin)), g.HostImage, QRectF(inside));
    }

    bool isSelectedDay(TDateTime day) const
    {
        // Only the selected day carries a time; the days in TD are whole already. 0 means that
        // nothing is selected and matches no day.
        return g.SelectedDay != 0 && std::floor(g.SelectedDay) == day;
    }
    QColor bandColour() const { return withAlpha(MixColor(g.ColorLinea, 20, QColor(Qt::black)), 64); }
    void band(int x1, int y1, int x2, int y2) { fill(x1, y1, x2, y2, bandColour()); }

    // Texts.
    QString dayText(const QString& format, TDateTime day, bool plain) const
    {
        // The plain form goes past the translation hooks; only type 3 asks for it.
        return plain ? CapitalizeWords(FormatDateTime(format, day)) : g.translatedDate(format, day);
    }
    QString valueHint(const tCampo& series, TDateTime day, double v) const
    {
        // The second line reads like "72 kg de Peso". Without a unit two spaces would meet before
        // "de", which the replacement reduces to one.
        return g.translatedDate(QStringLiteral("d mmm yyyy"), day) + CRLF + FormatFloat(QStringLiteral("0.##"), v)
               + ReplaceAll(QLatin1Char(' ') + series.Unidad.trimmed() + QLatin1Char(' ') + g.translate(QStringLiteral("de"))
                                + QLatin1Char(' ') + g.translate(series.Texto),
                            QStringLiteral("  "), QStringLiteral(" "));
    }
    QString plainValueHint(const tCampo& series, TDateTime day, double v) const
    {
        // Type 3's hint: the same layout as valueHint, but "de" and the series name stay
        // untranslated.
        return g.translatedDate(QStringLiteral("d mmm yyyy"), day) + CRLF + FormatFloat(QStringLiteral("0.##"), v)
               + ReplaceAll(QLatin1Char(' ') + series.Unidad.trimmed() + QStringLiteral(" de ") + series.Texto,
                            QStringLiteral("  "), QStringLiteral(" "));
    }
    QString startHint(const tCampo& series, TDateTime day, double v) const
    {
        // Used for the oldest day of type 2, which has no older day to compare with, so it gives
        // the value and not a change.
        return g.translatedDate(QStringLiteral("d mmm yyyy"), day) + CRLF + FormatFloat(QStringLiteral("0.##"), v)
               + ReplaceAll(QLatin1Char(' ') + series.Unidad + QStringLiteral(" de "), QStringLiteral("  "),
                            QStringLiteral(" "))
               + g.translate(series.Texto);
    }
    QString changeHint(const tCampo& series, TDateTime day, double days, const QString& change) const
    {
        // Three lines: the date, the days elapsed since the compared value, and the change. The
        // change arrives as formatted text, so the hint shows the same sign and digits as the
        // bar's label.
        return g.translatedDate(QStringLiteral("d mmm yyyy"), day) + CRLF + g.translate(QStringLiteral("En"))
               + QLatin1Char(' ') + FormatFloat(QStringLiteral(",0"), days) + QLatin1Char(' ')
               + g.translate(QStringLiteral("días")) + CRLF + change
               + ReplaceAll(QLatin1Char(' ') + g.translate(series.Unidad) + QLatin1Char(' ')
                                + g.translate(QStringLiteral("en")) + QLatin1Char(' '),
                            QStringLiteral("  "), QStringLiteral(" "))
               + g.translate(series.Texto);
    }

    void background();
    void dateAxis(int left, int width, int panels, bool plain);
    void fadingEdges(int left, int width, bool panel, int panelGap);
    void valueAxisLine(int left);
    void valueLabels(int x);
    void titleAndLegend();
    void glow();

    // Line types.
    void lines(bool differences, bool visits);
    void panelLines();
    // Bar types.
    void bars();
    void panelBars();
};

void EvolutionChart::Painting::background()
{
    if (hasHostImage()) {
        // Laid down first because the host's picture may end inside the chart. The picture is then
        // shifted back by its origin: with an origin of (100, 50) it is drawn at (-100, -50), and
        // the part behind the chart lands in place.
        c.fillRect(QRectF(0, 0, W, H), g.ImageColour);
        c.drawImage(QPointF(-g.HostOrigin.x(), -g.HostOrigin.y()), g.HostImage);
    } else {
        // A translucent image colour would let the previous painting show through.
        QColor opaque = g.ImageColour;
        opaque.setAlpha(255);
        c.fillRect(QRectF(0, 0, W, H), opaque);
    }
}

// The date axis over a width starting at `left`; `panels` divides
// every density (the panel types).
void EvolutionChart::Painting::dateAxis(int left, int width, int panels, bool plain)
{
    const int MI = g.MargenInferiorEnPixels;
    const int ya = H + 3 * s - MI;
    line(left, ya, left + width, ya, AxisColour);
    const double dpp = g.DiasPorPixel;
    // Days per pixel 0 or below put every day at one place: no ticks.
    if (!(dpp > 0))
        return;
    // A panel compresses the axis by the number of panels: its rules go by
    // the days per pixel of the panel.
    const double density = panels > 1 ? panels * dpp : dpp;
    // Panels need their own mapping, with their left edge and compressed scale; a single chart
    // uses the full width.
    const auto x = [&](double d) {
        return panels > 1 ? g.DiaAPixelEnPanel(left, width, panels, float(d)) : g.DiaAPixel(float(d));
    };
    const auto tick = [&](int px) { line(px, ya, px, ya + 3 * s, AxisColour); };
    const auto label = [&](int px, const QString& t) { text(px - textWidth(t) / 2.0, ya + s, t, g.FontColour); };
    // The loop walks from the right edge back in time. With an edge at 45000.4, a width of 600 and
    // 0.5 days per pixel it runs from 45001 down to 44700, so it also covers the part-days at both
    // ends.
    const double first = std::ceil(g.DiaEnUltimoPixel);
    const double last = std::floor(g.DiaEnUltimoPixel - (panels > 1 ? panels * dpp * width : W * dpp));
    // The leading space in each sample text keeps neighbouring labels apart.
    const int yearWidth4 = textWidth(QStringLiteral(" 2088"));
    const int yearWidth2 = textWidth(QStringLiteral(" 88"));
    const int monthWidth = textWidth(QStringLiteral(" MMM"));
    for (double d = first; d >= last;) {
        const QDate date = ToQDate(d);
        const int day = date.day();
        // From 0.1 days per pixel on only the 1st, 8th, 15th and 22nd can
        // get a tick: skip straight to the next of them.
        if (density >= 0.1 && day != 1 && day != 8 && day != 15 && day != 22) {
            // The 27th goes back 5 days to the 22nd, the 5th goes back 4 to the 1st. The day is
            // none of the four targets here, so the step is at least 1 and the loop cannot stall.
            const int target = day > 22 ? 22 : day > 15 ? 15 : day > 8 ? 8 : 1;
            d -= day - target;
            continue;
        }
        const int px = x(d);
        bool done = false;
        if (day == 1 && date.month() == 1) {
            tick(px);
            // The year is written with four digits, with two, or not at all, depending on the
            // room: at 5 days per pixel a year has 73 pixels. If neither fits, done stays false
            // and 1 January is treated like the first of any other month.
            const double pixelsPerYear = 365.0 / density;
            QString t;
            if (yearWidth4 < pixelsPerYear)
                t = dayText(QStringLiteral("yyyy"), d, plain);
            else if (yearWidth2 < pixelsPerYear)
                t = dayText(QStringLiteral("yy"), d, plain);
            if (!t.isEmpty()) {
                label(px, t);
                done = true;
            }
        }
        if (!done && day == 1) {
            if (density < 5)
                tick(px);
            // With a sample text 28 pixels wide, months are named below about 1.14 days per pixel.
            if (monthWidth < 32.0 / density) {
                label(px, dayText(QStringLiteral("mmm"), d, plain));
                done = true;
            }
        }
        // Below 0.4 the weekly ticks are more than 17 pixels apart.
        if (!done && (day == 8 || day == 15 || day == 22) && density < 0.4)
            tick(px);
        // Below 0.1 each day has more than 10 pixels, enough for a tick of its own.
        if (!done && density < 0.1)
            tick(px);
        d -= 1;
    }
}

// Fading strips at both ends of the plot, the margin left of it and, for a
// panel after the first, the gap before it.
void EvolutionChart::Painting::fadingEdges(int left, int width, bool panel, int panelGap)
{
    const int PD = g.PixelsDegradado;
    const int MIz = g.MargenIzquierdoEnPixels;
    for (int k = 1; k <= PD; ++k) {
        // The cover grows evenly towards the outside: with 25 steps the first has alpha 10 and the
        // last 255. Content that is scrolled past the edge thus vanishes gradually, which works
        // only if the body is painted before this.
        const int alpha = std::clamp(roundToInt(255.0 / PD * k), 0, 255);
        const int xd = left + width + k - PD;
        if (hasHostImage())
            hostColumn(xd, alpha);
        else
            line(xd, 0, xd, H, withAlpha(g.ImageColour, alpha));
        // Mirrors the right strip: the last step, fully opaque, falls on the edge of the left
        // margin.
        const int xi = left + MIz + PD - k;
        // Only panels show the host's picture on the left. The full-width types fade into the
        // image colour there, the same colour the margin is filled with below.
        if (panel && hasHostImage())
            hostColumn(xi, alpha);
        else
            line(xi, 0, xi, H, withAlpha(g.ImageColour, alpha));
    }
    QColor opaque = g.ImageColour;
    opaque.setAlpha(255);
    const auto margin = [&](int x1, int x2) {
        if (x2 < x1)
            return;
        if (panel && hasHostImage()) {
            for (int x = x1; x <= x2; ++x)
                hostColumn(x, 255);
        } else {
            fill(x1, 0, x2, H, opaque);
        }
    };
    margin(left, left + MIz);
    // Clears the gap to the previous panel, into which bars or markers may have reached. Panels
    // are painted from left to right, so this happens after the previous one is finished.
    if (panel && left > 0)
        margin(left - panelGap - 1, left - 1);
}

void EvolutionChart::Painting::valueAxisLine(int left)
{
    // Lies inside the margin that fadingEdges fills, so it has to be drawn after it.
    const int x = left + g.MargenIzquierdoEnPixels - 1;
    line(x, g.MargenSuperiorTitulo, x, H - g.MargenInferiorEnPixels, withAlpha(Navy, 255));
    if (g.ValoresEnEje)
        valueLabels(x);
}

// Round values of the current value range, right-aligned before the axis
// line at x with a tick each: about four of them, a step of 1, 2, 2.5 or 5
// times a power of ten.
void EvolutionChart::Painting::valueLabels(int x)
{
    const double range = g.ScaleMax - g.ScaleMin;
    // Written as a negation so that a range that is not a number is refused too. The logarithm
    // below needs a positive, finite value.
    if (!(range > 0) || !std::isfinite(range))
        return;
    // For a scale from 58 to 80 the range is 22 and a quarter is 5.5; the power is 1, and since
    // 5.5 exceeds 2.5 the step stays 5. The labels are 60, 65, 70, 75 and 80.
    const double rough = range / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 5 * power;
    for (double m : {1.0, 2.0, 2.5})
        if (rough <= m * power) {
            step = m * power;
            break;
        }
    CanvasStateSaver saver(c);
    setSize(g.ChartFont.pointSizeF() * s);
    const int th = textHeight();
    // Half a text height is kept free at both ends, so no label runs into the title or below the
    // axis.
    const int top = g.MargenSuperiorTitulo + th / 2;
    const int bottom = H - g.MargenInferiorEnPixels - th / 2;
    // The tiny allowance keeps the top label when repeated addition has pushed v slightly past
    // ScaleMax.
    for (double v = std::ceil(g.ScaleMin / step) * step; v <= g.ScaleMax + step * 1e-9; v += step) {
        const int y = g.ValorAPixel(float(v));
        if (y < top || y > bottom)
            continue;
        // Adding steps can leave a minute remainder where 0 is meant; it is set to 0 so that it
        // cannot be written as a negative zero.
        const QString t = FormatFloat(QStringLiteral("#,##0.##"), std::abs(v) < step * 1e-9 ? 0.0 : v);
        line(x - 2 * s, y, x, y, withAlpha(Navy, 255));
        text(x - 3 * s - textWidth(t), y - th / 2.0, t, ColorToQColor(Navy));
    }
}

void EvolutionChart::Painting::titleAndLegend()
{
    setSize(g.TamanoFuenteTitulo);
    const int titleHeight = textHeight();
    text(g.MargenIzquierdoEnPixels / 4, -roundToInt(0.2 * titleHeight), g.Titulo,
          MixColor(g.ColorFondo, 75, ColorToQColor(Navy)));
    // The legend may not come further left than this, which keeps it clear of the title. The width
    // must be taken here, while the title's font is still set.
    const int limit = textWidth(g.Titulo) + g.MargenIzquierdoEnPixels + g.PixelsDegradado + 35;
    if (g.TipoDeGrafico == -1 || g.Campos.empty())
        return;
    setSize(10 * s);
    const QColor legendColour = MixColor(g.ImageColour, 75, QColor(Qt::black));
    const int lineHeight = textHeight();
    const int y0 = -roundToInt(0.2 * lineHeight);
    // The legend is built from the right edge leftwards, with J as the right end of the next item.
    int J = W - g.MargenDerechoEnPixels / 4;
    const int type = g.TipoDeGrafico;
    // Placing the last series first makes the legend read in series order from left to right, like
    // the panels. In types 1, 2 and 6 the first series is the rightmost bar of its day, so their
    // legend runs the other way; type 7 shares that order and the box key.
    const bool reversed = type == 0 || type == 3 || type == 4 || type == 5;
    const bool lineKey = type == 0 || type == 3 || type == 4;
    const int n = int(g.Campos.size());
    for (int k = 0; k < n; ++k) {
        const tCampo& series = g.Campos[size_t(reversed ? n - 1 - k : k)];
        const QString name = g.translate(series.Texto.isEmpty() ? series.Campo : series.Texto);
        J -= textWidth(name);
        // Stops at the first name that does not fit, so a shorter one after it is left out as
        // well.
        if (J < limit)
            break;
        text(J, y0, name, legendColour);
        J -= 5 * s;
        if (lineKey) {
            // Centre of the key: a small square on a line that reaches 5 * s to each side. The
            // next item then starts 24 * s further left.
            const int K = J - 2 * s;
            const int y = lineHeight / 2 + y0;
            fill(K - 2 * s, y - 2 * s, K + 2 * s, y + 2 * s, withAlpha(series.Color, 201));
            line(K - 5 * s, y, K + 5 * s, y, withAlpha(series.Color, 151));
            J = K - 24 * s;
        } else {
            const int y = lineHeight / 2 + y0 + s;
            fill(J - 8 * s, y - 4 * s, J, y + 4 * s,
                       withAlpha(MixColor(ColorToQColor(series.Color), 50, g.ColorFondo), 164));
            J -= 18 * s;
        }
    }
}

void EvolutionChart::Painting::glow()
{
    if (!g.ZonaBajoElRatonDentroDelRango())
        return;
    const TRect& r = g.Zonas[size_t(g.ZonaBajoElRaton)].Rect;
    // Four frames, 4 to 7 pixels outside the zone, with alpha 85, 65, 45 and 25, so the glow fades
    // outwards.
    for (int i = 4; i <= 7; ++i) {
        const QColor color = withAlpha(Navy, 165 - 20 * i);
        const int l = r.Left - i, t = r.Top - i, rr = r.Right + i, b = r.Bottom + i;
        line(l, t, rr, t, color);
        line(rr, t, rr, b, color);
        line(rr, b, l, b, color);
        line(l, b, l, t, color);
    }
}

// Types 0, 3 and 7 over the whole width.
void EvolutionChart::Painting::lines(bool differences, bool visits)
{
    const int MST = g.MargenSuperiorTitulo;
    const int MI = g.MargenInferiorEnPixels;
    const int n = int(g.TD.size());
    const int seriesCount = int(g.Campos.size());
    // Type 7 spaces the visits evenly over the whole span: days 100, 90 and 40 give (100 - 40) / 2
    // = 30 per visit. A single day has no interval to divide.
    const double step = n > 1 ? (g.TD.front().Dia - g.TD.back().Dia) / (n - 1) : 0.0;
    const auto xOf = [&](int c) {
        // Counted from the right edge, so the newest visit stands 20 pixels left of it and the
        // others follow at equal distances, whatever their dates.
        if (visits)
            return g.DiaAPixel(float(g.DiaEnUltimoPixel - step * c)) - 20;
        return g.DiaAPixel(float(g.TD[size_t(c)].Dia));
    };
    const auto value = [&](int c, int i) {
        const auto& v = g.TD[size_t(c)].Valores;
        return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
    };
    // Type 3 plots the change since the next older day.
    const auto plotted = [&](int c, int i) {
        const double v = value(c, i);
        if (!differences)
            return v;
        // Without a value on the next older day the change counts as 0, so the oldest day is drawn
        // on the zero line.
        const double previous = c + 1 < n ? value(c + 1, i) : 0.0;
        return previous != 0 ? v - previous : 0.0;
    };
    const int markerAlpha = differences ? 100 : 201;
    setSize(g.ChartFont.pointSizeF() * s);
    // The left end of the last date label. Days come from right to left and each label stands left
    // of its line, so a day gets one only if its line lies left of F. The starting value lets the
    // first day through.
    int F = INT_MAX;
    for (int c = 0; c < n; ++c) {
        const tDiaTD& d = g.TD[size_t(c)];
        const int x = xOf(c);
        line(x, MST, x, H - MI, withAlpha(Navy, 32));
        if (isSelectedDay(d.Dia))
            band(x - 15, MST, x + 15, H - MI);
        if (x < F) {
            const QString t = dayText(QStringLiteral("d mmm"), d.Dia, differences);
            const int width = textWidth(t);
            // A label that would start in the left margin or its fading
            // edge would show cut or faded: a day near the edge gets none,
            // as a day too close to the previous label.
            if (x - 5 * s - width >= g.MargenIzquierdoEnPixels + g.PixelsDegradado) {
                text(x - 5 * s - width, MST, t, ColorToQColor(Navy));
                line(x, MST, x, H - MI, withAlpha(Navy, 64));
                // Moved only when a label was really written; a skipped day takes no room from the
                // next.
                F = x - width - 10 * s;
            }
        }
        for (int i = 0; i < seriesCount; ++i) {
            const double v = value(c, i);
            if (v == 0)
                continue;
            const tCampo& series = g.Campos[size_t(i)];
            const int y = g.ValorAPixel(float(plotted(c, i)));
            fill(x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s, withAlpha(series.Color, markerAlpha));
            // The zone reaches 5 * s around the point, more than the marker's 2 * s, so it is
            // easier to hit. In type 3 the hint gives the measured value although the point shows
            // the change.
            g.Zonas_Add({x - 5 * s, y - 5 * s, x + 5 * s, y + 5 * s}, 0, d.Dia,
                        differences ? plainValueHint(series, d.Dia, v) : valueHint(series, d.Dia, v));
            // Joins the point to the day just painted, the next newer one. A day without this
            // series breaks the line; it is not bridged.
            if (c > 0 && value(c - 1, i) != 0) {
                // The value of this day is known to be non-zero here, so the difference equals
                // what was plotted for the newer day.
                const double newer = differences ? value(c - 1, i) - v : value(c - 1, i);
                line(x, y, xOf(c - 1), g.ValorAPixel(float(newer)), withAlpha(series.Color, 151));
            }
        }
    }
    // Evenly spaced visits are not proportional to time, so date ticks would be wrong: only the
    // line is drawn.
    if (visits) {
        const int ya = H + 3 * s - MI;
        line(0, ya, W, ya, AxisColour);
    } else {
        dateAxis(0, W, 1, differences);
    }
    // These two come last, in this order: the strips hide what reaches into the margins, then the
    // axis line goes on top.
    fadingEdges(0, W, false, 0);
    valueAxisLine(0);
}

// Type 4: one panel per series, each with its own value range and date axis.
void EvolutionChart::Painting::panelLines()
{
    const int MST = g.MargenSuperiorTitulo;
    const int seriesCount = int(g.Campos.size());
    const int panelGap = int(std::ceil(15.0 * s));
    // Three series on 616 pixels with gaps of 15 get (616 - 30) / 3 = 195 pixels each. Repintar
    // calls this only when there is at least one series, so the division holds.
    const int P = (W - (seriesCount - 1) * panelGap) / seriesCount;
    const int n = int(g.TD.size());
    for (int i = 0; i < seriesCount; ++i) {
        const int left = (P + panelGap) * i;
        // Sets the value range and margins for this series, so it must precede ValorAPixel and the
        // reading of the bottom margin. After the loop those of the last series remain, and the
        // title uses its left margin.
        g.Escalar(i);
        const int MI = g.MargenInferiorEnPixels;
        const tCampo& series = g.Campos[size_t(i)];
        const auto xOf = [&](int c) {
            return g.DiaAPixelEnPanel(left, P, seriesCount, float(g.TD[size_t(c)].Dia));
        };
        const auto value = [&](int c) {
            const auto& v = g.TD[size_t(c)].Valores;
            return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
        };
        // The line from (x1, y1) to (x2, y2) cut where it meets x = cutX.
        const auto cutAt = [](int x1, int y1, int x2, int y2, int cutX) {
            // Days that fall on the same pixel give a vertical line, which has no slope to divide
            // by.
            if (x2 == x1)
                return QPoint(cutX, y2);
            // From (100, 50) to (200, 90), cut at 150, the height is 70.
            return QPoint(cutX, roundToInt(y1 + double(y2 - y1) * (cutX - x1) / double(x2 - x1)));
        };
        setSize(g.ChartFont.pointSizeF() * s);
        int F = INT_MAX;
        for (int c = 0; c < n; ++c) {
            const tDiaTD& d = g.TD[size_t(c)];
            const int x = xOf(c);
            // Unlike the full-width types, a panel must drop days outside its range, as they would
            // land in its neighbours.
            if (x < left + MI || x > left + P)
                continue;
            line(x, MST, x, H - MI, withAlpha(Navy, 32));
            if (isSelectedDay(d.Dia))
                band(x - 15, MST, x + 15, H - MI);
            if (x < F) {
                // A label without room left of its line, clear of the panel's
                // margin and fading edge, gets none rather than showing cut.
                const QString t = dayText(QStringLiteral("d mmm"), d.Dia, false);
                if (x - 5 * s - textWidth(t) >= left + g.MargenIzquierdoEnPixels + g.PixelsDegradado) {
                    const int width = textWidth(t);
                    text(x - 5 * s - width, MST, t, ColorToQColor(Navy));
                    line(x, MST, x, H - MI, withAlpha(Navy, 32));
                    F = x - width - 10 * s;
                }
            }
            const double v = value(c);
            if (v == 0)
                continue;
            const int y = g.ValorAPixel(float(v));
            fill(x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s, withAlpha(series.Color, 201));
            g.Zonas_Add({x - 5 * s, y - 5 * s, x + 5 * s, y + 5 * s}, 0, d.Dia, valueHint(series, d.Dia, v));
            const QColor lineColour = withAlpha(series.Color, 151);
            if (c > 0 && value(c - 1) != 0) {
                const int xn = xOf(c - 1);
                const int yn = g.ValorAPixel(float(value(c - 1)));
                // The newer point lies beyond the panel, so the line stops at the right end but
                // keeps its true slope.
                if (xn > left + P) {
                    const QPoint p = cutAt(x, y, xn, yn, left + P);
                    line(x, y, p.x(), p.y(), lineColour);
                } else {
                    line(x, y, xn, yn, lineColour);
                }
            }
            // An older day left of the panel is skipped by the test at the top of the loop and
            // never draws its own line to this one. It is drawn from here instead, or the curve
            // would end at the last visible point.
            if (c + 1 < n && value(c + 1) != 0) {
                const int xv = xOf(c + 1);
                if (xv < left + MI) {
                    const int yv = g.ValorAPixel(float(value(c + 1)));
                    const QPoint p = cutAt(x, y, xv, yv, left);
                    line(x, y, p.x(), p.y(), lineColour);
                }
            }
        }
        dateAxis(left, P, seriesCount, false);
        fadingEdges(left, P, true, panelGap);
        valueAxisLine(left);
    }
}

namespace {

// Where the bars of types 1, 2 and 6 go: computed apart from the drawing so
// that the left alignment after a rescale is a second layout, not a repaint.
struct BarPlacement
{
    // Indexes into TD and Campos, valid only as long as neither is refilled.
    int day = 0;
    int series = 0;
    int L = 0;
    int R = 0;
    double value = 0;       // the value (types 1, 6) or the change (type 2)
    double previous = 0;    // the nearest older non-zero value, 0 when none
    int previousDay = -1;   // the day of `previous`
    bool block = false;    // type 2's oldest day
};

struct GroupPlacement
{
    int day = 0;
    // The right end of the group; the cursor runs leftwards, so pxf is the smaller of the two.
    int pxi = 0;
    int pxf = 0;
    bool hasBars = false;
};

struct BarLayout
{
    std::vector<BarPlacement> placed;
    std::vector<int> separators;
    std::vector<GroupPlacement> groups;
    int R = 0; // the cursor after the oldest day
};

double valueAt(const std::vector<tDiaTD>& TD, int c, int i)
{
    const auto& v = TD[size_t(c)].Valores;
    // A day may have fewer slots than there are series now, when the style was loaded again after
    // the filling; the missing ones count as no value.
    return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
}

// The nearest older day than c holding a non-zero value of series i; -1 when none.
int previousDayWith(const std::vector<tDiaTD>& TD, int c, int i)
{
    // Higher indexes are older days, so the first hit is the nearest.
    for (int k = c + 1; k < int(TD.size()); ++k)
        if (valueAt(TD, k, i) != 0)
            return k;
    return -1;
}

BarLayout layOutBars(const std::vector<tDiaTD>& TD, int seriesCount, int type, int inicio, int s)
{
    BarLayout d;
    const bool narrow = type == 6;
    const int barWidth = (narrow ? 5 : 30) * s;
    const int gap = (narrow ? 3 : 10) * s;
    const int n = int(TD.size());
    // A cursor that only moves left. For type 1 at s = 1, starting at 591 with one day of two
    // series: separator at 591, bars 551-581 and 511-541, and the day ends at 501.
    int R = inicio;
    for (int c = 0; c < n; ++c) {
        GroupPlacement group;
        group.day = c;
        for (int i = 0; i < seriesCount; ++i) {
            const double v = valueAt(TD, c, i);
            const int k = previousDayWith(TD, c, i);
            const double previous = k >= 0 ? valueAt(TD, k, i) : 0.0;
            BarPlacement b;
            b.day = c;
            b.series = i;
            b.previous = previous;
            b.previousDay = k;
            if (type == 2) {
                // The oldest day has nothing to be compared with, so type 2 places a neutral block
                // for each series there.
                if (c == n - 1) {
                    b.block = true;
                    b.value = 0;
                } else if (v != 0 && previous != 0) {
                    b.value = v - previous;
                } else {
                    continue;
                }
            } else {
                if (v == 0)
                    continue;
                b.value = v;
            }
            // The separator and the first gap are added only with the first bar, so a day without
            // bars takes no width.
            if (!group.hasBars) {
                d.separators.push_back(R);
                group.pxi = R;
                R -= gap;
                group.hasBars = true;
            }
            b.R = R;
            b.L = R - barWidth;
            d.placed.push_back(b);
            R = b.L - gap;
        }
        group.pxf = R;
        d.groups.push_back(group);
    }
    // Closes the oldest day on its left side.
    d.separators.push_back(R);
    d.R = R;
    return d;
}

} // namespace

// Types 1, 2 and 6: bars grouped by day from the right edge.
void EvolutionChart::Painting::bars()
{
    const int type = g.TipoDeGrafico;
    const int MST = g.MargenSuperiorTitulo;
    const int MI = g.MargenInferiorEnPixels;
    const int MD = g.MargenDerechoEnPixels;
    const int PD = g.PixelsDegradado;
    const int seriesCount = int(g.Campos.size());
    BarLayout d = layOutBars(g.TD, seriesCount, type, g.OffsetEnPixels + W - MD, s);
    if (g.ReasignarOffsetALinearAlaizquierda) {
        // The first layout ran only to find where the oldest day ends. Ten days with one bar each,
        // starting at 591, end at 91: the offset becomes 25 + 25 - 91 = -41 and the bars begin
        // right after the fading edge. If they overflow the picture the sum is positive and
        // becomes 0, so the newest stay visible.
        g.OffsetEnPixels = std::clamp(PD + MD - d.R, -W, 0);
        // Cleared so that later paintings keep the offset the user has dragged to.
        g.ReasignarOffsetALinearAlaizquierda = false;
        d = layOutBars(g.TD, seriesCount, type, g.OffsetEnPixels + W - MD, s);
    }
    // Type 2's bars start from the zero line; those of types 1 and 6 stand on yMin, the bottom of
    // the scale, which need not be 0.
    const int yZero = g.ValorAPixel(0);
    const int yMin = g.ValorAPixel(float(g.ScaleMin));
    line(0, yZero, W, yZero, withAlpha(Navy, 32));
    for (int x : d.separators)
        line(x, MST, x, H, withAlpha(Navy, 32));
    setSize(10 * s);
    const int lineHeight = textHeight();
    // Extends each hover zone over the number written next to the bar.
    const int raise = roundToInt(0.8 * lineHeight);
    for (const BarPlacement& b : d.placed) {
        // A bar wholly outside the picture draws nothing and cannot be hovered.
        if (b.R < 0 || b.L > W)
            continue;
        tDiaTD& day = g.TD[size_t(b.day)];
        const tCampo& series = g.Campos[size_t(b.series)];
        const QColor barFill = withAlpha(MixColor(ColorToQColor(series.Color), 50, g.ColorFondo), 164);
        const int centre = (b.R + b.L) / 2;
        if (type == 2) {
            const int y = g.ValorAPixel(float(b.value));
            if (isSelectedDay(day.Dia))
                band(b.L - 5, MST, b.R + 4, H - MI - 5);
            if (b.block) {
                // A box of fixed height, 5 pixels to each side of the zero line, since there is no
                // change to measure.
                fill(b.L, yZero - 5, b.R, yZero + 5, barFill);
                g.Zonas_Add({b.L, yZero - 5, b.R, yZero + 5}, 0, day.Dia,
                            startHint(series, day.Dia, valueAt(g.TD, b.day, b.series)));
                continue;
            }
            fill(b.L, y, b.R, yZero, barFill);
            QString t = FormatFloat(QStringLiteral("0.##"), b.value);
            // Anything without a minus gets a plus, so an unchanged value reads "+0".
            if (!t.startsWith(QLatin1Char('-')))
                t.prepend(QLatin1Char('+'));
            const int width = textWidth(t);
            const bool rises = b.value >= 0;
            // The number stands beyond the bar's free end: above a rise, below a fall. The zone is
            // extended to the same side.
            text(centre - width / 2.0, rises ? y - lineHeight : y, t, g.FontColour);
            const int yZone = rises ? y - raise : y + raise;
            // previousDay cannot be -1 here: apart from the blocks handled above, type 2 places a
            // bar only when an older value exists.
            const double days = day.Dia - g.TD[size_t(b.previousDay)].Dia;
            g.Zonas_Add({b.L, yZero, b.R, yZone}, 0, day.Dia, changeHint(series, day.Dia, days, t));
            continue;
        }
        const int y = g.ValorAPixel(float(b.value));
        if (isSelectedDay(day.Dia)) {
            if (type == 6)
                band(b.L - 1, MST, b.R + 1, H - MI + 5);
            else
                band(b.L - 5, MST, b.R + 4, H - MI + 5);
        }
        fill(b.L, y, b.R, yMin, barFill);
        if (type == 1) {
            const QString t = FormatFloat(QStringLiteral("0.##"), b.value);
            text(centre - textWidth(t) / 2.0, y - lineHeight, t, g.FontColour);
            if (b.previous != 0) {
                QString change = FormatFloat(QStringLiteral("+0.0;-0.0"), b.value - b.previous);
                // Limits the text to about the width of a bar: "+1.2" has four characters and
                // stays, "+12.3" has five and becomes "+12".
                if (change.size() > 4)
                    change = FormatFloat(QStringLiteral("+0;-0"), b.value - b.previous);
                text(centre - textWidth(change) / 2.0, y, change,
                      MixColor(ColorToQColor(Navy), 50, ColorToQColor(series.Color)));
            }
        }
        g.Zonas_Add({b.L, y - raise, b.R, yMin}, 0, day.Dia, valueHint(series, day.Dia, b.value));
    }
    const int yb = H + 3 * s - MI;
    for (const GroupPlacement& group : d.groups) {
        tDiaTD& day = g.TD[size_t(group.day)];
        // Written back for every day, also for those skipped just below.
        day.pxi = group.pxi;
        day.pxf = group.pxf;
        if (!group.hasBars || type == 6 || group.pxi < 0 || group.pxf > W)
            continue;
        line(group.pxf + 5 * s, yb, group.pxi - 5 * s, yb, AxisColour);
        // With a single bar at s = 1, a group of type 1 is 50 pixels wide and leaves 45 for the
        // date.
        const int allowed = group.pxi - group.pxf - (type == 2 ? 5 * s : 5);
        // From the longest form to the shortest; when none fits, the group gets no date.
        for (const QString& format : {QStringLiteral("d mmm yyyy"), QStringLiteral("d mmm yy"), QStringLiteral("d mmm")}) {
            const QString t = g.translatedDate(format, day.Dia);
            const int width = textWidth(t);
            if (width <= allowed) {
                text((group.pxi + group.pxf) / 2.0 - width / 2.0, yb, t, ColorToQColor(Navy));
                break;
            }
        }
    }
    fadingEdges(0, W, false, 0);
    valueAxisLine(0);
}

// Type 5: one panel of bars per series.
void EvolutionChart::Painting::panelBars()
{
    const int MST = g.MargenSuperiorTitulo;
    const int seriesCount = int(g.Campos.size());
    const int panelGap = int(std::ceil(15.0 * s));
    const int P = (W - (seriesCount - 1) * panelGap) / seriesCount;
    const int n = int(g.TD.size());
    // The bars of one panel: (day, L, R) newest first.
    struct PanelBar
    {
        int day;
        int L;
        int R;
    };
    const auto layOut = [&](int i, int left) {
        std::vector<PanelBar> placed;
        // Each bar takes 50 * s: 30 for itself and 10 on each side. Days without a value take no
        // room, so bars at the same place in two panels may belong to different days.
        int R = left + P + g.OffsetEnPixels - g.MargenDerechoEnPixels;
        for (int c = 0; c < n; ++c) {
            if (valueAt(g.TD, c, i) == 0)
                continue;
            R -= 10 * s;
            const int L = R - 30 * s;
            placed.push_back({c, L, R});
            R = L - 10 * s;
        }
        return placed;
    };
    if (g.ReasignarOffsetALinearAlaizquierda) {
        for (int i = 0; i < seriesCount; ++i) {
            const int left = (P + panelGap) * i;
            const std::vector<PanelBar> placed = layOut(i, left);
            // One offset serves all panels. It comes from the first series that has a value on the
            // oldest day, as its bars reach furthest back in time.
            if (!placed.empty() && placed.back().day == n - 1) {
                // In a panel 195 wide at s = 1, two bars put the older one's left side at 80: 25 +
                // 25 - 80 = -30 moves it to 50, just clear of the margin and the fading edge.
                g.OffsetEnPixels =
                    std::clamp(g.PixelsDegradado + g.MargenDerechoEnPixels - (placed.back().L - left), -P, 0);
                g.ReasignarOffsetALinearAlaizquierda = false;
                break;
            }
        }
    }
    for (int i = 0; i < seriesCount; ++i) {
        const int left = (P + panelGap) * i;
        // Called before any height is computed, since every panel has its own value range.
        g.Escalar(i);
        const int MI = g.MargenInferiorEnPixels;
        const int yb = H + 3 * s - MI;
        const int yMin = g.ValorAPixel(float(g.ScaleMin));
        const tCampo& series = g.Campos[size_t(i)];
        const QColor barFill = withAlpha(MixColor(ColorToQColor(series.Color), 50, g.ColorFondo), 164);
        setSize(10 * s);
        const int lineHeight = textHeight();
        for (const PanelBar& b : layOut(i, left)) {
            // Keeps bars whose left side lies within the panel, with 5 pixels of tolerance. The
            // others get neither drawing nor hover zone.
            if (!(left - 5 < b.L && b.L < left + P))
                continue;
            const tDiaTD& day = g.TD[size_t(b.day)];
            const double v = valueAt(g.TD, b.day, i);
            const int y = g.ValorAPixel(float(v));
            if (isSelectedDay(day.Dia))
                band(b.L - 5, MST, b.R + 4, H - MI + 5);
            fill(b.L, y, b.R, yMin, barFill);
            const QString t = FormatFloat(QStringLiteral("0.##"), v);
            const int centre = (b.R + b.L) / 2;
            text(centre - textWidth(t) / 2.0, y - lineHeight, t, g.FontColour);
            // Compares across days without this series, as type 1 does.
            const int k = previousDayWith(g.TD, b.day, i);
            if (k >= 0) {
                const double change = v - valueAt(g.TD, k, i);
                QString changeText = FormatFloat(QStringLiteral("+0.0;-0.0"), change);
                if (changeText.size() > 4)
                    changeText = FormatFloat(QStringLiteral("+0;-0"), change);
                text(centre - textWidth(changeText) / 2.0, y, changeText, MixColor(ColorToQColor(Navy), 50, ColorToQColor(series.Color)));
            }
            g.Zonas_Add({b.L, y - roundToInt(0.8 * lineHeight), b.R, yMin}, 0, day.Dia, valueHint(series, day.Dia, v));
            line(b.L, yb, b.R, yb, AxisColour);
            QString date;
            for (const QString& format : {QStringLiteral("d mmm yyyy"), QStringLiteral("d mmm yy"), QStringLiteral("d mmm"),
                                           QStringLiteral("d/m")}) {
                const QString text2 = g.translatedDate(format, day.Dia);
                if (textWidth(text2) <= b.R - b.L) {
                    date = text2;
                    break;
                }
            }
            // Unlike in the grouped bars, a date is always written: the shortest form is used even
            // when it is wider than the bar.
            if (date.isEmpty())
                date = g.translatedDate(QStringLiteral("d/m"), day.Dia);
            text(centre - textWidth(date) / 2.0, yb, date, ColorToQColor(Navy));
        }
        fadingEdges(left, P, true, panelGap);
        valueAxisLine(left);
    }
}

void EvolutionChart::Repintar(Canvas& canvas)
{
    // Escalar worked with the ImageSize set by the host; a canvas of another size would no longer
    // match the days per pixel and the scale computed from it.
    ImageSize = canvas.size();
    Painting p{*this, canvas, ImageSize.width(), ImageSize.height(), s()};
    CanvasStateSaver saver(canvas);
    // Lines one pixel wide have to fill whole pixels; smoothing would blur the joins between the
    // bands that line and fill draw.
    canvas.setAntialiasing(false);
    p.background();
    // The body refills the list, so zones of the previous picture must go first or they would
    // still answer the mouse.
    Zonas.clear();
    // Without series there is nothing to plot, but the previous patient's or
    // style's picture must not stay: the background and the title are drawn.
    if (Campos.empty())
        TamanoFuenteTitulo = 12 * s();
    if (!Campos.empty() && ImageSize.width() > 0) {
        switch (TipoDeGrafico) {
        case 0: p.lines(false, false); break;
        case 1:
        case 2:
        case 6: p.bars(); break;
        case 3: p.lines(true, false); break;
        case 4: p.panelLines(); break;
        case 5: p.panelBars(); break;
        case 7: p.lines(false, true); break;
        // Type -1 ends here and shows only the background and the title.
        default: break;
        }
    }
    // Drawn after the body, whose fading strips cover the full height and would hide the ends of
    // the title and the legend.
    p.titleAndLegend();
    // Last, because it looks up the hovered index in the zones just rebuilt and must lie on top of
    // everything.
    p.glow();
}
