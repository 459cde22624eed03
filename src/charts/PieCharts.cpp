/*
 * Paints two body composition charts, a pie of two sectors and a vessel filled with fat mass, each
 * in two steps. A calculating function first turns record fields, or the frame's own values, into
 * a plain struct of amounts, texts and colours. The painting function then lays that struct out
 * from the frame's size and margins. Painting ends before the first stroke when there is nothing
 * to show: a first pie value that is not above 0, or a vessel whose pintar flag stayed false.
 * Nothing is kept between calls.
 */
#include "charts/PieCharts.h"

#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "charts/ChartPainter.h"
#include "charts/ChartPrimitives.h"
#include "core/ClinicalFormulas.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitModBio.h"
#include "shell/PatientPageState.h"

#include <cmath>

using namespace chartdraw;

namespace {

constexpr double kPi = 3.14159265358979323846;
// TColor keeps red in the lowest byte and blue in the third, so 255 is red and 0xFF0000 is blue,
// the reverse of the usual RGB hex order.
constexpr TColor kRed = 255;
constexpr TColor kGreen = 0x8000;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kOrange = 0x0080FF;
constexpr TColor kWhite = 0xFFFFFF;

// Plain average without weights: fields of 20, 18 and 22 give 20. The divisor is the number of
// names, so a field that reads as 0 still pulls the result down. The list must not be empty, or
// the division is 0 by 0.
double Mean(const QString& reg, std::initializer_list<const char*> names)
{
    double sum = 0;
    for (const char* n : names)
        sum += GetRegImporte(reg, QString::fromLatin1(n));
    return sum / double(names.size());
}

} // namespace

// The named modes leave T at 0 in the braces and fill it with A + B at the end. With MGS, an upper
// mean of 20 and a leg mean of 30 give T = 50, hence shares of 0.4 and 0.6.
RepartoPastel CalcularRepartoPastel(const QString& modo, const QString& reg, const ChartFrame& frame)
{
    RepartoPastel r;
    auto get = [&](const char* n) { return GetRegImporte(reg, QString::fromLatin1(n)); };
    if (modo == QLatin1String("MGS")) {
        r = {Mean(reg, {"trbfp", "labfp", "rabfp"}), Mean(reg, {"llbfp", "rlbfp"}), 0, MixColor(kRed, 30, 0),
             MixColor(kRed, 30, kWhite)};
    } else if (modo == QLatin1String("MMS")) {
        r = {Mean(reg, {"trpmm", "lapmm", "rapmm"}), Mean(reg, {"llpmm", "rlpmm"}), 0, MixColor(kBlue, 30, 0),
             MixColor(kBlue, 30, kWhite)};
    } else if (modo == QLatin1String("EES")) {
        r = {get("lapmm"), get("rapmm"), 0, MixColor(kOrange, 30, 0), MixColor(kOrange, 30, kWhite)};
    } else if (modo == QLatin1String("EEI")) {
        r = {get("llpmm"), get("rlpmm"), 0, MixColor(kOrange, 30, 0), MixColor(kOrange, 30, kWhite)};
    } else {
        // Here T is the frame's own sum, so the early return keeps it from being replaced by A +
        // B.
        r = {frame.Value[0], frame.Value[1], frame.Sum, kGreen, kRed};
        return r;
    }
    r.T = r.A + r.B;
    return r;
}

