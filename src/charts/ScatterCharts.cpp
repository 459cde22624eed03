/*
 * Paints two scatter charts, each placing the patient's point over a fixed reference figure. Small
 * functions without a canvas compute the points in data units; the painters map them to pixels,
 * turning the vertical axis round because canvas y grows downwards. Both painters work from back
 * to front: grid and axis numbers, reference figure and region words, then the patient's dot on
 * top. Fixed pixel distances go through the context's scaling, while the plot area takes what the
 * frame leaves.
 */
#include "charts/ScatterCharts.h"

#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "charts/ChartPainter.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/TextLayout.h"
#include "patients/AnalyserFieldReaders.h"
#include "shell/PatientPageState.h"

#include <cmath>

using namespace chartdraw;

namespace {

// Maps a value from its data range to whole pixels: 300 in 0 to 600 lands on 140 for targets 20
// and 260.
int MapR(double low, double high, double value, double tLow, double tHigh)
{
    return int(MapRangeRound(true, low, high, value, tLow, tHigh));
}

} // namespace

QPointF BivaCentroReferencia(bool hombre) { return hombre ? QPointF(300, 30) : QPointF(374, 33.5); }

// Works in canvas pixels, c included. The slant comes first, so kx scales it too; the last term
// then lifts the whole figure by 3 percent of c.y. For a man with c = (100, 200), the point (100,
// 180) is slanted to x 109 and ends at (108.46, 172.8), while c itself goes to (100, 194).
QPointF BivaTransformar(const QPointF& p, const QPointF& c, bool hombre)
{
    const double kx = hombre ? 0.94 : 1.13;
    const double ky = hombre ? 1.06 : 1.16;
    const double x1 = p.x() - (p.y() - c.y()) * 0.45;
    return QPointF(c.x() + (x1 - c.x()) * kx, (p.y() - c.y()) * ky + c.y() * 0.97);
}

std::optional<QPoint> BivaPuntoPaciente(const PatientPageState& state)
{
    double r = GetTanitaFieldFromSerial(state, QStringLiteral("RF"));
    double x = std::fabs(GetTanitaFieldFromSerial(state, QStringLiteral("XF")));
    // Both values are replaced together, so resistance and reactance never come from different
    // field pairs.
    if (r == 0) {
        r = GetTanitaFieldFromSerial(state, QStringLiteral("RA"));
        x = std::fabs(GetTanitaFieldFromSerial(state, QStringLiteral("XA")));
    }
    // Height is stored in centimetres: 510 at 170 cm gives 510 / 1.7 = 300. A height of 0 gives 0
    // for both values and so no point, without dividing by it.
    const double metros = GetRegFloat(state.RegBioimpedancia, QStringLiteral("Altura")) / 100;
    const int rh = metros == 0 ? 0 : Round(r / metros);
    const int xh = metros == 0 ? 0 : Round(x / metros);
    // Tested after rounding, so a quotient that rounds to 0 also counts as missing.
    if (rh > 0 && xh > 0)
        return QPoint(rh, xh);
    return std::nullopt;
}

