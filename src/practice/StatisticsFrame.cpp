/*
 * Paints a result table as month lines, yearly lines, arrows or a ring of slices, and finds which
 * painted element lies under the mouse. Repintar parses the style text, sets margins and value
 * ranges, then draws bands, grid, data, axes, legends, labels, title and hover glow in that order;
 * the pie mode branches off early to PintarPastel. Both painters fill Zonas when ResetZonas is
 * set, and MouseMove searches that list, so such a painting must come first. The value and pixel
 * conversions read the size, margins and ranges stored in the frame, so they hold only once these
 * are set.
 */
#include "practice/StatisticsFrame.h"

#include "core/NumberText.h"
#include "core/RecordTextLib.h"
#include "platform/canvas/Canvas.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace stats {

namespace {

QColor Argb(quint32 v) { return QColor::fromRgba(v); }
// The top byte is the alpha: the axes are half transparent (0x80) and the grid, in the same blue,
// very faint (0x10).
const QColor kAxis = QColor::fromRgba(0x8000007F);
const QColor kGrid = QColor::fromRgba(0x1000007F);

QColor WithAlpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

// The point size of a font given in pixels (as widgets' fonts may be).
double PointsOf(const QFont& f) { return f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() > 0 ? f.pixelSize() * 0.75 : 9; }

QFont Sized(const QFont& base, double points)
{
    QFont f = base;
    // Qt accepts only point sizes above 0, hence the floor of 1.
    f.setPointSizeF(qMax(1.0, points));
    return f;
}

QString Fmt(const QString& mask, double v)
{
    return mask.isEmpty() ? NumToText(99, false, v) : FormatFloat(mask, v);
}

QString MesDefault(int month, bool longName)
{
    static const char* longNames[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                      "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    static const char* shortNames[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                       "jul", "ago", "sep", "oct", "nov", "dic"};
    // Clamps before indexing, so month 0 gives January and 13 gives December instead of reading
    // outside the tables.
    month = qBound(1, month, 12);
    return QString::fromLatin1(longName ? longNames[month - 1] : shortNames[month - 1]);
}

// The smallest and largest value of a field over the rows.
std::pair<double, double> MinMax(const FrameTable& t, int field)
{
    // The first row replaces these zeros, so a column from 60 to 90 gives 60, not 0, as its
    // minimum. A table without rows gives 0 and 0.
    double lo = 0, hi = 0;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        const double v = t.at(r, field);
        if (r == 0 || v < lo)
            lo = v;
        if (r == 0 || v > hi)
            hi = v;
    }
    return {lo, hi};
}

// A row without cells sorts as if its first value were 0, and rows with equal first values keep
// their order.
void SortOnFirst(FrameTable& t)
{
    std::stable_sort(t.rows.begin(), t.rows.end(), [](const auto& a, const auto& b) {
        return (a.empty() ? 0.0 : a[0]) < (b.empty() ? 0.0 : b[0]);
    });
}

// The number has blue in the high byte and red in the low one: 0x0000FF is red and 0x800000 dark
// blue.
QColor WinColour(int bgr) { return ColorToQColor(TColor(bgr)); }

} // namespace

FrameStyle FrameStyle::Read(const QString& text)
{
    // Brings the text into the form |Name:value|, with a bar at both ends so that the first and
    // last entries are delimited like the others. CR LF must be replaced before the lone LF, or a
    // CR would stay at the end of each value. An equals sign inside a value turns into a colon
    // too.
    QString reg = u'|' + text + u'|';
    reg.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    reg.replace(u'\n', u'|');
    reg.replace(u'=', u':');
    FrameStyle s;
    s.IdEstilo = GetRegIntLib(reg, QStringLiteral("IdEstilo"), 0);
    s.Modo = GetRegStrLib(reg, QStringLiteral("Modo"));
    s.Titulo = GetRegStrLib(reg, QStringLiteral("Título"));
    s.Titulo2 = GetRegStrLib(reg, QStringLiteral("Titulo2"));
    s.FormatoX = GetRegStrLib(reg, QStringLiteral("FormatoX"));
    s.FormatoY = GetRegStrLib(reg, QStringLiteral("FormatoY"));
    s.t2 = GetRegStrLib(reg, QStringLiteral("t2"));
    s.SexoText = GetRegStrLib(reg, QStringLiteral("Sexo"));
    s.Sexo = GetRegIntLib(reg, QStringLiteral("Sexo"), 0);
    // The increments are overwritten only when the text gives them; otherwise the struct's own
    // default stays.
    if (!GetRegStrLib(reg, QStringLiteral("IncX")).isEmpty())
        s.IncX = GetRegImporteLib(reg, QStringLiteral("IncX"));
    if (!GetRegStrLib(reg, QStringLiteral("IncY")).isEmpty())
        s.IncY = GetRegImporteLib(reg, QStringLiteral("IncY"));
    return s;
}

// Subtracting a quarter turn puts fraction 0 at 12 o'clock, and since y grows downwards a rising
// fraction runs clockwise: 0.25 lands at 3 o'clock, at (x + r, y).
QPointF FramePuntoPolar(QPointF centre, double r, double f)
{
    const double a = f * 2 * M_PI - M_PI / 2;
    return {centre.x() + r * std::cos(a), centre.y() + r * std::sin(a)};
}

