/*
 * Draws body composition as five silhouettes side by side, each split into at most two parts
 * measured against the body weight. ColumnasCompo derives the amounts in kilograms from the
 * record, and PintarGraficoCompo turns them into fill percentages for the renderer and into pixel
 * rectangles for the hot zones. Both conversions use the same weight and silhouette height, so
 * they must change together or the zones will no longer match the picture.
 */
#include "charts/CompartmentsChart.h"

#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/PatientPageState.h"
#include "uikit/UnitDlgVectorRenders.h"

using namespace chartdraw;

std::array<CompoColumna, 5> ColumnasCompo(const QString& reg)
{
    auto get = [&](const char* name) { return GetRegFloat(reg, QString::fromLatin1(name)); };
    const double peso = get("Peso");
    const double mg = get("MG");
    const double act = get("ACT");
    const double mo = get("MasaOsea");
    const double mm = get("MasaMuscular");
    const double aic = get("AIC");
    const double mlg = peso - mg;
    // Without an AIC the difference would show the whole ACT as AEC, so the amount becomes 0 and
    // the chart leaves that part out.
    const double aec = aic > 0 ? act - aic : 0;
    // Worked example: Peso 70, MG 14, MM 53, ACT 41 and AIC 25 give MLG 56, AEC 16 and Proteínas
    // 12.
    const double proteinas = mm - act;

    const TColor green = RgbColour(0, 128, 0), grey = RgbColour(128, 128, 128), orange = RgbColour(255, 128, 0),
                 maroon = RgbColour(128, 0, 0), navy = RgbColour(0, 0, 128), fuchsia = RgbColour(255, 0, 255),
                 white = RgbColour(255, 255, 255);
    // The Peso column has no second part: its amount of 0 fails the test for more than zero in the
    // painter.
    return {{
        {QStringLiteral("Peso"), peso, 0, QString(), 0, 0},
        {QStringLiteral("MLG"), mlg, MixColor(green, 50, grey), QStringLiteral("MG"), mg, orange},
        {QStringLiteral("MM"), mm, maroon, QStringLiteral("MO"), mo, 0},
        {QStringLiteral("ACT"), act, navy, QStringLiteral("Proteínas"), proteinas, MixColor(fuchsia, 20, 0)},
        {QStringLiteral("AIC"), aic, MixColor(navy, 25, white), QStringLiteral("AEC"), aec, MixColor(navy, 50, white)},
    }};
}

// A share of the whole weight, not of the column: 56 kg of 70 gives 80.
double CompoPorcentaje(double kg, double peso) { return SafeDiv(kg * 100, peso); }

void PintarGraficoCompo(ChartContext& context, Canvas& canvas)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    const QString& reg = context.State().RegBioimpedancia;
    const bool hombre = context.State().Ficha_EsMasculino;
    const double peso = GetRegFloat(reg, QStringLiteral("Peso"));
    const int bottom = canvas.size().height() - 1;
    const int top = context.TopMargin();
    const int band = S(40);
    const int pitch = S(110);
    const int width = S(84);
    // The pitch exceeds the width, leaving 26 unscaled pixels between columns; the fifth ends at 4
    // * 110 + 84 = 524.
    const int h = bottom - top - 2 * band;
    // The silhouette lies between two bands that hold the label boxes. With bottom = 399, top = 20
    // and a band of 40 it is 299 high, from 60 to 359, which is bottom - band.
    const int white = RgbColour(255, 255, 255);
    const int mixPercent = context.ColoresVivos() ? 96 : 46;
    const QColor textColour = context.ColorTexto();
    const QBrush boxBrush(QColor(0, 0, 0, 16));
    // The silhouettes come from the vector icon library (loaded once).
    CargaIconosVectoriales();
    TDlgVectorRenders* renders = DlgVectorRenders();

    auto fill = [&](int x0, double percent, TColor colour) {
        renders->RenderCompo(canvas, hombre, h, x0, top + band, percent, ColorToColor32(colour));
    };
    auto centred = [&](int x0, int y, const QString& text) {
        canvas.drawText(QPointF(x0 + Round((width - canvas.textWidth(text)) / 2), y), text, textColour);
    };
    // Pixels per kilogram for the hot zones: a height of 280 for 70 kg gives 4.
    const double perKg = SafeDiv(h, peso);

    const std::array<CompoColumna, 5> columns = ColumnasCompo(reg);
    for (int i = 0; i < 5; ++i) {
        const CompoColumna& c = columns[i];
        const int x0 = i * pitch;
        // The column is painted from the largest share to the smallest: the whole figure as a
        // backdrop, then both parts together, then the lower part over them. For MLG 56 and MG 14
        // of 70 kg the shares are 100, 100 and 80. Another order would cover the smaller part.
        fill(x0, 100, MixColor(white, 10, 0));
        if (c.upper > 0)
            fill(x0, CompoPorcentaje(c.upper + c.lower, peso), MixColor(white, mixPercent, c.upperColour));
        const QRect topBox(QPoint(x0, top), QPoint(x0 + width, top + band - S(5)));
        // The box is drawn even without an amount, so the five columns keep the same frame; the
        // label and hot zone need an amount above zero.
        canvas.fillRoundedRect(QRectF(x0, top, width, band - S(5)), S(5), boxBrush);
        if (c.upper > 0) {
            // The upper part's slice of the figure, measured up from its foot. At 4 pixels per
            // kilogram and a foot at 339, MG 14 above MLG 56 covers 59 to 115.
            const QRect extra(QPoint(x0, Round((bottom - band) - perKg * (c.upper + c.lower))),
                              QPoint(x0 + width, Round((bottom - band) - perKg * c.lower)));
            context.AgregaZonaConExtra(topBox, context.LocalTabOrder(), extra, 1, QString());
            centred(x0, top, c.upperLabel);
            centred(x0, top + S(15), FormatFloat(QStringLiteral("0.0 kg"), c.upper));
        }
        if (c.lower > 0)
            fill(x0, CompoPorcentaje(c.lower, peso), MixColor(white, mixPercent, c.lowerColour));
        // Starts 5 scaled pixels below the figure, the same gap the top box leaves above it.
        const int boxTop = bottom - band + S(5);
        canvas.fillRoundedRect(QRectF(x0, boxTop, width, bottom - boxTop), S(5), boxBrush);
        if (c.lower > 0) {
            const QRect bottomBox(QPoint(x0, boxTop), QPoint(x0 + width, bottom));
            const QRect extra(QPoint(x0, Round((bottom - band) - perKg * c.lower)), QPoint(x0 + width, bottom - band));
            context.AgregaZonaConExtra(bottomBox, context.LocalTabOrder(), extra, 1, QString());
            centred(x0, boxTop, c.lowerLabel);
            centred(x0, boxTop + S(15), FormatFloat(QStringLiteral("0.0 kg"), c.lower));
        }
    }
}
