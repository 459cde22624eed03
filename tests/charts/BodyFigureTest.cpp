// The small body figure, the segment list beside it and the segmental cards.

#include "BodyChartData.h"
#include "charts/BodyFigure.h"
#include "charts/ChartPainter.h"
#include "charts/SegmentCards.h"
#include "core/ColourValues.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

QRectF Bounds(const std::array<QPolygonF, 5>& parts)
{
    QRectF r;
    for (const QPolygonF& p : parts)
        r = r.united(p.boundingRect());
    return r;
}

TEST(BodyFigureTest, OutlinesMapToAFigureOfTheScale)
{
    // 1,172 x 2,939 outline units at 0.09 pixels each.
    const std::array<QPolygonF, 5> parts = FiguraPoligonos(100, 200, 1);
    EXPECT_EQ(parts[0].size(), 74);
    EXPECT_EQ(parts[1].size(), 36);
    EXPECT_EQ(parts[3].size(), 38);
    const QRectF r = Bounds(parts);
    EXPECT_NEAR(r.width(), 105.48, 1e-9);
    EXPECT_NEAR(r.height(), 264.51, 1e-9);
    // The crown on the centre line, the hips at the reference point.
    EXPECT_EQ(parts[0].first(), QPointF(100, 200 + 0.09 * (73 - 1650)));
    // The arm on the picture's right (the patient's left) and its mirror.
    EXPECT_GT(parts[1].boundingRect().left(), 100);
    EXPECT_LT(parts[2].boundingRect().right(), 100);
    EXPECT_NEAR(parts[2].first().x(), 200 - parts[1].last().x(), 1e-9);
    // Twice the scale: every point twice as far from the reference point.
    const std::array<QPolygonF, 5> big = FiguraPoligonos(100, 200, 2);
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < parts[i].size(); ++k)
            EXPECT_EQ(big[i][k] - QPointF(100, 200), 2 * (parts[i][k] - QPointF(100, 200)));
}

TEST(BodyFigureTest, MasksDarkenTheirParts)
{
    const struct
    {
        const char* code;
        int mask;
    } codes[] = {{"Tot", 31}, {"Tr", 1}, {"tr", 1}, {"La", 2}, {"RA", 4}, {"Ll", 8}, {"rl", 16}, {"Xx", 0}, {"", 0}};
    for (const auto& c : codes)
        EXPECT_EQ(MascaraSegmento(QString::fromLatin1(c.code)), c.mask) << c.code;

    for (int mask : {0, 2, 31}) {
        RecordingCanvas canvas(QSize(300, 300));
        PintarHombrecillo(canvas, 150, 150, 1, std::uint8_t(mask));
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        ASSERT_EQ(fills.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fills[i].colour.alpha(), (mask & (1 << i)) ? 132 : 32) << mask << " part " << i;
        EXPECT_TRUE(canvas.recordsOf(CanvasRecord::Kind::StrokePolyline).empty());
    }
}

TEST(BodyFigureTest, SegmentTexts)
{
    FakeChartContext c;
    struct Case
    {
        const char* reg;
        const char* segmento;
        bool inBody;
        int row;
        const char* value;   // null: not checked
        const char* percent; // null: not checked
    };
    const Case cases[] = {
        // Fat-free mass without fat mass: no segment weight, no weight share.
        {"|Peso:80|MG:20|ACT:45|Laffm:3,5|", "La", false, 0, "\r\n", "\r\n"},
        {"|Peso:80|MG:20|ACT:45|Laffm:3,5|", "La", false, 2, "3,5 kg", "5,8 %"},
        // No fat mass but a fat percentage: the label and the percentage.
        {"|Peso:80|MG:20|labfp:12,34|", "La", false, 1, "MG: 12,3 %", "\r\n"},
        // 0.6 % of the body's muscle begins with "0": blank.
        {"|trpmm:49,7|lapmm:0,3|", "La", false, 3, "0,3 kg", "\r\n"},
        {"|trpmm:45|lapmm:5|", "La", false, 3, "5,0 kg", "10,0 %"},
        // Water: fat-free mass times total water over lean mass.
        {"|Peso:80|MG:20|ACT:45|laffm:3|", "La", false, 4, "2,3 kg", "5,0 %"},
        {"|Peso:80|MG:20|ACT:45|laffm:3|", "La", true, 4, "", "\r\n"},
        // No lean mass: the water is 0 while the fat-free mass is not.
        {"|Peso:20|MG:20|ACT:45|laffm:3|", "La", false, 4, "0,0 kg", nullptr},
        // The whole body: its values and an empty percentage column.
        {"|Peso:80|MG:20|ACT:45|", "Tot", false, 2, "60,0 kg", ""},
        {"|Peso:80|MG:20|ACT:45|", "Tot", false, 3, "", ""},
    };
    for (const Case& k : cases) {
        const DistribucionSegmentalTextos t = CalcularDistribucionSegmental(
            c, QString::fromUtf8(k.reg), QString::fromLatin1(k.segmento), k.inBody);
        if (k.value) {
            EXPECT_EQ(t.valor[k.row], QString::fromUtf8(k.value)) << k.reg << " row " << k.row;
        }
        if (k.percent) {
            EXPECT_EQ(t.porcentaje[k.row], QString::fromUtf8(k.percent)) << k.reg << " row " << k.row;
        }
        EXPECT_EQ(t.etiqueta[4], QStringLiteral("Agua: "));
    }
}