// Builds the outline as the outer arc from a to b, closed through the centre for a plain wedge or
// through a smaller arc run backwards for a ring slice. The gap is only tested against 0; its size
// has no effect.
void PintaPorcion(Canvas& canvas, QPointF centre, const QColor& colour, double R, double a, double b, double gap)
{
    if (R <= 0)
        return;
    // The arc is cut into at least 32 steps a turn, more for large radii: R = 100 gives 50 steps
    // of 0.02.
    const double step = 1.0 / std::max(R / 2, 32.0);
    QPolygonF poly;
    // A full turn without gap is just the circle; adding the centre there would draw a radius into
    // it.
    if (gap == 0 && b - a != 1)
        poly << centre;
    if (gap != 0) {
        // Trims both ends of the outer arc. A slice too thin for that collapses to its middle:
        // 0.100 to 0.108 would become 0.105 to 0.103, so both ends move to 0.104.
        a += 0.005;
        b -= 0.005;
        if (b < a)
            a = b = (a + b) / 2;
    }
    for (double f = a; f < b; f += step)
        poly << FramePuntoPolar(centre, R, f);
    // The loop stops short of b, so the exact end point is added on its own, whatever the step.
    poly << FramePuntoPolar(centre, R, b);
    // The width is measured after the trimming above, so with a gap a slice narrower than 0.015 of
    // a turn gets the larger inner radius and stays a short stub instead of reaching towards the
    // centre.
    const double inner = std::abs(b - a) < 0.005 ? 0.6 * R : 0.2 * R;
    if (gap != 0) {
        // The inner arc loses a further 0.02 at each end, 0.025 in total from the slice's own
        // limits. A slice from 0 to 0.04 would give 0.025 to 0.015, so its inner side shrinks to
        // the single point at 0.02.
        a += 0.02;
        b -= 0.02;
        if (b < a)
            a = b = (a + b) / 2;
        // Runs from b back to a, so that the outline goes round the slice without crossing itself.
        for (double f = b; f > a; f -= step)
            poly << FramePuntoPolar(centre, inner, f);
        poly << FramePuntoPolar(centre, inner, a);
    }
    canvas.save();
    canvas.setAntialiasing(true);
    canvas.fillPolygon(poly, WithAlpha(colour, 64), Qt::WindingFill);
    canvas.strokePolyline(poly, QPen(WithAlpha(colour, 128)), true);
    canvas.restore();
}

// Takes pixel positions, not values: a move of at most one pixel counts as unchanged and is black.
// A rise is red and a fall green, except in style 24, where a rise is green and a fall red.
QColor ColorFlecha(int idEstilo, double xs, double xe)
{
    QColor c;
    const bool up = xe >= xs;
    if (std::abs(xe - xs) <= 1)
        c = QColor(0, 0, 0);
    else if (idEstilo == 24)
        c = up ? Argb(0xFF007F00) : Argb(0xFFFF0000);
    else
        c = up ? Argb(0xFFFF0000) : Argb(0xFF007F00);
    return WithAlpha(c, 128);
}

// The category i counts from 1, and one without a colour of its own falls back to black. The cut
// rows are used only by styles 31 and 32, so without them those two styles come out all black.
QColor ColorCategoria(int idEstilo, int i, const std::vector<tCorte>& cortes)
{
    if (idEstilo == 35) {
        static const int c35[] = {0x008000, 0x000000, 0x0000FF};
        return i >= 1 && i <= 3 ? WinColour(c35[i - 1]) : WinColour(0);
    }
    if (idEstilo == 31 || idEstilo == 32) {
        if (i >= 1 && size_t(i - 1) < cortes.size())
            return WinColour(cortes[size_t(i - 1)].ColorPuro);
        return WinColour(0);
    }
    // A scale of eight steps from dark blue through green to red; steps 4 and 5, the two around no
    // change, share the same green.
    const int p[] = {0x800000,
                     MixColor(0x800000, 33, 0x008000),
                     MixColor(0x800000, 66, 0x008000),
                     0x008000,
                     0x008000,
                     MixColor(0x0000FF, 66, 0x008000),
                     MixColor(0x0000FF, 33, 0x008000),
                     0x0000FF};
    return i >= 1 && i <= 8 ? WinColour(p[i - 1]) : WinColour(0);
}

// With Width 500, mizq 50, mder 10 and a range of 0 to 100, one unit is 4.4 pixels and the value
// 25 lands at 160.
double TFrameGrafico::ValorXaPixel(double x) const
{
    return (x - vxmin) * SafeDiv(Width - mizq - mder, vxmax - vxmin) + mizq;
}
// Pixels grow downwards, so the value is subtracted from the bottom edge of the plot. With Height
// 300, msup 30, minf 20 and a range of 0 to 50, one unit is 5 pixels and the value 10 lands at
// 230.
double TFrameGrafico::ValorYaPixel(double y) const
{
    return Height - minf - (y - vymin) * SafeDiv(Height - msup - minf, vymax - vymin);
}
// The painter also uses this to learn how much value a few pixels are worth, as the difference
// between a point that far inside the margin and vxmin.
double TFrameGrafico::PixelXaValor(double px) const
{
    return (px - mizq) * SafeDiv(vxmax - vxmin, w - mder - mizq) + vxmin;
}
double TFrameGrafico::PixelYaValor(double py) const
{
    return (h - minf - py) * SafeDiv(vymax - vymin, h - msup - minf) + vymin;
}

void TFrameGrafico::AgregaZona(QRect rect, qint64 regId, const QString& texto)
{
    tTmZonas z;
    // Normalized because the hit test compares left with right and top with bottom, and would miss
    // a rectangle given with its corners swapped.
    z.Rect = rect.normalized();
    z.RegId = regId;
    z.Texto = texto;
    Zonas.push_back(z);
}

