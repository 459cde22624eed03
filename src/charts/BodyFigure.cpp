/*
 * Builds a five-part human figure from three half-outline tables and lays out one body segment's
 * values beside it. The element painter takes the segment code from the label and the record from
 * the page state, has the texts computed first, then draws the rows and finally the figure. The
 * segment code steers both halves of the work: it chooses the record items to read and, turned
 * into a bit mask, the parts to darken. Polygon order and mask bits have to agree, because bit i
 * darkens polygon i.
 */
#include "charts/BodyFigure.h"

#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/SharedLists.h"
#include "shell/PatientPageState.h"

using namespace chartdraw;

namespace {

struct Punto
{
    int x, y;
};

// The figure's half outlines in outline units: the centre line is x = 657,
// the reference point (657, 1650) lies about the hips, the crown at y = 73
// and the soles at y = 3012. Head and trunk (right half, from the crown to
// the crotch), the arm and the leg drawn on the picture's right-hand side
// (the patient's left side); the other side is their mirror image.
constexpr Punto kTronco[] = {
    {657, 73},   {719, 87},   {767, 124},  {797, 180},  {804, 228},  {803, 274},  {789, 317},  {764, 351},
    {742, 373},  {727, 393},  {721, 419},  {726, 438},  {741, 450},  {786, 470},  {834, 481},  {878, 493},
    {917, 508},  {931, 524},  {939, 544},  {947, 573},  {948, 604},  {932, 693},  {908, 791},  {888, 892},
    {873, 991},  {862, 1104}, {862, 1186}, {864, 1256}, {872, 1321}, {855, 1365}, {836, 1414}, {806, 1470},
    {779, 1509}, {755, 1541}, {724, 1570}, {701, 1597}, {674, 1618},
};
// Unlike the trunk, the arm and the leg are complete outlines that stay clear of the centre line,
// so their mirror images become separate polygons.
constexpr Punto kBrazo[] = {
    {1112, 1071}, {1126, 1107}, {1131, 1147}, {1133, 1220}, {1139, 1283}, {1147, 1372}, {1166, 1448},
    {1206, 1515}, {1238, 1576}, {1243, 1633}, {1232, 1680}, {1213, 1723}, {1197, 1735}, {1177, 1741},
    {1153, 1738}, {1128, 1727}, {1108, 1680}, {1080, 1602}, {1070, 1522}, {1063, 1435}, {1035, 1352},
    {1007, 1274}, {986, 1188},  {964, 1101},  {948, 1013},  {941, 934},   {952, 871},   {966, 803},
    {983, 736},   {998, 669},   {1007, 617},  {1032, 701},  {1049, 782},  {1063, 870},  {1077, 942},
    {1089, 1003},
};
constexpr Punto kPierna[] = {
    {908, 1442},  {926, 1592},  {948, 1778},  {963, 1997},  {977, 2119},  {1001, 2203}, {1013, 2328},
    {1008, 2460}, {1002, 2581}, {997, 2677},  {1002, 2772}, {1022, 2842}, {1046, 2879}, {1079, 2919},
    {1108, 2951}, {1118, 2977}, {1101, 3002}, {1070, 3012}, {903, 3012},  {871, 2989},  {863, 2952},
    {877, 2903},  {892, 2823},  {889, 2756},  {870, 2671},  {842, 2537},  {820, 2409},  {802, 2284},
    {786, 2137},  {765, 2026},  {735, 1888},  {711, 1768},  {706, 1716},  {704, 1678},  {755, 1639},
    {807, 1582},  {850, 1525},  {877, 1479},
};

// Mirror axis of the figure: a table point lying on it, such as the crown (657, 73), lands on vx
// in both halves.
constexpr int kCentroX = 657;
constexpr int kCentroY = 1650;

// Adds a table's points, moved so that the reference point falls on (vx, vy) and scaled by k. With
// k = 0.09 the arm's first point (1112, 1071) lands 455 x 0.09 = 40.95 pixels right of vx, or left
// of it when mirrored, and 52.11 above vy.
template <std::size_t N>
void Append(QPolygonF& polygon, const Punto (&table)[N], double vx, double vy, double k, bool mirror, bool reverse)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Mirroring flips the direction in which an outline is walked; reading the table backwards
        // restores it.
        const Punto& p = table[reverse ? N - 1 - i : i];
        const double dx = mirror ? kCentroX - p.x : p.x - kCentroX;
        polygon << QPointF(vx + k * dx, vy + k * (p.y - kCentroY));
    }
}

