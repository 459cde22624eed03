// Painting of the evolution chart: background, the body of each chart type,
// date axis, day labels, fading edges, margins, value axis line, title,
// legend and the glow around the hovered zone.

#include "charts/GraficoEvolutivo.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/canvas/Canvas.h"

#include <QDate>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace evolutivo;

namespace {

constexpr TColor Navy = Colors::clNavy;
// The date axis line, its ticks and the underlines of bar groups.
const QColor ColorEje(0, 0, 0x7F);
const QString CRLF = QStringLiteral("\r\n");

int Redondear(double v)
{
    return int(RoundHalfEvenInt(v));
}

// Replaces whatever alpha the colour had rather than multiplying it. The clamp lets callers
// compute alphas freely: a result below 0 becomes fully transparent and one above 255 fully
// opaque.
QColor ConAlfa(const QColor& c, int alfa)
{
    QColor r = c;
    r.setAlpha(std::clamp(alfa, 0, 255));
    return r;
}

QColor ConAlfa(TColor c, int alfa)
{
    return ConAlfa(ColorToQColor(c), alfa);
}

} // namespace

// One paint: the canvas and the sizes every step shares.
struct GraficoEvolutivo::Pintura
{
    // Held by reference, so a Pintura must not outlive the Repintar call that builds it. The steps
    // also write through it: the bodies fill Zonas, and the bar types may move OffsetEnPixels.
    GraficoEvolutivo& g;
    Canvas& c;
    int W;
    int H;
    int s;

    QPen Pluma(const QColor& color) const { return QPen(color, 1); }

    // The raster engine hands a translucent shape of many rows to its thread
    // pool, which costs far more than blending the few pixels of a one-pixel
    // column: tall columns and rectangles go in bands of at most this many
    // rows, which blend the same pixels.
    static constexpr int FilasPorBanda = 64;

    // The added 0.5 aims at pixel centres, so a one-pixel pen covers exactly one column or row.
    void Linea(int x1, int y1, int x2, int y2, const QColor& color)
    {
        // Rows 10 to 200 become the bands 10-73, 74-137 and 138-200. The bands touch without
        // overlapping; a shared row would be blended twice and show as a darker dot in a
        // translucent line.
        if (x1 == x2 && std::abs(y2 - y1) >= FilasPorBanda) {
            // The loop below only walks downwards; without the swap, a line given bottom to top
            // would draw nothing.
            if (y2 < y1)
                std::swap(y1, y2);
            for (int y = y1; y <= y2; y += FilasPorBanda)
                c.drawLine(QPointF(x1 + 0.5, y + 0.5), QPointF(x1 + 0.5, std::min(y + FilasPorBanda - 1, y2) + 0.5),
                           Pluma(color));
            return;
        }
        c.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5), Pluma(color));
    }
    // Every row from y1 to y2 and every column from x1 to x2, ends included.
    void Rectangulo(int x1, int y1, int x2, int y2, const QColor& color)
    {
        // Callers pass the ends in either order. A falling bar of type 2, for example, has its
        // value below the zero line.
        if (x2 < x1)
            std::swap(x1, x2);
        if (y2 < y1)
            std::swap(y1, y2);
        // The +1 makes the ends inclusive: columns 10 to 14 are 5 wide, and rows 0 to 99 go as one
        // band of 64 and one of 36.
        for (int y = y1; y <= y2; y += FilasPorBanda)
            c.fillRect(QRectF(x1, y, x2 - x1 + 1, std::min(FilasPorBanda, y2 - y + 1)), color);
    }
    void Texto(double x, double y, const QString& t, const QColor& color) { c.drawText(QPointF(x, y), t, color); }
    // Measured with the font now set on the canvas, so Fuente has to be called first. Rounding up
    // keeps the space reserved for a text from being narrower than the text.
    int AnchoTexto(const QString& t) const { return int(std::ceil(c.textWidth(t))); }
    int AltoTexto() const { return int(std::ceil(c.textHeight())); }
    void Fuente(double puntos) { c.setFont(g.FuenteDeTamano(puntos)); }

    bool TieneFondo() const { return !g.ImagenFondo.isNull(); }
    QColor ColorDeFondoEn(int x, int y) const
    {
        const QPoint p = QPoint(x, y) + g.OrigenEnFondo;
        if (!g.ImagenFondo.rect().contains(p))
            return g.ColorImagen;
        return g.ImagenFondo.pixelColor(p);
    }
    // A column of the host's picture blended over the chart with the alpha.
    void ColumnaDeFondo(int x, int alfa)
    {
        // The chart's column x in the picture's own coordinates; it may lie partly or wholly
        // outside the picture.
        const QRect fuente(x + g.OrigenEnFondo.x(), g.OrigenEnFondo.y(), 1, H);
        const QRect dentro = fuente.intersected(g.ImagenFondo.rect());
        // Keeps the opacity set below from reaching whatever is drawn after this column.
        CanvasStateSaver guarda(c);
        c.setOpacity(std::clamp(alfa, 0, 255) / 255.0);
        // The picture does not cover the whole column, so the plain colour goes underneath, as
        // Fondo does for the full background.
        if (dentro != fuente)
            c.fillRect(QRectF(x, 0, 1, H), g.ColorImagen);
        if (!dentro.isEmpty())
            c.drawImage(QRectF(dentro.translated(-g.OrigenEnFondo)), g.ImagenFondo, QRectF(dentro));
    }

    bool EsDiaSeleccionado(TDateTime dia) const
    {
        // 0 stands for no selection. The floor drops the time of day, so 45000.75 selects the day
        // 45000; `dia` is compared as it is and has to be a whole number to match.
        return g.FechaSeleccionada != 0 && std::floor(g.FechaSeleccionada) == dia;
    }
    // Alpha 64 is about a quarter, so the guides and bars under the band stay visible.
    QColor ColorBanda() const { return ConAlfa(MixColor(g.ColorLinea, 20, QColor(Qt::black)), 64); }
    void Banda(int x1, int y1, int x2, int y2) { Rectangulo(x1, y1, x2, y2, ColorBanda()); }

    // Texts.
    QString FechaDia(const QString& formato, TDateTime dia, bool plana) const
    {
        // The plain form capitalizes the formatted date and skips FechaTraducida. Lineas asks for
        // it in type 3, for both the day labels and the axis.
        return plana ? CapitalizeWords(FormatDateTime(formato, dia)) : g.FechaTraducida(formato, dia);
    }
    QString HintValor(const tCampo& campo, TDateTime dia, double v) const
    {
        // A series without a unit leaves two spaces in a row before "de"; collapsing them gives
        // "72.5 de Peso" just as a unit gives "72.5 kg de Peso". The translated name goes through
        // the same collapse.
        return g.FechaTraducida(QStringLiteral("d mmm yyyy"), dia) + CRLF + FormatFloat(QStringLiteral("0.##"), v)
               + ReplaceAll(QLatin1Char(' ') + campo.Unidad.trimmed() + QLatin1Char(' ') + g.Traducir(QStringLiteral("de"))
                                + QLatin1Char(' ') + g.Traducir(campo.Texto),
                            QStringLiteral("  "), QStringLiteral(" "));
    }
    QString HintValorPlano(const tCampo& campo, TDateTime dia, double v) const
    {
        // Like HintValor, but the "de" and the series name are used untranslated. Lineas uses it
        // for type 3, where the hint gives the day's value although the mark is placed by the
        // change.
        return g.FechaTraducida(QStringLiteral("d mmm yyyy"), dia) + CRLF + FormatFloat(QStringLiteral("0.##"), v)
               + ReplaceAll(QLatin1Char(' ') + campo.Unidad.trimmed() + QStringLiteral(" de ") + campo.Texto,
                            QStringLiteral("  "), QStringLiteral(" "));
    }
    QString HintInicio(const tCampo& campo, TDateTime dia, double v) const
    {
        // Used for the blocks on type 2's oldest day: there is no older day to compare with, so
        // the hint gives the value itself. The name is appended after the spaces are collapsed, so
        // its own spacing is kept.
        return g.FechaTraducida(QStringLiteral("d mmm yyyy"), dia) + CRLF + FormatFloat(QStringLiteral("0.##"), v)
               + ReplaceAll(QLatin1Char(' ') + campo.Unidad + QStringLiteral(" de "), QStringLiteral("  "),
                            QStringLiteral(" "))
               + g.Traducir(campo.Texto);
    }
    QString HintCambio(const tCampo& campo, TDateTime dia, double dias, const QString& cambio) const
    {
        // `cambio` arrives already formatted with its sign, so the hint repeats exactly the text
        // painted at the bar. `dias` is the distance to the day the change is measured from, which
        // need not be the adjacent one.
        return g.FechaTraducida(QStringLiteral("d mmm yyyy"), dia) + CRLF + g.Traducir(QStringLiteral("En"))
               + QLatin1Char(' ') + FormatFloat(QStringLiteral(",0"), dias) + QLatin1Char(' ')
               + g.Traducir(QStringLiteral("días")) + CRLF + cambio
               + ReplaceAll(QLatin1Char(' ') + g.Traducir(campo.Unidad) + QLatin1Char(' ')
                                + g.Traducir(QStringLiteral("en")) + QLatin1Char(' '),
                            QStringLiteral("  "), QStringLiteral(" "))
               + g.Traducir(campo.Texto);
    }

    void Fondo();
    void EjeDeFechas(int izquierda, int ancho, int paneles, bool plana);
    void Degradados(int izquierda, int ancho, bool panel, int hueco);
    void EjeDeValores(int izquierda);
    void TituloYLeyenda();
    void Brillo();

    // Line types.
    void Lineas(bool diferencias, bool visitas);
    void LineasIndividuales();
    // Bar types.
    void Barras();
    void BarrasIndividuales();
};