// Approximates the slice by sample points: rings 10 pixels apart between the inner and outer
// radius, crossed by rays at every 80th of a turn. The mouse is inside when it falls within a
// small square around one of them. It relies on the centre and radii left by the last pie
// painting.
bool TFrameGrafico::PuntoEnPorcion(int X, int Y, double a, double b) const
{
    // Both angles at 0 mean that the zone has no slice, as with the zones of the other chart
    // kinds.
    if (a == 0 && b == 0)
        return false;
    const QPointF p0 = FramePuntoPolar(lCentro, lRadExt, 0), p1 = FramePuntoPolar(lCentro, lRadExt, 0.0125);
    // Half the side of the square around a sample, three quarters of the ray distance at the outer
    // rim: R = 100 gives 7.85 pixels between rays and a reach of 6, so neighbouring squares
    // overlap.
    const double t = std::round(0.75 * std::abs(p1.x() - p0.x()));
    // Stays a ray inside both edges, because the squares reach beyond their ray: 0.25 to 0.5 of a
    // turn uses rays 21 to 39 instead of 20 to 40. The maximum below leaves a thin slice one ray.
    const int jFrom = int(std::ceil(80 * a)) + 1;
    const int jTo = std::max(jFrom, int(std::floor(80 * b)) - 1);
    for (int k = int(std::ceil(lRadInt / 10)); k <= int(std::floor(lRadExt / 10)); ++k)
        for (int j = jFrom; j <= jTo; ++j) {
            const QPointF p = FramePuntoPolar(lCentro, 10.0 * k, j / 80.0);
            if (std::abs(p.x() - X) < t && std::abs(p.y() - Y) < t)
                return true;
        }
    return false;
}

// Returns an index into Zonas, or -1 when nothing is hit. The zone already under the mouse is
// asked first, so the hint does not flicker between overlapping zones; after it, slices win over
// rectangles, and later zones win over earlier ones.
int TFrameGrafico::ZonaEnPunto(int X, int Y) const
{
    if (Zonas.empty())
        return -1;
    const auto inRect = [&](const tTmZonas& z) {
        // QRect's right() and bottom() are one less than left plus width and top plus height, so
        // the 1 brings back the true edge.
        return X >= z.Rect.left() && X <= z.Rect.right() + 1 && Y >= z.Rect.top() && Y <= z.Rect.bottom() + 1;
    };
    if (ZonaBajoElRatonDentroDelRango()) {
        const tTmZonas& z = Zonas[size_t(ZonaBajoElRaton)];
        if (inRect(z) || PuntoEnPorcion(X, Y, z.AngIni, z.AngFin))
            return ZonaBajoElRaton;
    }
    // A rectangle hit is only remembered here; it counts if the slice search below finds nothing.
    int found = -1;
    for (int i = int(Zonas.size()) - 1; i >= 0; --i)
        if (inRect(Zonas[size_t(i)])) {
            found = i;
            break;
        }
    for (int i = int(Zonas.size()) - 1; i >= 0; --i)
        if (PuntoEnPorcion(X, Y, Zonas[size_t(i)].AngIni, Zonas[size_t(i)].AngFin))
            return i;
    return found;
}

// Returns true only when the zone under the mouse changes, the moment the glow and the darkened
// slice need a new painting. That painting should keep the zones, since rebuilding them also
// resets the hovered zone.
bool TFrameGrafico::MouseMove(int X, int Y)
{
    const int z = ZonaEnPunto(X, Y);
    if (z == ZonaBajoElRaton)
        return false;
    ZonaBajoElRaton = z;
    return true;
}

// Draws a bar at the start, a shaft and an open head at the end xe; d is half the height of the
// bar. Positions are rounded first, so that the colour choice and the length test below see the
// same whole pixels.
void TFrameGrafico::PintaFlecha(Canvas& canvas, double xs, double xe, double y, double d) const
{
    xs = std::round(xs);
    xe = std::round(xe);
    y = std::round(y);
    d = std::round(d);
    const QPen pen(ColorFlecha(IdEstilo, xs, xe));
    canvas.drawLine(QPointF(xs, y - d), QPointF(xs, y + d), pen);
    if (std::abs(xe - xs) > 1) {
        canvas.drawLine(QPointF(xs, y), QPointF(xe, y), pen);
        // The head's strokes start d + 1 pixels behind the tip: from 100 to 140 with d = 2 they
        // begin at x = 137, 3 pixels above and below the shaft.
        const double back = xe > xs ? xe - d - 1 : xe + d + 1;
        canvas.drawLine(QPointF(back, y - (d + 1)), QPointF(xe, y), pen);
        canvas.drawLine(QPointF(back, y + (d + 1)), QPointF(xe, y), pen);
    } else {
        // Without a visible move, two more bars beside the first make a mark three bars wide.
        canvas.drawLine(QPointF(xs - 1, y - d), QPointF(xs - 1, y + d), pen);
        canvas.drawLine(QPointF(xs + 1, y - d), QPointF(xs + 1, y + d), pen);
    }
}

void TFrameGrafico::Glow(Canvas& canvas) const
{
    if (!ZonaBajoElRatonDentroDelRango())
        return;
    const QRect r = Zonas[size_t(ZonaBajoElRaton)].Rect;
    // Four nested outlines, 4 to 7 pixels outside the zone, fade outwards with alphas 85, 65, 45
    // and 25.
    for (int o = 4; o <= 7; ++o) {
        const QColor c(0x7F, 0x7F, 0x7F, 125 - 20 * (o - 2));
        canvas.strokeRect(QRectF(r.left() - o, r.top() - o, r.width() + 2 * o, r.height() + 2 * o), QPen(c));
    }
}