// Not an empty string: code that draws it has to trim before testing for emptiness, as the row
// painter does.
QString Blank() { return QStringLiteral("\r\n"); }

QString Kg(double v) { return WeightText(QStringLiteral("0.0"), QStringLiteral(" kg"), false, v); }

// A share formatted "0.0 %"; blank when the text begins with "0" (below 1 %).
QString Share(double v)
{
    // The value arrives already multiplied by 100, so 12.5 stands for one eighth of the whole.
    const QString text = FormatFloat(QStringLiteral("0.0 %"), v);
    return text.startsWith(u'0') ? Blank() : text;
}

} // namespace

std::uint8_t MascaraSegmento(const QString& segmento)
{
    // 31 is 1 + 2 + 4 + 8 + 16, so "Tot" darkens the whole figure, while the 0 of an unknown code
    // leaves it all in the light shade.
    static const struct
    {
        const char* code;
        std::uint8_t mask;
    } kCodes[] = {{"Tot", 31}, {"Tr", 1}, {"La", 2}, {"Ra", 4}, {"Ll", 8}, {"Rl", 16}};
    for (const auto& c : kCodes)
        if (segmento.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            return c.mask;
    return 0;
}

std::array<QPolygonF, 5> FiguraPoligonos(double vx, double vy, double escala)
{
    // From crown to soles the outline spans 3012 - 73 = 2939 units, about 264 pixels at scale 1.
    const double k = escala * 0.09;
    std::array<QPolygonF, 5> parts;
    Append(parts[0], kTronco, vx, vy, k, false, false);
    // The mirrored half runs from the crotch back up to the crown, which joins both halves into
    // one trunk polygon. Read forwards, the outline would jump from the crotch straight to the
    // crown between them.
    Append(parts[0], kTronco, vx, vy, k, true, true);
    Append(parts[1], kBrazo, vx, vy, k, false, false);
    Append(parts[2], kBrazo, vx, vy, k, true, true);
    Append(parts[3], kPierna, vx, vy, k, false, false);
    Append(parts[4], kPierna, vx, vy, k, true, true);
    return parts;
}

void PintarHombrecillo(Canvas& canvas, int vx, int vy, double escala, std::uint8_t destacar)
{
    const std::array<QPolygonF, 5> parts = FiguraPoligonos(vx, vy, escala);
    for (int i = 0; i < 5; ++i) {
        // Mask 4, for example, matches only i = 2, the mirrored arm on the picture's left-hand
        // side.
        const bool dark = destacar & (1 << i);
        canvas.fillPolygon(parts[i], QBrush(QColor(0, 0, 0, dark ? 132 : 32)), Qt::WindingFill);
    }
}

DistribucionSegmentalTextos CalcularDistribucionSegmental(ChartContext& context, const QString& reg,
                                                          const QString& segmento, bool esInBody)
{
    DistribucionSegmentalTextos t;
    const char* labels[] = {"Peso", "MG", "MLG", "MM", "Agua"};
    for (int k = 0; k < 5; ++k)
        t.etiqueta[k] = context.Tra(QString::fromLatin1(labels[k])) + QStringLiteral(": ");

    // The whole-body amounts are the "Tot" values themselves and, for a single segment, the totals
    // its percentages are measured against.
    const double peso = GetRegFloat(reg, QStringLiteral("Peso"));
    const double mg = GetRegFloat(reg, QStringLiteral("MG"));
    const double act = GetRegFloat(reg, QStringLiteral("ACT"));
    const double mlg = peso - mg;

    // The whole body has no share of itself to show, so this branch returns with the percentages
    // still empty. Its items carry no segment prefix, and a muscle mass that is not positive
    // leaves that value empty.
    if (segmento.compare(QStringLiteral("Tot"), Qt::CaseInsensitive) == 0) {
        const double mm = GetRegFloat(reg, QStringLiteral("MasaMuscular"));
        t.valor = {Kg(peso), Kg(mg), Kg(mlg), mm > 0 ? Kg(mm) : QString(), Kg(act)};
        return t;
    }

    const QString s = segmento;
    const double ffmF = GetRegFloat(reg, s + QStringLiteral("ffm"));
    const double fatF = GetRegFloat(reg, s + QStringLiteral("fat"));
    // Both components are needed for a segment weight; if either reads 0, the weight counts as
    // unknown instead of showing only the other one.
    const double w = (ffmF == 0 || fatF == 0) ? 0 : ffmF + fatF;
    const double fat = GetRegImporte(reg, s + QStringLiteral("fat"));
    const double bfp = GetRegImporte(reg, s + QStringLiteral("bfp"));
    const double ffm = GetRegImporte(reg, s + QStringLiteral("ffm"));
    const double pmm = GetRegImporte(reg, s + QStringLiteral("pmm"));
    // Muscle is compared with the sum over the five segments, not with the whole-body
    // "MasaMuscular".
    double pmmTotal = 0;
    for (const char* p : {"trpmm", "lapmm", "llpmm", "rlpmm", "rapmm"})
        pmmTotal += GetRegImporte(reg, QString::fromLatin1(p));
    // The segment's water is estimated from its part of the lean mass. With ffm 8, act 40 and mlg
    // 55 it is 320 / 55 = 5.8 kg, and its percentage below equals the lean one, 14.5 %.
    const double agua = SafeDiv(ffm * act, mlg);

    t.valor[0] = w == 0 ? Blank() : Kg(w);
    t.valor[1] = fat == 0 ? Blank() : Kg(fat);
    // Without a fat weight, a known fat percentage takes its place in the value column. It gets
    // its own "MG: " label because it is relative to the segment, not a weight.
    if (fat == 0 && bfp != 0)
        t.valor[1] = context.Tra(QStringLiteral("MG")) + QStringLiteral(": ") + FormatFloat(QStringLiteral("0.0 %"), bfp);
    t.valor[2] = ffm == 0 ? Blank() : Kg(ffm);
    t.valor[3] = pmm == 0 ? Blank() : Kg(pmm);
    t.valor[4] = ffm == 0 ? Blank() : Kg(agua);

    t.porcentaje[0] = Share(SafeDiv(w * 100, peso));
    t.porcentaje[1] = Share(SafeDiv(fat * 100, mg));
    t.porcentaje[2] = Share(SafeDiv(ffm * 100, mlg));
    t.porcentaje[3] = Share(SafeDiv(pmm * 100, pmmTotal));
    t.porcentaje[4] = Share(SafeDiv(agua * 100, act));
    // Only the value and the percentage of the water row are emptied; the label keeps its text.
    if (esInBody) {
        t.valor[4].clear();
        t.porcentaje[4] = Blank();
    }
    return t;
}

void PintarDistribucionSegmental(ChartContext& context, Canvas& canvas)
{
    const int top = context.TopMargin();
    const int hd = canvas.size().height() - top - 1;
    const QString segmento = context.LabelValue(QStringLiteral("Segmento"));
    const PatientPageState& state = context.State();
    const DistribucionSegmentalTextos t =
        CalcularDistribucionSegmental(context, state.RegBioimpedancia, segmento, state.EsInBody);

    auto S = [&](int n) { return context.EscalaPixeles(n); };
    {
        CanvasStateSaver saver(canvas);
        SetPointSize(canvas, S(10));
        const QColor colour = context.ColorTexto();
        // Row pitch of 1.2 text heights, cut to whole pixels: 12 gives 14. It has to be measured
        // after the font size is set.
        const int p = int(canvas.textHeight() * 1.2);
        const QString hint = context.Tra(QStringLiteral("% relativo al segmento"));
        for (int k = 0; k < 5; ++k) {
            const int y = top + S(3) + k * p;
            // A blank text ("\r\n") draws nothing visible: it is left out.
            auto draw = [&](int x, const QString& text) {
                if (!text.trimmed().isEmpty())
                    canvas.drawText(QPointF(x, y), text, colour);
            };
            draw(S(3), t.etiqueta[k]);
            // Subtracting the text width aligns the values on their right edge at S(100); the
            // percentages start at S(120).
            draw(S(100) - Round(canvas.textWidth(t.valor[k])), t.valor[k]);
            draw(S(120), t.porcentaje[k]);
            // The hint zone takes the width of the percentage text and is registered for blank
            // percentages as well.
            const int width = Round(canvas.textWidth(t.porcentaje[k]));
            context.AgregaZona(QRect(S(120), y, width, Round(canvas.textHeight())), context.LocalTabOrder(), -1,
                               hint);
        }
    }
    const bool total = segmento.compare(QStringLiteral("Tot"), Qt::CaseInsensitive) == 0;
    // "Tot" has no percentage column, so the figure moves left from S(200) to S(140). Dividing by
    // 100.0 keeps the fraction: an S(45) of 45 gives scale 0.45, a figure about 119 pixels tall.
    PintarHombrecillo(canvas, total ? S(140) : S(200), S(12) + hd / 2, S(45) / 100.0, MascaraSegmento(segmento));
}