void GraficoEvolutivo::Pintura::Fondo()
{
    // The picture may be smaller than the chart or start off its corner, so the colour is filled
    // first. The negative offset then puts the picture's pixel OrigenEnFondo at the chart's (0,
    // 0).
    if (TieneFondo()) {
        c.fillRect(QRectF(0, 0, W, H), g.ColorImagen);
        c.drawImage(QPointF(-g.OrigenEnFondo.x(), -g.OrigenEnFondo.y()), g.ImagenFondo);
    } else {
        // With a translucent ColorImagen the previous paint could show through, so its alpha is
        // forced to 255.
        QColor opaco = g.ColorImagen;
        opaco.setAlpha(255);
        c.fillRect(QRectF(0, 0, W, H), opaco);
    }
}

// The date axis over a width starting at `izquierda`; `paneles` divides
// every density (the panel types).
void GraficoEvolutivo::Pintura::EjeDeFechas(int izquierda, int ancho, int paneles, bool plana)
{
    const int MI = g.MargenInferiorEnPixels;
    // The axis lies 3 * s below the plot's bottom edge, H - MI, where the day guides end.
    const int ya = H + 3 * s - MI;
    Linea(izquierda, ya, izquierda + ancho, ya, ColorEje);
    const double dpp = g.DiasPorPixel;
    // Days per pixel 0 or below put every day at one place: no ticks.
    if (!(dpp > 0))
        return;
    // With several panels a day is placed inside the panel starting at `izquierda`; with one, the
    // whole-width mapping is used.
    const auto x = [&](double d) {
        return paneles > 1 ? g.DiaAPixelEnPanel(izquierda, ancho, paneles, float(d)) : g.DiaAPixel(float(d));
    };
    const auto tick = [&](int px) { Linea(px, ya, px, ya + 3 * s, ColorEje); };
    const auto etiqueta = [&](int px, const QString& t) { Texto(px - AnchoTexto(t) / 2.0, ya + s, t, g.ColorFuente); };
    // Days per pixel as seen inside a panel: each panel squeezes the full date range into its
    // share. With dpp 2 and 3 panels it is 6, so a year takes about 61 pixels instead of 182.
    const double densidad = paneles > 1 ? paneles * dpp : dpp;
    // The walk goes from the right edge back in time. Rounding outwards at both ends keeps days
    // whose label straddles an edge: with a last pixel at 45000.3, 0.5 days per pixel and W = 800,
    // it runs from 45001 down to 44600.
    const double primero = std::ceil(g.DiaEnUltimoPixel);
    const double ultimo = std::floor(g.DiaEnUltimoPixel - (paneles > 1 ? paneles * dpp * ancho : W * dpp));
    // Sample texts for the widest label of each kind. The leading space is measured too, which
    // leaves some air between neighbouring labels. The widths depend on the font the caller has
    // set.
    const int anchoAnio4 = AnchoTexto(QStringLiteral(" 2088"));
    const int anchoAnio2 = AnchoTexto(QStringLiteral(" 88"));
    const int anchoMes = AnchoTexto(QStringLiteral(" MMM"));
    // There is no step in the loop header because the body moves either by one day or straight to
    // the next candidate day.
    for (double d = primero; d >= ultimo;) {
        const QDate fecha = ToQDate(d);
        const int dia = fecha.day();
        // From 0.1 days per pixel on only the 1st, 8th, 15th and 22nd can
        // get a tick: skip straight to the next of them.
        if (dpp >= 0.1 && dia != 1 && dia != 8 && dia != 15 && dia != 22) {
            // Day 28 goes back 6 days to the 22nd, and day 5 goes back 4 to the 1st. The 0.1 limit
            // has to match the one for daily ticks at the end of the loop, or this jump would pass
            // over days that deserve a tick.
            const int destino = dia > 22 ? 22 : dia > 15 ? 15 : dia > 8 ? 8 : 1;
            d -= dia - destino;
            continue;
        }
        const int px = x(d);
        // Set once the day has a label, so the coarser rules tried first win over the finer ones
        // below.
        bool hecho = false;
        if (dia == 1 && fecha.month() == 1) {
            tick(px);
            // Four digits are preferred, then two. When neither fits, `t` stays empty and 1
            // January is tried as an ordinary first of the month.
            const double pixelsPorAnio = 365.0 / densidad;
            QString t;
            if (anchoAnio4 < pixelsPorAnio)
                t = FechaDia(QStringLiteral("yyyy"), d, plana);
            else if (anchoAnio2 < pixelsPorAnio)
                t = FechaDia(QStringLiteral("yy"), d, plana);
            if (!t.isEmpty()) {
                etiqueta(px, t);
                hecho = true;
            }
        }
        if (!hecho && dia == 1) {
            // Above this limit a month is about 6 pixels or less in a single plot, and the ticks
            // would run together.
            if (dpp < 5)
                tick(px);
            // 32 days is a little over the longest month. At a density of 0.5 that leaves 64
            // pixels for the name.
            if (anchoMes < 32.0 / densidad) {
                etiqueta(px, FechaDia(QStringLiteral("mmm"), d, plana));
                hecho = true;
            }
        }
        // Below 0.4 days per pixel, a week is more than 17 pixels wide in a single plot.
        if (!hecho && (dia == 8 || dia == 15 || dia == 22) && dpp < 0.4)
            tick(px);
        // One tick per day once a day is more than 10 pixels wide in a single plot. A day that
        // already got a tick above is drawn over again, which changes nothing because ColorEje is
        // opaque.
        if (!hecho && dpp < 0.1)
            tick(px);
        d -= 1;
    }
}