TEST(BodyFigureTest, SegmentElementZonesAndFigure)
{
    for (const char* segmento : {"Tot", "tr"}) {
        FakeChartContext c = BodyChart(QStringLiteral("Distribución Segmental"));
        c.label << QStringLiteral("Segmento=") + QString::fromLatin1(segmento);
        RecordingCanvas canvas(c.size);
        ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::DistribucionSegmental);
        // A zone over every percentage, empty or not.
        ASSERT_EQ(c.zones.size(), 5u);
        for (const RecordedZone& z : c.zones) {
            EXPECT_EQ(z.hint, QStringLiteral("% relativo al segmento"));
            EXPECT_EQ(z.rect.left(), 120);
        }
        const bool total = QLatin1String(segmento) == QLatin1String("Tot");
        EXPECT_EQ(c.zones[0].rect.width() == 0, total);
        // The figure: the trunk darkened for "tr", everything for "Tot".
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        ASSERT_EQ(fills.size(), 5u);
        EXPECT_EQ(fills[0].colour.alpha(), 132);
        EXPECT_EQ(fills[1].colour.alpha(), total ? 132 : 32);
        EXPECT_NEAR(fills[0].rect.center().x(), total ? 140 : 200, 1);
        EXPECT_TRUE(canvas.findText(QStringLiteral("Peso: ")));
    }
}

TEST(BodyFigureTest, SegmentCardsLinesAndPlaces)
{
    FakeChartContext c = BodyChart(QStringLiteral("CSINBODY"));
    EXPECT_EQ(LineasTarjetaSegmento(c, c.state.RegBioimpedancia, QStringLiteral("Brazo Izquierdo"),
                                    QStringLiteral("la")),
              QStringLiteral("%AE%Brazo Izquierdo|M.G.|22,0 %|1,0 kg|M.L.G.|77,8%|3,5 kg"));
    // Items stored in capitals are found; a segment without data gives zeros.
    EXPECT_EQ(LineasTarjetaSegmento(c, QStringLiteral("|LAFAT:2|LAFFM:2|"), QStringLiteral("X"), QStringLiteral("la")),
              QStringLiteral("%AE%X|M.G.|0,0 %|2,0 kg|M.L.G.|50,0%|2,0 kg"));
    EXPECT_EQ(LineasTarjetaSegmento(c, QString(), QStringLiteral("X"), QStringLiteral("rl")),
              QStringLiteral("%AE%X|M.G.|0,0 %|0,0 kg|M.L.G.|0,0%|0,0 kg"));

    for (int factor : {1, 2}) {
        c.factor = factor;
        c.size = QSize(469 * factor, 286 * factor);
        RecordingCanvas canvas(c.size);
        ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::CSInBody);
        // The background and five cards.
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        ASSERT_EQ(fills.size(), 6u);
        // Drawing order tr, la, ra, ll, rl: the left arm on the right.
        const double cx = fills[1].rect.center().x();
        EXPECT_NEAR(cx, 234 * factor, 1);
        EXPECT_NEAR(fills[2].rect.center().x() - cx, 156 * factor, 1);
        EXPECT_NEAR(fills[3].rect.center().x() - cx, -156 * factor, 1);
        EXPECT_NEAR(fills[2].rect.top(), (30 + 9 - 3) * factor, 1);
        EXPECT_NEAR(fills[1].rect.height(), 77 * factor, 1);
        EXPECT_TRUE(canvas.findText(QStringLiteral("Pierna Derecha")));
    }
    // No patient: nothing.
    FakeChartContext none = BodyChart(QStringLiteral("CSINBODY"));
    none.state.Ficha_FechaEnQueNacio = 0;
    RecordingCanvas canvas(none.size);
    PintarGrafico(none, canvas, 0);
    EXPECT_TRUE(canvas.records().empty());
}

} // namespace