void PintarBiva(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    // True once the scaling turns one pixel into more. Lines are then thickened by drawing them
    // again one pixel aside, not by a wider pen.
    const bool thick = context.EscalaPixeles(1) > 1;
    const bool hombre = context.State().Ficha_EsMasculino;
    const int x0 = S(20);
    const int plotW = frame.Width - 2 * S(20);
    const int y0 = S(10) + frame.TopMargin;
    const int plotH = frame.Height - y0 - S(20);
    CanvasStateSaver saver(canvas);

    // Box and grid.
    const QPen outline(DarkBlue(64));
    canvas.strokeRect(QRectF(x0, y0, plotW, plotH), outline);
    if (thick) {
        canvas.strokeRect(QRectF(x0 - 1, y0 - 1, plotW + 2, plotH + 2), outline);
        canvas.strokeRect(QRectF(x0 + 1, y0 + 1, plotW - 2, plotH - 2), outline);
    }
    const QPen grid(DarkBlue(32));
    // Twelve steps on both axes: one step is 50 of resistance across and 5 of reactance upwards.
    for (int i = 0; i <= 12; ++i) {
        const int y = y0 + Round(plotH / 12.0 * i);
        const int x = x0 + Round(plotW / 12.0 * i);
        for (int d = thick ? -1 : 0; d <= (thick ? 1 : 0); ++d) {
            canvas.drawLine(QPointF(x0, y + d), QPointF(x0 + plotW, y + d), grid);
            canvas.drawLine(QPointF(x + d, y0), QPointF(x + d, y0 + plotH), grid);
        }
    }

    // Axis numbers and titles.
    const QColor text = context.ColorTexto();
    SetPointSize(canvas, S(6));
    // Resistance numbers stand above the plot at every second grid line, from 0 to 600.
    for (int i = 0; i <= 6; ++i) {
        const QString n = QString::number(i * 100);
        canvas.drawText(QPointF(Round(x0 + Round(plotW / 6.0 * i) - canvas.textWidth(n) / 2),
                                Round(y0 - canvas.textHeight())),
                        n, text);
    }
    // Reactance numbers go down the right side from 50 to 0. The loop starts at 1, so the 60 at
    // the top corner is left out.
    for (int i = 1; i <= 6; ++i) {
        const QString n = QString::number(60 - 10 * i);
        canvas.drawText(QPointF(x0 + plotW + S(2), Round(y0 + Round(plotH / 6.0 * i) - canvas.textHeight() / 2)), n,
                        text);
    }
    SetPointSize(canvas, S(8));
    const QString res = context.Tra(QStringLiteral("Resistencia/Altura"));
    canvas.drawText(QPointF(Round(x0 + plotW / 2.0 - canvas.textWidth(res) / 2), y0 + plotH + S(5)), res, text);
    const QString rea = context.Tra(QStringLiteral("Reactancia/Altura"));
    TextOutRotated(canvas, Round(x0 - canvas.textHeight() - S(5)), Round(y0 + plotH / 2.0 + canvas.textWidth(rea) / 2),
                   900, rea, text);

    // The reference ellipses.
    const QPointF ref = BivaCentroReferencia(hombre);
    // The centre goes through the same ranges as the axes. The men's 300/30 lies exactly halfway
    // in both, so it falls in the middle of the plot.
    const QPointF c(MapR(0, 600, ref.x(), x0, x0 + plotW), y0 + plotH - MapR(0, 60, ref.y(), 0, plotH));
    auto T = [&](const QPointF& p) { return BivaTransformar(p, c, hombre); };
    const QColor colours[3] = {QColor(0, 0x7F, 0), QColor(0xFF, 0x80, 0), QColor(0xFF, 0, 0)};
    for (int k = 2; k <= 4; ++k) {
        // The circle radius before the transform, in pixels, based on the width of 100 units of
        // resistance. A plotW of 240 gives 20, 30 and 40 for k = 2, 3 and 4.
        const double r = (plotW / 6.0) / 4 * k;
        // The axes are drawn once, with the outermost radius. Each pair of fractions is half a
        // turn apart, making a diameter, and the transform keeps it straight with its ends on the
        // ellipse.
        if (k == 4) {
            const QPen axis(QColor(127, 127, 127, 162));
            const std::pair<double, double> axes[2] = {{0.03, 0.53}, {0.28, 0.78}};
            for (const auto& a : axes) {
                const QPointF from = T(PuntoEnCirculo(c, a.first, r));
                const QPointF to = T(PuntoEnCirculo(c, a.second, r));
                canvas.drawLine(from, to, axis);
                if (thick) {
                    canvas.drawLine(from + QPointF(1, 1), to + QPointF(1, 1), axis);
                    canvas.drawLine(from - QPointF(1, 1), to - QPointF(1, 1), axis);
                }
            }
        }
        QPolygonF ellipse;
        for (int j = 0; j < 64; ++j)
            ellipse << T(PuntoEnCirculo(c, j / 64.0, r));
        QColor colour = colours[k - 2];
        colour.setAlpha(162);
        canvas.strokePolyline(ellipse, QPen(colour), true);
        // Four fainter copies, shifted diagonally, widen the line around the stronger one.
        if (thick) {
            colour.setAlpha(64);
            for (const QPointF& d : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)})
                canvas.strokePolyline(ellipse.translated(d), QPen(colour), true);
        }
    }

    // Region words.
    const struct
    {
        const char* word;
        double f;
        int dx, dy;        // offset from the point
        int mdx, mdy;      // men's corrections
        bool rotated;
    } words[4] = {
        {"Fluidos Bajos", 0, 30, 0, -10, 10, false},
        {"Fluidos Altos", 0.5, -90, -25, 0, -10, false},
        {"Tejidos Blandos Altos", 0.875, -50, 95, 20, 0, true},
        {"Tejidos Blandos Bajos", 0.375, -20, -30, -10, 0, true},
    };
    // Scales the size and puts the sign back afterwards, so that offsets to the left and to the
    // right are rounded alike.
    auto scaled = [&](int n) { return n < 0 ? -S(-n) : S(n); };
    for (const auto& w : words) {
        // The anchor lies on a plain circle round c, not on the transformed ellipse; the offsets
        // in the table do the rest. For a man "Fluidos Altos" is moved by -90 and -25 - 10 = -35
        // before scaling.
        const QPointF pf = PuntoEnCirculo(c, w.f, S(120));
        int x = Round(pf.x()) + scaled(w.dx);
        int y = Round(pf.y()) + scaled(w.dy);
        if (hombre) {
            x += scaled(w.mdx);
            y += scaled(w.mdy);
        }
        const QString t = context.Tra(QString::fromUtf8(w.word));
        if (w.rotated)
            TextOutRotated(canvas, x, y, hombre ? 630 : 580, t, text);
        else
            canvas.drawText(QPointF(x, y), t, text);
    }

    // The patient.
    if (const std::optional<QPoint> p = BivaPuntoPaciente(context.State())) {
        // Placed by the axes alone, without BivaTransformar, which shapes only the reference
        // figure.
        const QPointF at(x0 + MapR(0, 600, p->x(), 0, plotW), y0 + plotH - MapR(0, 60, p->y(), 0, plotH));
        canvas.fillEllipse(QRectF(at.x() - S(5), at.y() - S(5), 2 * S(5), 2 * S(5)), QBrush(DarkBlue(64)));
    }
}