// Fading strips at both ends of the plot, the margin left of it and, for a
// panel after the first, the gap before it.
void GraficoEvolutivo::Pintura::Degradados(int izquierda, int ancho, bool panel, int hueco)
{
    const int PD = g.PixelsDegradado;
    const int MIz = g.MargenIzquierdoEnPixels;
    // Runs after the body, so bars and lines fade out under the strips. Both strips start faint on
    // the plot side and reach 255 at the outer end. With PD = 0 the loop does not run, so nothing
    // is divided by zero.
    for (int k = 1; k <= PD; ++k) {
        // With PD = 50, k = 10 gives 51 and k = 50 gives 255.
        const int alfa = std::clamp(Redondear(255.0 / PD * k), 0, 255);
        const int xd = izquierda + ancho + k - PD;
        if (TieneFondo())
            ColumnaDeFondo(xd, alfa);
        else
            Linea(xd, 0, xd, H, ConAlfa(g.ColorImagen, alfa));
        // Moves left as k grows, ending on the last column that `margen` covers below, so the fade
        // joins the margin without a seam.
        const int xi = izquierda + MIz + PD - k;
        if (panel && TieneFondo())
            ColumnaDeFondo(xi, alfa);
        else
            Linea(xi, 0, xi, H, ConAlfa(g.ColorImagen, alfa));
    }
    QColor opaco = g.ColorImagen;
    opaco.setAlpha(255);
    const auto margen = [&](int x1, int x2) {
        // Needed because Rectangulo swaps reversed ends: an empty range would otherwise be painted
        // instead of skipped.
        if (x2 < x1)
            return;
        if (panel && TieneFondo()) {
            for (int x = x1; x <= x2; ++x)
                ColumnaDeFondo(x, 255);
        } else {
            Rectangulo(x1, 0, x2, H, opaco);
        }
    };
    // Hides whatever the body drew to the left of the plot.
    margen(izquierda, izquierda + MIz);
    // The gap belongs to the panel on its right. Panels are painted left to right, so this also
    // covers what the previous panel spilled into the gap.
    if (panel && izquierda > 0)
        margen(izquierda - hueco - 1, izquierda - 1);
}

void GraficoEvolutivo::Pintura::EjeDeValores(int izquierda)
{
    // This column is inside the left margin, so the line has to be drawn after Degradados, which
    // paints over that margin.
    const int x = izquierda + g.MargenIzquierdoEnPixels - 1;
    Linea(x, g.MargenSuperiorTitulo, x, H - g.MargenInferiorEnPixels, ConAlfa(Navy, 255));
}