void PintarPastel(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    const RepartoPastel r =
        CalcularRepartoPastel(context.LabelValue(QStringLiteral("Modo")), context.State().RegBioimpedancia, frame);
    const double shareA = SafeDiv(r.A, r.T);
    const double shareB = SafeDiv(r.B, r.T);
    // Angles are fractions of a turn. With shares 0.6 and 0.4 the start is 0.65: A runs from 0.65
    // to 1.25 and B from 1.25 to 1.65. The border where A ends and B begins thus stays at 0.25
    // whenever the shares add up to 1.
    const double start = shareB + 0.25;
    // Written as a negation so that a NaN also ends the painting. B alone is not enough to draw
    // the pie.
    if (!(r.A > 0))
        return;
    const double cx = frame.Centre.x();
    MyPie32(context, canvas, frame.Centre, 0.8 * cx, start, start + shareA, r.colourA, false);
    // The direction is the middle of sector B: with the shares above, 0.65 - 0.2 = 0.45. B is
    // drawn five pixels out along it, which separates the two sectors.
    const QPointF pull = PuntoEnCirculo(QPointF(0, 0), start - shareB / 2, 5);
    MyPie32(context, canvas, frame.Centre + pull, 0.8 * cx, start + shareA, start + 1, r.colourB, false);

    CanvasStateSaver saver(canvas);
    const QColor textColour = context.ColorTexto();
    const QPen leader(QColor(0, 0, 0, 128));
    const int lineX = Round(2.3 * cx);
    // The dot is a pie over a full turn. The caption stands above the horizontal line and the
    // percentage below it; percent must arrive already multiplied by 100.
    auto leaderLine = [&](const QPointF& dot, int lineY, const QString& caption, double percent) {
        MyPie32(context, canvas, dot, 0.05 * cx, 0, 1, 0, false);
        canvas.drawLine(dot, QPointF(lineX, lineY), leader);
        canvas.drawLine(QPointF(lineX, lineY), QPointF(frame.Width - frame.RightPad, lineY), leader);
        const double th = canvas.textHeight();
        canvas.drawText(QPointF(lineX + 5, lineY - 2 - th), caption, textColour);
        canvas.drawText(QPointF(lineX + 5, lineY + 2), FormatFloat(QStringLiteral("0.0%"), percent), textColour);
    };
    // The dots sit at fixed angles, 0.1 of a turn on either side of the 0.25 border, whatever the
    // shares are. The second one also gets the pull, so that it moves along with its sector.
    leaderLine(PuntoEnCirculo(frame.Centre, 0.15, 0.6 * cx), frame.TopMargin + Round(0.3 * cx),
               context.Tra(PipeItem(frame.Text[0], 3)), 100 * shareA);
    leaderLine(PuntoEnCirculo(frame.Centre, 0.35, 0.6 * cx) + pull, frame.TopMargin + Round(1.6 * cx),
               context.Tra(PipeItem(frame.Text[1], 3)), 100 * shareB);
}

// The ideal only decides whether there is a vessel at all; the limits in kilograms come from low
// and healthy. The returned upper and lower amounts are what the painter stacks.
VasoGrasa CalcularVasoGrasa(ChartContext& context, double peso, double porcentaje, double ideal, int low, int healthy)
{
    VasoGrasa v;
    if (porcentaje == 0 || ideal == 0 || peso == 0)
        return v;
    v.pintar = true;
    // The fat mass the percentage stands for, so that the vessel never
    // contradicts the class the other places give the same percentage.
    const double mg = peso / 100 * porcentaje;
    // With 80 kg and cut-offs of 10 and 20 percent, the limits are 8 and 16 kg. A body fat of 30
    // percent is 24 kg: lower 16, upper 8. At 8 percent it is 6.4 kg: lower 6.4, upper 1.6.
    const double max = peso / 100 * healthy;
    const double min = peso / 100 * low;
    auto kg = [](double value) { return FormatFloat(QStringLiteral("0.#"), value) + QStringLiteral(" "); };
    const QString deMasaGrasa = context.Tra(QStringLiteral("kg de Masa Grasa"));
    const QString actual = kg(mg) + context.Tra(QStringLiteral("kg de Masa Grasa Actual"));
    // The class rule of every place: a value equal to a cut-off lies in
    // the lower class.
    if (porcentaje > healthy) {
        v.status = 128;
        v.upper = std::max(0.0, mg - max);
        v.lower = max;
        v.upperText[0] = kg(v.upper) + deMasaGrasa;
        v.upperText[1] = QStringLiteral("   ") + context.Tra(QStringLiteral("en Exceso"));
        v.lowerText[0] = kg(max) + deMasaGrasa;
        v.lowerText[1] = QStringLiteral("   ") + context.Tra(QStringLiteral("Máxima Recomendada"));
    } else if (porcentaje <= low) {
        v.status = kGreen;
        v.upper = std::max(0.0, min - mg);
        v.lower = mg;
        v.upperText[0] = kg(v.upper) + context.Tra(QStringLiteral("kg de Masa Grasa menos"));
        v.upperText[1] = context.Tra(QStringLiteral("de la Mínima Recomendada"));
        v.lowerText[0] = actual;
    } else {
        v.status = kRed;
        v.upper = 0;
        v.lower = mg;
        v.upperText[0] = QStringLiteral("  ") + context.Tra(QStringLiteral("Dentro del Rango de Masa"));
        v.upperText[1] = QStringLiteral(" ") + context.Tra(QStringLiteral("Grasa Recomendada"));
        v.lowerText[0] = actual;
    }
    // The upper share is the remainder, so both add up to 100 and the two fillings meet without a
    // gap. For 16 and 8 kg this gives 66.7 and 33.3; within the range the lower part takes all
    // 100.
    v.lowerPct = SafeDiv(100 * v.lower, v.lower + v.upper);
    v.upperPct = 100 - v.lowerPct;
    return v;
}