// Equal parts cancel out, so 4-4-4 lies at (0, 0); 3-5-2 gives x = 2 - 3 = -1 and y = 10 - 3 - 2 =
// 5.
QPointF SomatotipoPunto(double endo, double meso, double ecto) { return QPointF(ecto - endo, 2 * meso - endo - ecto); }

void PintarSomatotipo(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    // The left margin is wider than the right one because the vertical axis numbers stand there.
    const int x0 = S(30);
    const int plotW = frame.Width - x0 - S(10);
    const int y0 = S(10) + frame.TopMargin;
    const int plotH = frame.Height - y0 - S(20);
    // Data ranges are -6 to 6 across and -12 to 16 upwards. Grid, words and patient use this
    // whole-pixel mapping; mapF must keep the same ranges, or the outline would no longer fit the
    // grid.
    auto map = [&](double a, double b) {
        return QPointF(x0 + MapR(-6, 6, a, 0, plotW), y0 + plotH - MapR(-12, 16, b, 0, plotH));
    };
    auto mapF = [&](const QPointF& p) {
        // The outline follows the data exactly (it stays inside the axes).
        return QPointF(x0 + (p.x() + 6) / 12 * plotW, y0 + plotH - (p.y() + 12) / 28 * plotH);
    };
    CanvasStateSaver saver(canvas);
    const QColor text = context.ColorTexto();
    const QPen grid(DarkBlue(32));
    canvas.strokeRect(QRectF(x0, y0, plotW, plotH), grid);
    auto label = [](int v) { return v >= 1 ? QStringLiteral("+") + QString::number(v) : QString::number(v); };
    for (int v = -6; v <= 6; ++v) {
        const double x = map(v, 0).x();
        canvas.drawLine(QPointF(x, y0), QPointF(x, y0 + plotH), grid);
        const QString t = label(v);
        canvas.drawText(QPointF(Round(x - canvas.textWidth(t) / 2), y0 + plotH + S(5)), t, text);
    }
    for (int v = -12; v <= 16; v += 2) {
        const double y = map(0, v).y();
        canvas.drawLine(QPointF(x0, y), QPointF(x0 + plotW, y), grid);
        const QString t = label(v);
        canvas.drawText(QPointF(Round(x0 - S(5) - canvas.textWidth(t)), Round(y - canvas.textHeight() / 2)), t, text);
    }

    // Region words.
    const QString meso = context.Tra(QStringLiteral("Mesomorfismo"));
    const QPointF pm = map(0, 12);
    canvas.drawText(QPointF(Round(pm.x() - canvas.textWidth(meso) / 2), Round(pm.y() - canvas.textHeight() / 2)), meso,
                    text);
    const QString endo = context.Tra(QStringLiteral("Endomorfismo"));
    const QPointF pe = map(-4, -8);
    // The side words are shifted by about a third and two thirds of their width instead of half,
    // which moves both towards the middle of the plot.
    canvas.drawText(QPointF(pe.x() - Round(0.33 * canvas.textWidth(endo)), Round(pe.y() - canvas.textHeight() / 2)),
                    endo, text);
    const QString ecto = context.Tra(QStringLiteral("Ectomorfismo"));
    const QPointF pc = map(4, -8);
    canvas.drawText(QPointF(pc.x() - Round(0.66 * canvas.textWidth(ecto)), Round(pc.y() - canvas.textHeight() / 2)),
                    ecto, text);

    // The outline: a closed line three pixels wide and the three joins.
    QPointF pts[6];
    for (int j = 0; j < 6; ++j) {
        // Corners alternate between radius 2.4 and 4, which gives the outline its bulging
        // three-sided shape. After stretching, P0 is at (0, -6) and P3 at (0, 10) in data units.
        const QPointF u = PuntoEnCirculo(QPointF(0, 0), j / 6.0, j % 2 == 0 ? 2.4 : 4);
        // Taken as data points: P0 lies at the bottom, P3 at the top.
        pts[j] = mapF(QPointF(u.x() * 1.15, u.y() * 2.5));
    }
    const QPen grey(QColor(127, 127, 127, 162));
    QPolygonF outline;
    for (const QPointF& p : pts)
        outline << p;
    const QPointF centre = mapF(QPointF(0, 0));
    // Each pass pulls the corners one more pixel towards the centre, which gives the three-pixel
    // line. The length test avoids dividing by 0 when a corner falls on the centre.
    for (int shrink = 0; shrink < 3; ++shrink) {
        QPolygonF ring;
        for (const QPointF& p : outline) {
            const QPointF d = p - centre;
            const double len = std::hypot(d.x(), d.y());
            ring << (len > 0 ? p - d / len * shrink : p);
        }
        canvas.strokePolyline(ring, grey, true);
    }
    // Joins opposite corners, so the three lines cross at the data point (0, 0).
    for (int j = 0; j < 3; ++j)
        canvas.drawLine(pts[j], pts[j + 3], grey);

    // The patient.
    const QString& reg = context.State().RegAntropometria;
    const QPointF s = SomatotipoPunto(GetRegFloat(reg, QStringLiteral("Endomorfia")),
                                      GetRegFloat(reg, QStringLiteral("Mesomorfia")),
                                      GetRegFloat(reg, QStringLiteral("Ectomorfia")));
    // For 3-5-2 the point (-1, 5) lies 5/12 of the width from the left and 17/28 of the height
    // from the bottom.
    const QPointF at = map(s.x(), s.y());
    canvas.fillEllipse(QRectF(at.x() - S(5), at.y() - S(5), 2 * S(5), 2 * S(5)), QBrush(DarkBlue(64)));
}