void GraficoEvolutivo::Pintura::TituloYLeyenda()
{
    Fuente(g.TamanoFuenteTitulo);
    const int altoTitulo = AltoTexto();
    // The text is raised by a fifth of its height: a title 20 high is drawn at y = -4.
    Texto(g.MargenIzquierdoEnPixels / 4, -Redondear(0.2 * altoTitulo), g.Titulo,
          MixColor(g.ColorFondo, 75, ColorToQColor(Navy)));
    // Measured while the title font is still set, since the legend changes the font just below.
    // Legend names may not start left of this point, which keeps them off the title.
    const int limite = AnchoTexto(g.Titulo) + g.MargenIzquierdoEnPixels + g.PixelsDegradado + 35;
    if (g.TipoDeGrafico == -1 || g.Campos.empty())
        return;
    Fuente(10 * s);
    const QColor colorLeyenda = MixColor(g.ColorImagen, 75, QColor(Qt::black));
    const int alto = AltoTexto();
    const int y0 = -Redondear(0.2 * alto);
    // The right-hand cursor: each entry is placed from right to left, first its name and then its
    // key.
    int J = W - g.MargenDerechoEnPixels / 4;
    const int tipo = g.TipoDeGrafico;
    // Placing from the right would reverse the series, so these types walk them backwards and read
    // in order from left to right. In types 1, 2 and 6 the first series has the rightmost bar of
    // each day, and the unreversed walk gives the legend that same order.
    const bool alReves = tipo == 0 || tipo == 3 || tipo == 4 || tipo == 5;
    const bool claveDeLinea = tipo == 0 || tipo == 3 || tipo == 4;
    const int n = int(g.Campos.size());
    for (int k = 0; k < n; ++k) {
        const tCampo& campo = g.Campos[size_t(alReves ? n - 1 - k : k)];
        const QString nombre = g.Traducir(campo.Texto.isEmpty() ? campo.Campo : campo.Texto);
        J -= AnchoTexto(nombre);
        // Stops at the first name that does not fit, even if a shorter one would follow.
        if (J < limite)
            break;
        Texto(J, y0, nombre, colorLeyenda);
        J -= 5 * s;
        if (claveDeLinea) {
            // The centre of the key. Its line reaches K + 5 * s, which leaves 2 * s free before
            // the name.
            const int K = J - 2 * s;
            const int y = alto / 2 + y0;
            Rectangulo(K - 2 * s, y - 2 * s, K + 2 * s, y + 2 * s, ConAlfa(campo.Color, 201));
            Linea(K - 5 * s, y, K + 5 * s, y, ConAlfa(campo.Color, 151));
            J = K - 24 * s;
        } else {
            const int y = alto / 2 + y0 + s;
            // The same mix and alpha as the fill of the bars, so key and bar look alike.
            Rectangulo(J - 8 * s, y - 4 * s, J, y + 4 * s,
                       ConAlfa(MixColor(ColorToQColor(campo.Color), 50, g.ColorFondo), 164));
            J -= 18 * s;
        }
    }
}

void GraficoEvolutivo::Pintura::Brillo()
{
    // The index was not necessarily found with the zones of this paint, which Repintar has just
    // rebuilt, so it is checked before use.
    if (!g.ZonaBajoElRatonDentroDelRango())
        return;
    const TRect& r = g.Zonas[size_t(g.ZonaBajoElRaton)].Rect;
    // Four nested frames, 4 to 7 pixels outside the zone, with alphas 85, 65, 45 and 25, so the
    // glow fades outwards.
    for (int i = 4; i <= 7; ++i) {
        const QColor color = ConAlfa(Navy, 165 - 20 * i);
        const int l = r.Left - i, t = r.Top - i, rr = r.Right + i, b = r.Bottom + i;
        Linea(l, t, rr, t, color);
        Linea(rr, t, rr, b, color);
        Linea(rr, b, l, b, color);
        Linea(l, b, l, t, color);
    }
}