// ResetZonas rebuilds the hover zones; ResetOffset refits the value ranges to the data, and
// without it the ranges already in the frame are drawn as they are, which keeps a moved or zoomed
// view. Without an active table only the background is painted.
void TFrameGrafico::Repintar(Canvas& canvas, int width, int height, bool ResetZonas, bool ResetOffset)
{
    const FrameStyle st = FrameStyle::Read(styleText);
    IdEstilo = st.IdEstilo;
    if (Definicion < 1)
        Definicion = 1;
    Width = width;
    Height = height;
    m_pastel = st.Modo == QLatin1String("Pastel");
    if (m_pastel) {
        PintarPastel(canvas, st, ResetZonas, ResetOffset);
        return;
    }
    if (ResetZonas) {
        Zonas.clear();
        // The hovered zone is an index into the list just emptied, so it has to go with it.
        ZonaBajoElRaton = -1;
    }
    w = width - 1;
    h = height - 1;
    canvas.clear(ColorFondo);
    if (!Cds.active)
        return;
    const int D = Definicion;
    const bool base = st.Modo == QLatin1String("Base");
    const bool anio = st.Modo == QStringLiteral("Año");
    const bool meses = IdEstilo >= 11 && IdEstilo <= 19;
    const bool flechas = IdEstilo >= 21 && IdEstilo <= 29;
    // Half the side of a point's square and the arrows' half height: 2 pixels at Definicion 1.
    const double r = 2.0 * D;

    // Margins.
    const QFont titleFont = Sized(font, 12 * D);
    const QColor titleColour = MixColor(ColorFondo, 75, QColor(0, 0, 0x80));
    canvas.setFont(titleFont);
    const double titleHeight = canvas.textHeight();
    // The margins must be known before the ranges, because the padding below converts pixels to
    // values through them.
    msup = int(titleHeight) + 5 * D;
    const double yL = std::round(0.6 * titleHeight + 5 * D);
    const QFont axisFont = Sized(font, PointsOf(font) * D);
    canvas.setFont(axisFont);
    minf = int(canvas.textHeight()) + 5 * D;
    mizq = int(canvas.textWidth(QStringLiteral("1234"))) + 10 * D;
    mder = 10 * D;

    // Works on a copy, so the sorting further down leaves the frame's own table in its order.
    FrameTable t = Cds;
    // Ranges.
    if (ResetOffset) {
        // The arrow styles read the vertical value from column 1, the final value from column 3
        // and the initial one from column 4; the horizontal range has to cover both ends of the
        // arrows.
        if (flechas) {
            std::tie(vymin, vymax) = MinMax(t, 1);
            std::tie(vxmin, vxmax) = MinMax(t, 3);
            const auto [ilo, ihi] = MinMax(t, 4);
            if (!t.rows.empty()) {
                vxmin = std::min(vxmin, ilo);
                vxmax = std::max(vxmax, ihi);
            }
        } else if (meses && base) {
            // Column 0 holds the year and columns 1 to 12 the months; column 13, used by the
            // yearly chart below, holds the value plotted for the whole year.
            vymax = 0;
            vymin = 2147483647;
            for (size_t row = 0; row < t.rows.size(); ++row)
                for (int m = 1; m <= 12; ++m) {
                    vymin = std::min(vymin, t.at(row, m));
                    vymax = std::max(vymax, t.at(row, m));
                }
            vxmin = 1;
            vxmax = 12;
        } else if (meses && anio) {
            vymin = 0;
            vymax = MinMax(t, 13).second;
            std::tie(vxmin, vxmax) = MinMax(t, 0);
        }
        // Widens the range by what 10 pixels are worth, so points do not sit on the frame: months
        // 1 to 12 over 440 pixels give 0.25, hence 0.75 to 12.25. When both limits are equal, 1 is
        // used instead, so the range is not empty.
        double d = vxmax != vxmin ? PixelXaValor(mizq + 10) - vxmin : 1;
        vxmin -= d;
        vxmax += d;
        d = vymax != vymin ? PixelYaValor(h - minf - 10) - vymin : 1;
        // A minimum of exactly 0 stays, which keeps the zero line on the horizontal axis.
        if (vymin != 0)
            vymin -= d;
        vymax += d;
    }
    // The yearly chart joins neighbouring rows and the month legend lists them in turn, so both
    // need the rows ordered by year.
    SortOnFirst(t);
    const auto X = [&](double v) { return ValorXaPixel(v); };
    const auto Y = [&](double v) { return ValorYaPixel(v); };

    // BMI bands.
    if (IdEstilo == 23 && services.bio) {
        const auto& rows = services.bio->CortesImc[size_t(qBound(0, services.criterio, 2))];
        for (int k = 0; k <= 6; ++k) {
            const double upper = rows[size_t(k)].ValorHasta;
            // A row whose upper limit is 0 marks no band. The lower limit of the others is the
            // previous row's upper one.
            if (upper == 0)
                continue;
            const double lower = k == 0 ? 0 : rows[size_t(k - 1)].ValorHasta;
            // Clamping to the visible range reduces a band outside it to zero width at the edge.
            // std::clamp requires vxmin not to exceed vxmax, which also binds ranges kept from an
            // earlier painting.
            const double x0 = X(std::clamp(lower, vxmin, vxmax)), x1 = X(std::clamp(upper, vxmin, vxmax));
            const QColor c = WithAlpha(WinColour(rows[size_t(k)].ColorPuro), 0x24);
            const QRectF rect(QPointF(x0, msup), QPointF(x1, h - minf));
            canvas.fillRect(rect, c);
            canvas.strokeRect(rect, QPen(c));
        }
    }
    // Body-fat bands by age.
    if ((IdEstilo == 26 || IdEstilo == 27) && services.bio) {
        const quint32 colours[] = {0x240000FF, 0x24007F00, 0x24FF8000, 0x24FF0000};
        // The limits depend on the age, so each whole year gets its own strip from a - 1 to a, cut
        // into four colours.
        for (int a = int(std::floor(vymin)); a <= int(std::ceil(vymax)); ++a) {
            int lo = 0, sano = 0, alto = 0;
            services.bio->CortesGrasa(services.usarGrasaDir, IdEstilo == 26, a, lo, sano, alto);
            // The 999 stands for an open upper end; the clamping below cuts it off at the right
            // margin.
            const double cuts[] = {0, double(lo), double(sano), double(alto), 999};
            for (int k = 0; k < 4; ++k) {
                const double x0 = std::clamp(X(cuts[k]), double(mizq), double(w - mder));
                const double x1 = std::clamp(X(cuts[k + 1]), double(mizq), double(w - mder));
                const double y0 = std::clamp(Y(a - 1), double(msup), double(h - minf));
                const double y1 = std::clamp(Y(a), double(msup), double(h - minf));
                const QRectF rect = QRectF(QPointF(x0, y1), QPointF(x1, y0)).normalized();
                const QColor c = Argb(colours[k]);
                canvas.fillRect(rect, c);
                canvas.strokeRect(rect, QPen(WithAlpha(c, 0x23)));
            }
        }
    }

    // Grid.
    double incx = st.IncX > 0 ? st.IncX : NiceScaleStep(PixelXaValor(mizq + 10) - vxmin);
    // Starts at the first multiple of the step inside the range: from 63 with a step of 5, at 65.
    // A step of 0 would divide by zero and then loop forever, hence the test.
    if (incx > 0)
        for (double v = std::ceil(vxmin / incx) * incx; v < vxmax; v += incx)
            canvas.drawLine(QPointF(X(v), msup), QPointF(X(v), h - minf), QPen(kGrid));
    double incy = st.IncY > 0 ? st.IncY : NiceScaleStep(PixelYaValor(h - minf - 10) - vymin);
    if (incy > 0)
        for (double v = std::ceil(vymin / incy) * incy; v < vymax; v += incy)
            canvas.drawLine(QPointF(mizq, Y(v)), QPointF(w - mder, Y(v)), QPen(kGrid));

    const int rowCount = int(t.rows.size());
    const auto rowColour = [&](int rowNumber) {
        // Spreads the hues evenly over the circle of 256; dividing by one more than the rows keeps
        // the last hue apart from the first. Three rows get 0, 64 and 128.
        return ColorToQColor(HlsToColor(quint8(std::lround((rowNumber - 1) * 256.0 / (rowCount + 1)) & 0xFF), 128, 128));
    };
    const auto valueText = [&](double v) {
        if (IdEstilo > 12)
            return services.money ? services.money(v) : FormatFloat(QStringLiteral("#,##0.00"), v);
        return NumToText(99, false, v);
    };
    const auto mes = [&](int m, bool longName) { return services.mes ? services.mes(m, longName) : MesDefault(m, longName); };
    const auto square = [&](QPointF p, const QColor& c) {
        canvas.fillRect(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r), c);
    };

    if (meses && base) {
        // Runs backwards so that the first row is painted on top. Its zones are also added last,
        // and ZonaEnPunto looks from the end, so where points overlap the hint belongs to the
        // visible one.
        for (int row = rowCount - 1; row >= 0; --row) {
            const QColor c = rowColour(row + 1);
            const int year = int(t.at(size_t(row), 0));
            for (int m = 1; m <= 12; ++m) {
                const double v = t.at(size_t(row), m);
                // A month at 0 counts as having no data: it gets neither point nor hint, and the
                // line breaks there because the next month tests its predecessor too.
                if (v == 0)
                    continue;
                const QPointF p(X(m), Y(v));
                if (m > 1 && t.at(size_t(row), m - 1) != 0)
                    canvas.drawLine(QPointF(X(m - 1), Y(t.at(size_t(row), m - 1))), p, QPen(WithAlpha(c, 128)));
                square(p, c);
                if (ResetZonas)
                    AgregaZona(QRect(int(p.x()) - 5, int(p.y()) - 5, 10, 10), 0,
                               mes(m, true) + u' ' + QString::number(year) + QStringLiteral("\r\n") + valueText(v));
            }
        }
    } else if (meses && anio) {
        for (int row = 0; row < rowCount; ++row) {
            const QColor c = rowColour(row + 1);
            const double v = t.at(size_t(row), 13);
            const QPointF p(X(t.at(size_t(row), 0)), Y(v));
            // Here a year at 0 still gets its point, but no line leads to it or away from it.
            if (row > 0 && v != 0 && t.at(size_t(row - 1), 13) != 0)
                canvas.drawLine(QPointF(X(t.at(size_t(row - 1), 0)), Y(t.at(size_t(row - 1), 13))), p,
                                QPen(WithAlpha(c, 128)));
            square(p, c);
            if (ResetZonas)
                AgregaZona(QRect(int(p.x()) - 5, int(p.y()) - 5, 10, 10), 0,
                           tra(QStringLiteral("Año")) + u' ' + QString::number(int(t.at(size_t(row), 0)))
                               + QStringLiteral("\r\n") + valueText(v));
        }
    } else if (flechas) {
        for (int row = 0; row < rowCount; ++row) {
            const double y = Y(t.at(size_t(row), 1));
            const double xs = X(t.at(size_t(row), 4)), xe = X(t.at(size_t(row), 3));
            PintaFlecha(canvas, xs, xe, y, r);
            if (ResetZonas) {
                const qint64 id = qint64(t.at(size_t(row), 0));
                const QString nombre = services.nombrePaciente ? services.nombrePaciente(id) : QString();
                // "De %.1f a %.1f" filled with the initial and the final value.
                QString pattern = tra(QStringLiteral("De %.1f a %.1f"));
                // The placeholder is searched again after the first replacement, so the second
                // search finds the next one. A translation lacking a placeholder simply leaves
                // that value out.
                const int first = pattern.indexOf(QStringLiteral("%.1f"));
                if (first >= 0)
                    pattern.replace(first, 4, FormatFloat(QStringLiteral("0.0"), t.at(size_t(row), 4)));
                const int second = pattern.indexOf(QStringLiteral("%.1f"));
                if (second >= 0)
                    pattern.replace(second, 4, FormatFloat(QStringLiteral("0.0"), t.at(size_t(row), 3)));
                const QString texto = nombre + QStringLiteral("\r\n") + FormatFloat(QStringLiteral("0"), t.at(size_t(row), 1)) + u' '
                        + tra(QStringLiteral("Años")) + QStringLiteral("\r\n") + pattern;
                const int ixs = int(std::round(xs)), ixe = int(std::round(xe)), iy = int(std::round(y));
                QRect zone;
                // The zone reaches 5 pixels beyond the tip and 3 beyond the start. The two forms
                // keep the left corner first for arrows pointing either way.
                if (std::abs(xe - xs) > 1)
                    zone = ixs >= ixe ? QRect(QPoint(ixe - 5, iy - 5), QPoint(ixs + 3, iy + 5))
                                      : QRect(QPoint(ixs - 3, iy - 5), QPoint(ixe + 5, iy + 5));
                else
                    zone = QRect(QPoint(ixe - 5, iy - 5), QPoint(ixe + 5, iy + 5));
                AgregaZona(zone, id, texto);
            }
        }
    }

    // Axes.
    canvas.drawLine(QPointF(mizq, msup), QPointF(mizq, h - minf), QPen(kAxis));
    canvas.drawLine(QPointF(mizq, h - minf), QPointF(w - mder, h - minf), QPen(kAxis));

    // Legends.
    canvas.setFont(axisFont);
    const double th = canvas.textHeight();
    if (base && meses) {
        double edge = w;
        // Built from the right edge leftwards, starting with the last row, so the years read in
        // ascending order from left to right.
        for (int row = rowCount - 1; row >= 0; --row) {
            const QString text = QString::number(int(t.at(size_t(row), 0)));
            const double tw = canvas.textWidth(text);
            canvas.drawText(QPointF(edge - tw, yL - 0.8 * th), text, titleColour);
            const double right = edge - tw - 5;
            canvas.fillRect(QRectF(right - 2 * r, yL - 3 - 2 * r, 2 * r, 2 * r), rowColour(row + 1));
            edge = right - 2 * r - 10;
        }
    } else if (base && flechas) {
        const double ay = yL - 0.3 * th;
        const QString sube = tra(QStringLiteral("Sube")), igual = tra(QStringLiteral("Igual")),
                      baja = tra(QStringLiteral("Baja"));
        double q = w - canvas.textWidth(sube);
        canvas.drawText(QPointF(q, yL - 0.8 * th), sube, titleColour);
        // The samples go through PintaFlecha, so their colours follow the style: left to right is
        // a rise, equal ends give the unchanged mark, and right to left is a fall.
        PintaFlecha(canvas, q - 25, q - 5, ay, r);
        q = q - 40 - canvas.textWidth(igual);
        canvas.drawText(QPointF(q, yL - 0.8 * th), igual, titleColour);
        PintaFlecha(canvas, q - 6, q - 6, ay, r);
        q = q - 20 - canvas.textWidth(baja);
        canvas.drawText(QPointF(q, yL - 0.8 * th), baja, titleColour);
        PintaFlecha(canvas, q - 5, q - 25, ay, r);
    }

    // X labels: leftwards, a label only where it does not overlap the one on its right.
    incx = st.IncX > 0 ? st.IncX : NiceScaleStep(PixelXaValor(mizq + 20) - vxmin);
    if (incx > 0) {
        double limit = w - 1;
        for (double v = std::floor(vxmax / incx) * incx; v > vxmin; v -= incx) {
            const double x = X(v);
            const QString label = (meses && base) ? mes(int(std::lround(v)), false) : Fmt(st.FormatoX, v);
            const double tw = canvas.textWidth(label);
            // A label must end before the limit left by its right neighbour. One 30 wide at x =
            // 400 sets the limit to 382, so the next at 380, ending at 395, gets only a faint
            // tick.
            if (x + tw / 2 < limit) {
                canvas.drawLine(QPointF(x, h - minf), QPointF(x, h - minf + 5), QPen(kAxis));
                canvas.drawText(QPointF(x - tw / 2, h - minf + 4), label, titleColour);
                limit = x - tw / 2 - 3;
            } else {
                canvas.drawLine(QPointF(x, h - minf), QPointF(x, h - minf + 5), QPen(kGrid));
            }
        }
    }
    // Y labels.
    incy = st.IncY > 0 ? st.IncY : NiceScaleStep(PixelYaValor(h - minf - 20) - vymin);
    if (incy > 0)
        for (double v = std::ceil(vymin / incy) * incy; v < vymax; v += incy) {
            const double y = Y(v);
            canvas.drawLine(QPointF(mizq - 3, y), QPointF(mizq, y), QPen(kAxis));
            // Styles 13 and 14 label in thousands: 25000 shows as 25m.
            const QString label = (IdEstilo == 13 || IdEstilo == 14)
                                      ? FormatFloat(QStringLiteral("0"), v / 1000) + u'm'
                                      : Fmt(st.FormatoY, v);
            canvas.drawText(QPointF(mizq - 5 - canvas.textWidth(label), y - th / 2), label, titleColour);
        }

    // Title.
    canvas.setFont(titleFont);
    const QString title = st.Titulo2.isEmpty() ? st.Titulo : st.Titulo2;
    canvas.drawText(QPointF(5, std::round(5 - 0.2 * titleHeight)), title, titleColour);
    if (IdEstilo == 23 && services.bio) {
        // The title's width must be taken before the font changes, since it places the criterion
        // 25 pixels after the title.
        const double tw = canvas.textWidth(title);
        canvas.setFont(axisFont);
        const QString crit = u'(' + tra(QStringLiteral("Criterio")) + u' '
                             + services.bio->IMCCriterioTexto(services.criterio) + u')';
        canvas.drawText(QPointF(5 + tw + 25, yL - std::round(0.8 * th)), crit, titleColour);
    }
    Glow(canvas);
}