void PintarGrasaIdeal(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    const PatientPageState& state = context.State();
    const QString& reg = state.RegBioimpedancia;
    const double peso = GetRegImporte(reg, QStringLiteral("Peso"));
    // The percentage every section and chart classes: the record's own, or
    // its fat mass over its weight.
    const double porcentaje = GetRegImporte(reg, QStringLiteral("MG")) == 0 ? 0 : PorcentajeGrasaDeRegistro(reg);
    // Age at the date of the selected record, so an old record is judged by the cut-offs of that
    // time.
    const int age = CalculaEdad(state.Ficha_FechaEnQueNacio, state.FechaRegistroSel);
    const double ideal = peso / 100 * FatIdealRatioPorEdad(state.Ficha_EsMasculino, age);
    int low = 0, healthy = 0, alto = 0;
    Bio().CortesGrasa(context.Settings().usarGrasaDir, state.Ficha_EsMasculino, age, low, healthy, alto);
    const VasoGrasa v = CalcularVasoGrasa(context, peso, porcentaje, ideal, low, healthy);
    if (!v.pintar)
        return;

    const int R = frame.Width / 6;
    const int r = R / 4;
    // Exactly the vertical distance between topY and bottomY at the same f, which is why the two
    // part heights can be taken as percentages of it.
    const int bodyH = frame.Height - frame.TopMargin - frame.BottomMargin - 2 * r;
    // ex and ey describe a flattened ellipse, f being a fraction of a turn. f = -0.25 is the left
    // end (ex = 0), 0 the middle of the front edge and 0.25 the right end (ex = 2R).
    auto ex = [&](double f) { return R + R * std::cos(2 * kPi * f - kPi / 2); };
    auto ey = [&](double f) { return (r + R * std::sin(2 * kPi * f - kPi / 2)) / 4; };
    auto topY = [&](double f) { return frame.TopMargin + r - ey(f); };
    auto bottomY = [&](double f) { return frame.Height - frame.BottomMargin - r - ey(f); };
    const double lowerH = bodyH * v.lowerPct / 100;
    const double upperH = bodyH * v.upperPct / 100;
    const int left = frame.LeftPad;

    // A filling: one vertical line per column from the curve by the height
    // (up from the bottom, down from the top), paling from left to right.
    auto filling = [&](bool fromBottom, double height, TColor colour) {
        // A negative R would make the step negative and the loop endless, so this test has to come
        // first.
        if (R <= 0 || height <= 0)
            return;
        int previous = -1;
        for (double f = -0.25; f < 0.25; f += 1.0 / R) {
            const int column = Round(ex(f));
            // Near the middle one step of f moves about six columns, so the columns in between are
            // filled here. Starting after previous draws each column once; a second translucent
            // line would darken it.
            for (int i = previous + 1; i <= column; ++i) {
                const QColor c = Alpha(MixColor(colour, std::min(100, (i / 2) & 0xFF), kWhite), 64);
                const double y = fromBottom ? bottomY(f) : topY(f);
                const double y2 = fromBottom ? y - height : y + height;
                canvas.drawLine(QPointF(left + i, y), QPointF(left + i, y2), QPen(c));
            }
            previous = std::max(previous, column);
        }
    };
    // Coarser than the filling: about R / 4 corners for half the ellipse. The fallback keeps the
    // outline loops finite when R is not positive.
    const double step = R > 0 ? 2.0 / R : 0.5;

    filling(true, lowerH, kRed);
    // Runs down the right side, along the front curve to the left and up again. The left end is
    // added by hand because the loop stops short of -0.25.
    QPolygonF lowerOutline;
    lowerOutline << QPointF(left + ex(0.25), bottomY(0.25) - lowerH);
    for (double f = 0.25; f > -0.25; f -= step)
        lowerOutline << QPointF(left + ex(f), bottomY(f));
    lowerOutline << QPointF(left + ex(-0.25), bottomY(-0.25)) << QPointF(left + ex(-0.25), bottomY(-0.25) - lowerH);
    canvas.strokePolyline(lowerOutline, QPen(Alpha(kRed, 128)), false);

    if (v.upper > 0) {
        filling(false, upperH, v.status);
        QPolygonF upperOutline;
        upperOutline << QPointF(left + ex(0.25), topY(0.25));
        for (double f = 0.25; f > -0.25; f -= step)
            upperOutline << QPointF(left + ex(f), topY(f) + upperH);
        upperOutline << QPointF(left + ex(-0.25), topY(-0.25) + upperH) << QPointF(left + ex(-0.25), topY(-0.25));
        canvas.strokePolyline(upperOutline, QPen(Alpha(v.status, 128)), false);
    }

    // The whole ellipse of the rim, painted after the fillings so that its status colour lies over
    // them.
    QPolygonF mouth;
    for (double f = -0.5; f < 0.5; f += step)
        mouth << QPointF(left + ex(f), topY(f));
    canvas.fillPolygon(mouth, QBrush(Alpha(v.status, 64)), Qt::WindingFill);
    canvas.strokePolyline(mouth, QPen(Alpha(v.status, 128)), true);

    const int x0 = left + 2 * R + frame.BottomMargin;
    const int ya = frame.TopMargin + r - 4;
    const int yb = Round(upperH + frame.TopMargin + r) - 3;
    // Since the part heights add up to bodyH, yc equals yb up to rounding. The offsets of 3 below
    // then leave about six pixels between the two brackets.
    const int yc = Round(frame.Height - lowerH - r) - frame.BottomMargin - 3;
    const int yd = frame.Height - r - frame.BottomMargin - 2;
    const QPen bracket(QColor(0, 0, 0, 128));
    const QPointF segments[][2] = {
        {{double(x0), double(ya)}, {x0 + 5.0, ya + 3.0}},     {{x0 + 5.0, ya + 3.0}, {x0 + 5.0, yb - 6.0}},
        {{double(x0), yb - 3.0}, {x0 + 5.0, yb - 6.0}},       {{double(x0), yc + 3.0}, {x0 + 5.0, yc + 6.0}},
        {{x0 + 5.0, yc + 6.0}, {x0 + 5.0, yd - 3.0}},         {{double(x0), double(yd)}, {x0 + 5.0, yd - 3.0}},
    };
    for (const auto& s : segments)
        canvas.drawLine(s[0], s[1], bracket);

    const QColor textColour = context.ColorTexto();
    const int x = x0 + frame.BottomMargin + 5;
    const double abc = canvas.textHeight();
    double y = ya - 10;
    canvas.drawText(QPointF(x, Round(y)), v.upperText[0], textColour);
    y += abc;
    canvas.drawText(QPointF(x + 10, Round(y)), v.upperText[1], textColour);
    y += abc;
    // The lower text starts at its bracket or under the upper text, whichever is further down, so
    // a thin upper part cannot make them overlap. With the upper text ending at 48 and yc at 40,
    // it starts at 58.
    y = std::max(y, double(yc)) + 10;
    canvas.drawText(QPointF(x, Round(y)), v.lowerText[0], textColour);
    y += abc;
    if (!v.lowerText[1].isEmpty())
        canvas.drawText(QPointF(x + 10, Round(y)), v.lowerText[1], textColour);
}