// Types 0, 3 and 7 over the whole width.
void GraficoEvolutivo::Pintura::Lineas(bool diferencias, bool visitas)
{
    const int MST = g.MargenSuperiorTitulo;
    const int MI = g.MargenInferiorEnPixels;
    const int n = int(g.TD.size());
    const int numeroCampos = int(g.Campos.size());
    // The mean distance between days, with TD running from newest to oldest: 5 days spread over 40
    // give 10. A single day gives 0 instead of a division by zero.
    const double paso = n > 1 ? (g.TD.front().Dia - g.TD.back().Dia) / (n - 1) : 0.0;
    const auto xDe = [&](int c) {
        // Visits are spread evenly by position, whatever their real dates.
        if (visitas)
            return g.DiaAPixel(float(g.DiaEnUltimoPixel - paso * c)) - 20;
        return g.DiaAPixel(float(g.TD[size_t(c)].Dia));
    };
    const auto valor = [&](int c, int i) {
        const auto& v = g.TD[size_t(c)].Valores;
        // A row may be shorter than the list of series. A missing entry counts as 0, and 0 means
        // "no value" throughout the painting.
        return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
    };
    // Type 3 plots the change since the next older day.
    const auto punto = [&](int c, int i) {
        const double v = valor(c, i);
        if (!diferencias)
            return v;
        // Just the adjacent older day counts here, not the nearest one with a value as in the bar
        // types. Without a value there, the change is 0.
        const double anterior = c + 1 < n ? valor(c + 1, i) : 0.0;
        return anterior != 0 ? v - anterior : 0.0;
    };
    const int alfaMarca = diferencias ? 100 : 201;
    Fuente(g.Fuente.pointSizeF() * s);
    // The limit that the next labelled guide has to stay left of; the starting value lets the
    // first day through.
    int F = INT_MAX;
    for (int c = 0; c < n; ++c) {
        const tDiaTD& d = g.TD[size_t(c)];
        const int x = xDe(c);
        Linea(x, MST, x, H - MI, ConAlfa(Navy, 32));
        if (EsDiaSeleccionado(d.Dia))
            Banda(x - 15, MST, x + 15, H - MI);
        if (x < F) {
            const QString t = FechaDia(QStringLiteral("d mmm"), d.Dia, diferencias);
            const int ancho = AnchoTexto(t);
            Texto(x - 5 * s - ancho, MST, t, ColorToQColor(Navy));
            // A second stroke over the guide, so days with a label stand out from the others.
            Linea(x, MST, x, H - MI, ConAlfa(Navy, 64));
            // The text starts at x - 5 * s - ancho, so the next labelled guide falls more than 5 *
            // s to its left and the labels never overlap.
            F = x - ancho - 10 * s;
        }
        for (int i = 0; i < numeroCampos; ++i) {
            const double v = valor(c, i);
            if (v == 0)
                continue;
            const tCampo& campo = g.Campos[size_t(i)];
            const int y = g.ValorAPixel(float(punto(c, i)));
            Rectangulo(x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s, ConAlfa(campo.Color, alfaMarca));
            // The hover zone reaches 5 * s around the point while the mark reaches 2 * s, which
            // makes small marks easier to hit.
            g.Zonas_Add({x - 5 * s, y - 5 * s, x + 5 * s, y + 5 * s}, 0, d.Dia,
                        diferencias ? HintValorPlano(campo, d.Dia, v) : HintValor(campo, d.Dia, v));
            // Joins the point to the next newer day, which the loop has already passed. If that
            // day has no value the line is left broken rather than bridged.
            if (c > 0 && valor(c - 1, i) != 0) {
                // For type 3 this equals the newer day's own `punto`, because its older neighbour
                // is this day and `v` is not 0 here.
                const double nuevo = diferencias ? valor(c - 1, i) - v : valor(c - 1, i);
                Linea(x, y, xDe(c - 1), g.ValorAPixel(float(nuevo)), ConAlfa(campo.Color, 151));
            }
        }
    }
    // Evenly spread visits do not follow the calendar, so date ticks would point at wrong places;
    // just the line is drawn.
    if (visitas) {
        const int ya = H + 3 * s - MI;
        Linea(0, ya, W, ya, ColorEje);
    } else {
        EjeDeFechas(0, W, 1, diferencias);
    }
    // The order matters: the strips and margin cover the ends of the body, and the value axis is
    // drawn on top of the margin.
    Degradados(0, W, false, 0);
    EjeDeValores(0);
}

// Type 4: one panel per series, each with its own value range and date axis.
void GraficoEvolutivo::Pintura::LineasIndividuales()
{
    const int MST = g.MargenSuperiorTitulo;
    const int numeroCampos = int(g.Campos.size());
    const int hueco = int(std::ceil(15.0 * s));
    // With W = 1000, s = 1 and 3 series, the gap is 15 and P is 323, so the panels start at 0, 338
    // and 676. Repintar calls this with at least one series, so the division is defined.
    const int P = (W - (numeroCampos - 1) * hueco) / numeroCampos;
    const int n = int(g.TD.size());
    for (int i = 0; i < numeroCampos; ++i) {
        const int izquierda = (P + hueco) * i;
        // The value scale is shared state of the chart, so each panel is scaled and painted
        // completely before the next one. The bottom margin is read after this call for the same
        // reason.
        g.Escalar(i);
        const int MI = g.MargenInferiorEnPixels;
        const tCampo& campo = g.Campos[size_t(i)];
        const auto xDe = [&](int c) {
            return g.DiaAPixelEnPanel(izquierda, P, numeroCampos, float(g.TD[size_t(c)].Dia));
        };
        const auto valor = [&](int c) {
            const auto& v = g.TD[size_t(c)].Valores;
            return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
        };
        // The line from (x1, y1) to (x2, y2) cut where it meets x = corte.
        const auto cortada = [](int x1, int y1, int x2, int y2, int corte) {
            // Both ends in one column would divide by zero below.
            if (x2 == x1)
                return QPoint(corte, y2);
            // Linear interpolation: from (100, 50) to (200, 150), a cut at 150 gives y = 100.
            return QPoint(corte, Redondear(y1 + double(y2 - y1) * (corte - x1) / double(x2 - x1)));
        };
        Fuente(g.Fuente.pointSizeF() * s);
        int F = INT_MAX;
        for (int c = 0; c < n; ++c) {
            const tDiaTD& d = g.TD[size_t(c)];
            const int x = xDe(c);
            // Days out of the panel are dropped here, because they would be painted over a
            // neighbouring panel. Lines leading to them are drawn from the visible day, cut at the
            // panel's edge.
            if (x < izquierda + MI || x > izquierda + P)
                continue;
            Linea(x, MST, x, H - MI, ConAlfa(Navy, 32));
            if (EsDiaSeleccionado(d.Dia))
                Banda(x - 15, MST, x + 15, H - MI);
            if (x < F) {
                QString t = FechaDia(QStringLiteral("d mmm"), d.Dia, false);
                // Characters are dropped from the front until the label starts inside the panel;
                // if none is left, no label is drawn and F stays as it was.
                while (!t.isEmpty() && x - 5 * s - AnchoTexto(t) < izquierda)
                    t.remove(0, 1);
                if (!t.isEmpty()) {
                    const int ancho = AnchoTexto(t);
                    Texto(x - 5 * s - ancho, MST, t, ColorToQColor(Navy));
                    Linea(x, MST, x, H - MI, ConAlfa(Navy, 32));
                    F = x - ancho - 10 * s;
                }
            }
            const double v = valor(c);
            if (v == 0)
                continue;
            const int y = g.ValorAPixel(float(v));
            Rectangulo(x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s, ConAlfa(campo.Color, 201));
            g.Zonas_Add({x - 5 * s, y - 5 * s, x + 5 * s, y + 5 * s}, 0, d.Dia, HintValor(campo, d.Dia, v));
            const QColor colorLinea = ConAlfa(campo.Color, 151);
            if (c > 0 && valor(c - 1) != 0) {
                const int xn = xDe(c - 1);
                const int yn = g.ValorAPixel(float(valor(c - 1)));
                // The newer day lies past the right edge and was skipped, so the line stops at
                // that edge.
                if (xn > izquierda + P) {
                    const QPoint p = cortada(x, y, xn, yn, izquierda + P);
                    Linea(x, y, p.x(), p.y(), colorLinea);
                } else {
                    Linea(x, y, xn, yn, colorLinea);
                }
            }
            // An older day that is visible draws this line itself when its turn comes, so it is
            // drawn here just when that day was skipped. Drawing it twice would darken the
            // translucent line.
            if (c + 1 < n && valor(c + 1) != 0) {
                const int xv = xDe(c + 1);
                if (xv < izquierda + MI) {
                    const int yv = g.ValorAPixel(float(valor(c + 1)));
                    const QPoint p = cortada(x, y, xv, yv, izquierda);
                    Linea(x, y, p.x(), p.y(), colorLinea);
                }
            }
        }
        EjeDeFechas(izquierda, P, numeroCampos, false);
        Degradados(izquierda, P, true, hueco);
        EjeDeValores(izquierda);
    }
}