// Draws one row of the table as legend and ring. Repintar must have set the size, style and scale
// before. ResetOffset has no effect here, as a pie has no value axes.
void TFrameGrafico::PintarPastel(Canvas& canvas, const FrameStyle& st, bool ResetZonas, bool ResetOffset)
{
    Q_UNUSED(ResetOffset);
    if (ResetZonas) {
        Zonas.clear();
        ZonaBajoElRaton = -1;
    }
    w = Width - 1;
    h = Height - 1;
    canvas.clear(ColorFondo);
    if (!Cds.active)
        return;
    const int D = Definicion;
    const QFont titleFont = Sized(font, 12 * D);
    const QColor titleColour = MixColor(ColorFondo, 75, QColor(0, 0, 0x80));
    canvas.setFont(titleFont);
    const double titleHeight = canvas.textHeight();
    canvas.drawText(QPointF(5, std::round(5 - 0.2 * titleHeight)), st.Titulo2.isEmpty() ? st.Titulo : st.Titulo2,
                    titleColour);
    const double yT = std::round(0.6 * titleHeight + 5);
    const QFont small = Sized(font, PointsOf(font) * D);
    canvas.setFont(small);
    const double th = canvas.textHeight();
    // The top margin is left out here because it depends on how many lines the legend takes; it is
    // set before the ring.
    minf = mizq = mder = 5 * D;
    std::vector<tCorte> cortes;
    if (services.bio)
        cortes.assign(services.bio->CortesImc[size_t(qBound(0, services.criterio, 2))].begin(),
                      services.bio->CortesImc[size_t(qBound(0, services.criterio, 2))].end());
    if (IdEstilo == 31 && services.bio) {
        const QString crit = tra(QStringLiteral("Criterio")) + u' ' + services.bio->IMCCriterioTexto(services.criterio);
        canvas.drawText(QPointF(w - mder - canvas.textWidth(crit), h - minf - std::round(0.8 * th)), crit,
                        titleColour);
    }
    FrameTable t = Cds;
    SortOnFirst(t);
    if (t.rows.empty()) {
        Glow(canvas);
        return;
    }
    // One row is shown: the first after sorting when the sex is given as 1, otherwise the last.
    const size_t row = st.SexoText == QLatin1String("1") ? 0 : t.rows.size() - 1;
    const int n = t.fieldCount > 0 ? t.fieldCount : int(t.rows[row].size());
    // The last column is the total and column 0 the sort key, so the categories are columns 1 to n
    // - 2: with 6 fields, 1 to 4.
    const double total = t.at(row, n - 1);

    const auto label = [&](int i) -> QString {
        if (IdEstilo == 31)
            return size_t(i - 1) < cortes.size() ? tra(cortes[size_t(i - 1)].TextoOriginal) : QString();
        QStringList list;
        if (IdEstilo == 32)
            list = {tra(QStringLiteral("Bajo")), tra(QStringLiteral("Saludable")), tra(QStringLiteral("Alto")),
                    tra(QStringLiteral("Obesidad"))};
        else if (IdEstilo == 33)
            list = QStringLiteral("-15 kg|-10 kg|-5 kg|<-5 kg|<+5 kg|+5 kg|+10 kg|+15 kg").split(u'|');
        else if (IdEstilo == 35)
            list = {tra(QStringLiteral("Reduce")), tra(QStringLiteral("Mantiene")) + QStringLiteral(" (±800 g.)"),
                    tra(QStringLiteral("Aumenta"))};
        else
            list = QStringLiteral("-15%|-10%|-5%|<-5%|<+5%|+5%|+10%|+15%").split(u'|');
        // An empty label makes the legend skip the category, which then has no zone for its slice
        // either.
        return i - 1 < list.size() ? list[i - 1] : QString();
    };
    // In the pie a zone's RegId is its category number, so hovering either the legend entry or the
    // slice darkens both.
    const int hovered = ZonaBajoElRatonDentroDelRango() ? int(Zonas[size_t(ZonaBajoElRaton)].RegId) : -1;
    const auto colour = [&](int i, int hoverMix) {
        QColor c = MixColor(ColorCategoria(IdEstilo, i, cortes), 30, ColorFondo);
        if (i == hovered)
            c = MixColor(c, hoverMix, QColor(0, 0, 0));
        return c;
    };
    const QString sexo = u' ' + (st.Sexo == 1 ? tra(QStringLiteral("de los hombres")) : tra(QStringLiteral("de las mujeres")));

    // Legend.
    const double e = 0.3 * th;
    double x = mizq, yb = th + yT + 10;
    for (int i = 1; i <= n - 2; ++i) {
        const QString l = label(i);
        if (l.isEmpty())
            continue;
        const double lw = canvas.textWidth(l);
        // Moves on to a new line when the entry does not fit, except at the line's start, where an
        // entry wider than the chart would only leave an empty line behind.
        if (x > mizq && w - mder < x + 2 * e + 5 + lw + 15) {
            x = mizq;
            yb += th;
        }
        canvas.fillEllipse(QRectF(x, yb - e - 0.1 * th - e, 2 * e, 2 * e), colour(i, 30));
        x += 2 * e + 5;
        canvas.drawText(QPointF(x, std::round(yb - 0.95 * th)), l, titleColour);
        x += lw + 15;
        if (ResetZonas) {
            const double count = t.at(row, i);
            // Already on a scale of 0 to 100: 30 of 120 gives 25.
            const double pct = count * SafeDiv(100, total);
            const QString countLine = u'(' + FormatFloat(QStringLiteral("0"), count) + u' ' + tra(QStringLiteral("de"))
                                      + u' ' + NumToText(99, false, total) + u' ' + tra(QStringLiteral("pacientes"))
                                      + u')';
            QString hint;
            if (IdEstilo <= 32)
                hint = tra(QStringLiteral("Según el")) + u' ' + st.Titulo2 + QStringLiteral("\r\n")
                       + tra(QStringLiteral("el")) + u' ' + FormatFloat(QStringLiteral("0%"), pct) + u' '
                       + tra(QStringLiteral("están en estado")) + QStringLiteral(" \"") + l.toUpper()
                       + QStringLiteral("\"\r\n") + countLine;
            else if (IdEstilo == 35)
                hint = QStringLiteral("El ") + FormatFloat(QStringLiteral("0.#%"), pct) + sexo + QStringLiteral("\r\n ")
                       + l + u' ' + tra(QStringLiteral("el Peso")) + QStringLiteral(".\r\n") + countLine;
            else
                hint = tra(QStringLiteral("El")) + u' ' + FormatFloat(QStringLiteral("0.#%"), pct) + sexo
                       + QStringLiteral("\r\n ") + tra(QStringLiteral("presentan un")) + u' ' + st.t2
                       + QStringLiteral("\r\n ") + tra(QStringLiteral("de")) + u' ' + l
                       + ((i == 4 || i == 5) ? QString() : u' ' + tra(QStringLiteral("o más"))) + QStringLiteral(".\r\n")
                       + countLine;
            // By now x has passed the entry, so its start is computed back from the advances made
            // above. The zone covers the dot and the text without the 15 pixels of spacing.
            AgregaZona(QRect(QPoint(int(x - 15 - lw - 5 - 2 * e), int(yb - 0.7 * th)),
                             QPoint(int(x - 15), int(yb - 0.1 * th))),
                       i, hint);
        }
    }

    // Ring.
    msup = int(std::round(yb)) + 10;
    const double R = 0.4 * std::min(h - msup - minf, w - mder - mizq);
    const QPointF centre(mizq + (w - mder - mizq) / 2.0, msup + (h - msup - minf) / 2.0);
    // Stored for PuntoEnPorcion, which tests the mouse against this geometry after the painting is
    // over.
    lCentro = centre;
    lRadExt = R;
    lRadInt = 0.2 * R;
    double start = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const double count = t.at(row, i);
        const double pct = count * SafeDiv(100, total);
        // Slices below half a percent are left out without advancing the start, so the following
        // ones close up and a small opening remains at the end of the ring.
        if (pct < 0.5)
            continue;
        const double end = start + count / total;
        const QColor c = colour(i, 50);
        PintaPorcion(canvas, centre, c, R, start, end, 1);
        if (pct > 5) {
            canvas.setFont(Sized(font, std::round(std::clamp(0.1 * R, 10.0, 99.0))));
            // Narrow slices get their text further out, where they are wider: a tenth of a turn
            // gives k = 0.19 and a radius of 0.79 R, while from a fifth on it stays at 0.6 R.
            const double k = end - start < 0.2 ? 0.38 - 1.9 * (end - start) : 0;
            const QPointF p = FramePuntoPolar(centre, (k + 0.6) * R, (start + end) / 2);
            const QString text = FormatFloat(QStringLiteral("0%"), pct);
            canvas.drawText(QPointF(p.x() - canvas.textWidth(text) / 2, p.y() - canvas.textHeight() / 2), text,
                            MixColor(c, 30, QColor(0, 0, 0)));
            canvas.setFont(small);
        }
        // Gives the slice's angles to the zone its legend entry created, so one zone, with one
        // hint, answers for both.
        if (ResetZonas)
            for (auto& z : Zonas)
                if (z.RegId == i) {
                    z.AngIni = start;
                    z.AngFin = end;
                    break;
                }
        start = end;
    }
    Glow(canvas);
}

} // namespace stats
