/*
 * Paints a background card and on it five smaller ones, one for each body segment. A table gives
 * every card its field prefix, title and offset; one function turns the prefix into the card's
 * text and the shared card painter draws it. The background must come first, since the others lie
 * on it.
 */
#include "charts/SegmentCards.h"

#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "charts/ChartPrimitives.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/PatientPageState.h"

using namespace chartdraw;

// Field names are the segment prefix plus a fixed ending, so "la" reads "labfp", "lafat" and
// "laffm".
QString LineasTarjetaSegmento(ChartContext& context, const QString& reg, const QString& titulo,
                              const QString& segmento)
{
    const double bfp = GetRegFloat(reg, segmento + QStringLiteral("bfp"));
    const double fat = GetRegFloat(reg, segmento + QStringLiteral("fat"));
    const double ffm = GetRegFloat(reg, segmento + QStringLiteral("ffm"));
    const QStringList lines = {
        titulo,
        context.Tra(QStringLiteral("M.G.")),
        FormatFloat(QStringLiteral("0.0 %"), bfp),
        FormatFloat(QStringLiteral("0.0"), fat) + QStringLiteral(" kg"),
        context.Tra(QStringLiteral("M.L.G.")),
        FormatFloat(QStringLiteral("0.0%"), SafeDiv(ffm * 100, fat + ffm)),
        FormatFloat(QStringLiteral("0.0"), ffm) + QStringLiteral(" kg"),
    };
    return QStringLiteral("%AE%") + lines.join(u'|');
}

void PintarGraficoCSInBody(ChartContext& context, Canvas& canvas)
{
    const int w = canvas.size().width() - 1;
    if (context.State().Ficha_FechaEnQueNacio == 0)
        return;
    CanvasStateSaver saver(canvas);
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    SetPointSize(canvas, S(10));
    const TColor grey = RgbColour(128, 128, 128);
    const double radio = 0.01 * w;
    PintarTarjeta(context, canvas, 0, S(30), w, canvas.size().height() - 1, radio, grey, QString(), QString(), false,
                  false);

    const int cx = Round((canvas.size().width() - 1) / 2.0);
    struct Card
    {
        const char* code;
        const char* title;
        int dx;
        int dy;
    };
    // In drawing order; the patient's left side on the picture's right.
    const Card cards[] = {
        {"tr", "Tronco", 0, 93},
        {"la", "Brazo Izquierdo", 156, 9},
        {"ra", "Brazo Derecho", -156, 9},
        {"ll", "Pierna Izquierda", 156, 174},
        {"rl", "Pierna Derecha", -156, 174},
    };
    const QString& reg = context.State().RegBioimpedancia;
    const TColor cardColour = MixColor(grey, 70, 0);
    for (const Card& card : cards) {
        // The offset is scaled by its size and the sign is restored after that, which keeps left
        // and right cards at equal distances from the centre.
        const double x = cx + (card.dx < 0 ? -S(-card.dx) : S(card.dx));
        const double y = S(30) + S(card.dy);
        const QString lineas =
            LineasTarjetaSegmento(context, reg, context.Tra(QString::fromUtf8(card.title)), QString::fromLatin1(card.code));
        // x is the middle of the card and y lies 3 scaled pixels below its top. Unscaled, the
        // trunk covers cx - 70 to cx + 70 and the left arm starts at cx + 86, leaving 16 between
        // them; a wider card needs larger offsets in the table.
        PintarTarjeta(context, canvas, x - S(70), y - S(3), x + S(70), y + S(74), radio, cardColour, lineas, QString(),
                      false, false);
    }
}