namespace {

// Where the bars of types 1, 2 and 6 go: computed apart from the drawing so
// that the left alignment after a rescale is a second layout, not a repaint.
struct BarraPos
{
    // An index into TD, not a date; likewise `campo` is an index into Campos.
    int dia = 0;
    int campo = 0;
    int L = 0;
    int R = 0;
    double valor = 0;       // the value (types 1, 6) or the change (type 2)
    double anterior = 0;    // the nearest older non-zero value, 0 when none
    int diaAnterior = -1;   // the day of `anterior`
    bool bloque = false;    // type 2's oldest day
};

// The horizontal span of one day. The layout runs leftwards, so `pxi` is the right end and `pxf`
// the left one.
struct GrupoPos
{
    int dia = 0;
    int pxi = 0;
    int pxf = 0;
    bool conBarras = false;
};

struct DisposicionBarras
{
    std::vector<BarraPos> barras;
    std::vector<int> separadores;
    // One entry per day in the order of TD, including days without bars.
    std::vector<GrupoPos> grupos;
    int R = 0; // the cursor after the oldest day
};

double ValorEn(const std::vector<tDiaTD>& TD, int c, int i)
{
    const auto& v = TD[size_t(c)].Valores;
    return size_t(i) < v.size() ? v[size_t(i)] : 0.0;
}

// The nearest older day than c holding a non-zero value of series i; -1 when none.
int DiaAnteriorCon(const std::vector<tDiaTD>& TD, int c, int i)
{
    for (int k = c + 1; k < int(TD.size()); ++k)
        if (ValorEn(TD, k, i) != 0)
            return k;
    return -1;
}

// Lays the bars out from `inicio` leftwards with a single cursor R. For type 1 with s = 1, inicio
// = 500 and one series valued on two days, the bars are 460-490 and 410-440, the separators 500,
// 450 and 400, and the final R is 400. Nothing is drawn, so it can be repeated with another start.
DisposicionBarras DisponerBarras(const std::vector<tDiaTD>& TD, int numeroCampos, int tipo, int inicio, int s)
{
    DisposicionBarras d;
    const bool estrechas = tipo == 6;
    const int anchoBarra = (estrechas ? 5 : 30) * s;
    const int espacio = (estrechas ? 3 : 10) * s;
    const int n = int(TD.size());
    int R = inicio;
    for (int c = 0; c < n; ++c) {
        GrupoPos grupo;
        grupo.dia = c;
        for (int i = 0; i < numeroCampos; ++i) {
            const double v = ValorEn(TD, c, i);
            const int k = DiaAnteriorCon(TD, c, i);
            const double anterior = k >= 0 ? ValorEn(TD, k, i) : 0.0;
            BarraPos b;
            b.dia = c;
            b.campo = i;
            b.anterior = anterior;
            b.diaAnterior = k;
            if (tipo == 2) {
                // The oldest day has nothing to be compared with, so every series gets a block
                // there, even one without a value. On other days a change needs a value on both
                // sides.
                if (c == n - 1) {
                    b.bloque = true;
                    b.valor = 0;
                } else if (v != 0 && anterior != 0) {
                    b.valor = v - anterior;
                } else {
                    continue;
                }
            } else {
                if (v == 0)
                    continue;
                b.valor = v;
            }
            // The group opens with its first bar, so a day without bars takes no width and gets no
            // separator.
            if (!grupo.conBarras) {
                d.separadores.push_back(R);
                grupo.pxi = R;
                R -= espacio;
                grupo.conBarras = true;
            }
            b.R = R;
            b.L = R - anchoBarra;
            d.barras.push_back(b);
            R = b.L - espacio;
        }
        grupo.pxf = R;
        d.grupos.push_back(grupo);
    }
    // Closes the oldest group on its left side.
    d.separadores.push_back(R);
    d.R = R;
    return d;
}

} // namespace

// Types 1, 2 and 6: bars grouped by day from the right edge.
void GraficoEvolutivo::Pintura::Barras()
{
    const int tipo = g.TipoDeGrafico;
    const int MST = g.MargenSuperiorTitulo;
    const int MI = g.MargenInferiorEnPixels;
    const int MD = g.MargenDerechoEnPixels;
    const int PD = g.PixelsDegradado;
    const int numeroCampos = int(g.Campos.size());
    DisposicionBarras d = DisponerBarras(g.TD, numeroCampos, tipo, g.OffsetEnPixels + W - MD, s);
    // A one-time request. Bars that end at R = 400 with PD + MD = 60 give an offset of -340; if R
    // is already left of 60 the clamp gives 0. Positions depend on the offset, hence the second
    // layout. Clearing the flag lets later paints keep the offset.
    if (g.ReasignarOffsetALinearAlaizquierda) {
        g.OffsetEnPixels = std::clamp(PD + MD - d.R, -W, 0);
        g.ReasignarOffsetALinearAlaizquierda = false;
        d = DisponerBarras(g.TD, numeroCampos, tipo, g.OffsetEnPixels + W - MD, s);
    }
    const int yCero = g.ValorAPixel(0);
    const int yMin = g.ValorAPixel(float(g.ScaleMin));
    Linea(0, yCero, W, yCero, ConAlfa(Navy, 32));
    for (int x : d.separadores)
        Linea(x, MST, x, H, ConAlfa(Navy, 32));
    Fuente(10 * s);
    const int alto = AltoTexto();
    // Extends the hover zone over about the height of the number written at the bar's end, so
    // pointing at the number works too.
    const int subida = Redondear(0.8 * alto);
    for (const BarraPos& b : d.barras) {
        // A bar wholly outside the picture draws nothing and cannot be hovered.
        if (b.R < 0 || b.L > W)
            continue;
        tDiaTD& dia = g.TD[size_t(b.dia)];
        const tCampo& campo = g.Campos[size_t(b.campo)];
        const QColor relleno = ConAlfa(MixColor(ColorToQColor(campo.Color), 50, g.ColorFondo), 164);
        const int centro = (b.R + b.L) / 2;
        if (tipo == 2) {
            const int y = g.ValorAPixel(float(b.valor));
            if (EsDiaSeleccionado(dia.Dia))
                Banda(b.L - 5, MST, b.R + 4, H - MI - 5);
            if (b.bloque) {
                Rectangulo(b.L, yCero - 5, b.R, yCero + 5, relleno);
                g.Zonas_Add({b.L, yCero - 5, b.R, yCero + 5}, 0, dia.Dia,
                            HintInicio(campo, dia.Dia, ValorEn(g.TD, b.dia, b.campo)));
                continue;
            }
            // Drawn from the zero line, so falls hang below it; Rectangulo accepts the ends in
            // either order.
            Rectangulo(b.L, y, b.R, yCero, relleno);
            QString t = FormatFloat(QStringLiteral("0.##"), b.valor);
            // The format writes no plus sign, so one is added; a change of 0 reads "+0".
            if (!t.startsWith(QLatin1Char('-')))
                t.prepend(QLatin1Char('+'));
            const int ancho = AnchoTexto(t);
            const bool sube = b.valor >= 0;
            Texto(centro - ancho / 2.0, sube ? y - alto : y, t, g.ColorFuente);
            const int yZona = sube ? y - subida : y + subida;
            // `diaAnterior` is a valid index here: apart from the blocks handled above, a type 2
            // bar exists only when an older value was found.
            const double dias = dia.Dia - g.TD[size_t(b.diaAnterior)].Dia;
            g.Zonas_Add({b.L, yCero, b.R, yZona}, 0, dia.Dia, HintCambio(campo, dia.Dia, dias, t));
            continue;
        }
        const int y = g.ValorAPixel(float(b.valor));
        if (EsDiaSeleccionado(dia.Dia)) {
            // The narrow bars are just 3 * s apart, so their band is kept tighter than the one for
            // wide bars.
            if (tipo == 6)
                Banda(b.L - 1, MST, b.R + 1, H - MI + 5);
            else
                Banda(b.L - 5, MST, b.R + 4, H - MI + 5);
        }
        Rectangulo(b.L, y, b.R, yMin, relleno);
        if (tipo == 1) {
            const QString t = FormatFloat(QStringLiteral("0.##"), b.valor);
            Texto(centro - AnchoTexto(t) / 2.0, y - alto, t, g.ColorFuente);
            if (b.anterior != 0) {
                // At most four characters: "+1.2" stays, while "+12.3" has five and becomes "+12".
                QString cambio = FormatFloat(QStringLiteral("+0.0;-0.0"), b.valor - b.anterior);
                if (cambio.size() > 4)
                    cambio = FormatFloat(QStringLiteral("+0;-0"), b.valor - b.anterior);
                Texto(centro - AnchoTexto(cambio) / 2.0, y, cambio,
                      MixColor(ColorToQColor(Navy), 50, ColorToQColor(campo.Color)));
            }
        }
        g.Zonas_Add({b.L, y - subida, b.R, yMin}, 0, dia.Dia, HintValor(campo, dia.Dia, b.valor));
    }
    const int yb = H + 3 * s - MI;
    for (const GrupoPos& grupo : d.grupos) {
        tDiaTD& dia = g.TD[size_t(grupo.dia)];
        // Stored before the checks below, so days scrolled out of view get their positions too.
        dia.pxi = grupo.pxi;
        dia.pxf = grupo.pxf;
        if (!grupo.conBarras || tipo == 6 || grupo.pxi < 0 || grupo.pxf > W)
            continue;
        Linea(grupo.pxf + 5 * s, yb, grupo.pxi - 5 * s, yb, ColorEje);
        // One type 1 bar with s = 1 gives a group 50 wide and leaves 45 for the date. The formats
        // go from longest to shortest and the first that fits is used; if none fits, the date is
        // left out.
        const int permitido = grupo.pxi - grupo.pxf - (tipo == 2 ? 5 * s : 5);
        for (const QString& formato : {QStringLiteral("d mmm yyyy"), QStringLiteral("d mmm yy"), QStringLiteral("d mmm")}) {
            const QString t = g.FechaTraducida(formato, dia.Dia);
            const int ancho = AnchoTexto(t);
            if (ancho <= permitido) {
                Texto((grupo.pxi + grupo.pxf) / 2.0 - ancho / 2.0, yb, t, ColorToQColor(Navy));
                break;
            }
        }
    }
    Degradados(0, W, false, 0);
    EjeDeValores(0);
}

// Type 5: one panel of bars per series.
void GraficoEvolutivo::Pintura::BarrasIndividuales()
{
    const int MST = g.MargenSuperiorTitulo;
    const int numeroCampos = int(g.Campos.size());
    const int hueco = int(std::ceil(15.0 * s));
    const int P = (W - (numeroCampos - 1) * hueco) / numeroCampos;
    const int n = int(g.TD.size());
    // The bars of one panel: (day, L, R) newest first.
    struct Barra
    {
        int dia;
        int L;
        int R;
    };
    // Places one series' bars leftwards from the panel's right side. With s = 1 and a cursor at
    // 400 the bars are 360-390 and 310-340. Days without a value take no space, so the same day
    // may sit at different places in different panels.
    const auto disponer = [&](int i, int izquierda) {
        std::vector<Barra> barras;
        int R = izquierda + P + g.OffsetEnPixels - g.MargenDerechoEnPixels;
        for (int c = 0; c < n; ++c) {
            if (ValorEn(g.TD, c, i) == 0)
                continue;
            R -= 10 * s;
            const int L = R - 30 * s;
            barras.push_back({c, L, R});
            R = L - 10 * s;
        }
        return barras;
    };
    if (g.ReasignarOffsetALinearAlaizquierda) {
        for (int i = 0; i < numeroCampos; ++i) {
            const int izquierda = (P + hueco) * i;
            const std::vector<Barra> barras = disponer(i, izquierda);
            // The offset is shared by all panels, so the first series with a bar on the oldest day
            // decides it. If no series has one, the request stays pending.
            if (!barras.empty() && barras.back().dia == n - 1) {
                g.OffsetEnPixels =
                    std::clamp(g.PixelsDegradado + g.MargenDerechoEnPixels - (barras.back().L - izquierda), -P, 0);
                g.ReasignarOffsetALinearAlaizquierda = false;
                break;
            }
        }
    }
    for (int i = 0; i < numeroCampos; ++i) {
        const int izquierda = (P + hueco) * i;
        g.Escalar(i);
        const int MI = g.MargenInferiorEnPixels;
        const int yb = H + 3 * s - MI;
        const int yMin = g.ValorAPixel(float(g.ScaleMin));
        const tCampo& campo = g.Campos[size_t(i)];
        const QColor relleno = ConAlfa(MixColor(ColorToQColor(campo.Color), 50, g.ColorFondo), 164);
        Fuente(10 * s);
        const int alto = AltoTexto();
        // Laid out again here because the offset may just have changed.
        for (const Barra& b : disponer(i, izquierda)) {
            if (!(izquierda - 5 < b.L && b.L < izquierda + P))
                continue;
            const tDiaTD& dia = g.TD[size_t(b.dia)];
            const double v = ValorEn(g.TD, b.dia, i);
            const int y = g.ValorAPixel(float(v));
            if (EsDiaSeleccionado(dia.Dia))
                Banda(b.L - 5, MST, b.R + 4, H - MI + 5);
            Rectangulo(b.L, y, b.R, yMin, relleno);
            const QString t = FormatFloat(QStringLiteral("0.##"), v);
            const int centro = (b.R + b.L) / 2;
            Texto(centro - AnchoTexto(t) / 2.0, y - alto, t, g.ColorFuente);
            const int k = DiaAnteriorCon(g.TD, b.dia, i);
            // Compared with the nearest older day that has a value, however far back; the series'
            // oldest value gets no change text.
            if (k >= 0) {
                const double cambio = v - ValorEn(g.TD, k, i);
                QString ct = FormatFloat(QStringLiteral("+0.0;-0.0"), cambio);
                if (ct.size() > 4)
                    ct = FormatFloat(QStringLiteral("+0;-0"), cambio);
                Texto(centro - AnchoTexto(ct) / 2.0, y, ct, MixColor(ColorToQColor(Navy), 50, ColorToQColor(campo.Color)));
            }
            g.Zonas_Add({b.L, y - Redondear(0.8 * alto), b.R, yMin}, 0, dia.Dia, HintValor(campo, dia.Dia, v));
            Linea(b.L, yb, b.R, yb, ColorEje);
            QString fecha;
            for (const QString& formato : {QStringLiteral("d mmm yyyy"), QStringLiteral("d mmm yy"), QStringLiteral("d mmm"),
                                           QStringLiteral("d/m")}) {
                const QString t2 = g.FechaTraducida(formato, dia.Dia);
                if (AnchoTexto(t2) <= b.R - b.L) {
                    fecha = t2;
                    break;
                }
            }
            // Unlike Barras, a date is always written: when even the shortest format is too wide,
            // it is used anyway.
            if (fecha.isEmpty())
                fecha = g.FechaTraducida(QStringLiteral("d/m"), dia.Dia);
            Texto(centro - AnchoTexto(fecha) / 2.0, yb, fecha, ColorToQColor(Navy));
        }
        Degradados(izquierda, P, true, hueco);
        EjeDeValores(izquierda);
    }
}

// Runs one whole paint in a fixed order. Each step draws over the previous ones: background, the
// body for TipoDeGrafico, which also registers the hover zones, then title and legend, and last
// the glow, which needs those zones. Sizes come from the canvas on every call. An unknown type, or
// a canvas without width, gets no body. Panel widths are divided by the number of series, so the
// check for empty Campos has to stay ahead of the switch.
void GraficoEvolutivo::Repintar(Canvas& lienzo)
{
    Tamano = lienzo.size();
    Pintura p{*this, lienzo, Tamano.width(), Tamano.height(), s()};
    CanvasStateSaver guarda(lienzo);
    lienzo.setAntialiasing(false);
    p.Fondo();
    Zonas.clear();
    // Without series there is nothing to plot, but the previous patient's or
    // style's picture must not stay: the background and the title are drawn.
    if (Campos.empty())
        TamanoFuenteTitulo = 12 * s();
    if (!Campos.empty() && Tamano.width() > 0) {
        switch (TipoDeGrafico) {
        case 0: p.Lineas(false, false); break;
        case 1:
        case 2:
        case 6: p.Barras(); break;
        case 3: p.Lineas(true, false); break;
        case 4: p.LineasIndividuales(); break;
        case 5: p.BarrasIndividuales(); break;
        case 7: p.Lineas(false, true); break;
        default: break;
        }
    }
    p.TituloYLeyenda();
    p.Brillo();
}
