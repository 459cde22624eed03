#include "diet/EnergyRing.h"

#include "platform/canvas/RecordingCanvas.h"
#include "uikit/FrameZones.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EnergyRing;

namespace {

Values macros(double p, double g, double l)
{
    Values v;
    v.macros = true;
    v.P = p;
    v.G = g;
    v.L = l;
    return v;
}

// 20 / 50 / 30 with the fat types 30 / 40 / 30.
Values withFats()
{
    Values v = macros(20, 50, 30);
    v.fats = true;
    v.F7 = 30;
    v.F8 = 40;
    v.F9 = 30;
    return v;
}

double angleOf(const QPointF& c, const QPointF& p)
{
    // Fraction of a turn clockwise from 12 o'clock.
    double a = std::atan2(p.x() - c.x(), c.y() - p.y()) / (2 * M_PI);
    return a < -0.5 ? a + 1 : a;
}

} // namespace

TEST(EnergyRingTest, QuarterHalfQuarterFromSeventyTwoDegreesBefore12)
{
    RecordingCanvas canvas(QSize(200, 200));
    tFocos focos;
    PintaPGL(canvas, QRectF(0, 0, 200, 200), macros(25, 50, 25), false, &focos);
    const auto segments = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    ASSERT_EQ(segments.size(), 3u);
    const QPointF c(100, 100);
    // Each segment starts just after its start angle (the kit leaves a gap).
    EXPECT_NEAR(angleOf(c, segments[0].polygons[0].front()), -0.2, 0.01);
    EXPECT_NEAR(angleOf(c, segments[1].polygons[0].front()), 0.05, 0.01);
    EXPECT_NEAR(angleOf(c, segments[2].polygons[0].front()), 0.55 - 1, 0.01); // 0.55 of a turn
    EXPECT_EQ(segments[0].colour, QColor(0, 128, 0, 64));
    EXPECT_EQ(segments[1].colour, QColor(255, 128, 0, 64));
    EXPECT_EQ(segments[2].colour, QColor(255, 0, 0, 64));
    EXPECT_EQ(canvas.texts(), (QStringList{"25%", "50%", "25%"}));
    // Labels at 0.65 R from the centre.
    const CanvasRecord* label = canvas.findText(QStringLiteral("50%"));
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(std::hypot(label->rect.center().x() - 100, label->rect.center().y() - 100), 65, 1.5);
    EXPECT_EQ(focos.Count(), 3);
    EXPECT_TRUE(focos.Zonas[0].PolHint.has_value());
}

TEST(EnergyRingTest, LabelsAboveFivePercentAndGreyRingWithoutRows)
{
    RecordingCanvas canvas(QSize(100, 100));
    PintaPGL(canvas, QRectF(0, 0, 100, 100), macros(5, 89.9, 5.1), true, nullptr);
    EXPECT_EQ(canvas.texts(), (QStringList{"90%", "5%"}));
    canvas.reset();
    Values none;
    PintaPGL(canvas, QRectF(0, 0, 100, 100), none, false, nullptr);
    const auto ring = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].colour, QColor(128, 128, 128, 64));
    EXPECT_TRUE(canvas.texts().isEmpty());

    // Fat types: the inner ring and the centre disc.
    canvas.reset();
    const Values v = withFats();
    PintaPGL(canvas, QRectF(0, 0, 100, 100), v, false, nullptr);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 6); // outer and inner segments
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPath), 1);    // the centre disc
}

TEST(EnergyRingTest, HitRateGauge)
{
    EXPECT_EQ(HitRateText(99.96), QStringLiteral("100%"));
    EXPECT_EQ(HitRateText(99.95), QStringLiteral("100,0%"));
    EXPECT_EQ(HitRate(-120), 0);
    EXPECT_EQ(HitRate(3), 97);
    EXPECT_EQ(Error2Color(0), QColor(Qt::black));
    EXPECT_EQ(Error2Color(100), QColor(0, 128, 0));
    RecordingCanvas canvas(QSize(60, 240));
    tFocos focos;
    PintaTotal(canvas, QRectF(5, 0, 50, 235), 0, &focos);
    EXPECT_TRUE(canvas.texts().contains(QStringLiteral("0,0%")));
    EXPECT_EQ(focos.Zonas.last().Id, 100);
}

namespace {

// Smallest and largest distance of a polygon's points from the centre.
std::pair<double, double> radii(const QPolygonF& polygon, const QPointF& c)
{
    double lo = 1e9, hi = 0;
    for (const QPointF& p : polygon) {
        const double d = std::hypot(p.x() - c.x(), p.y() - c.y());
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return {lo, hi};
}

} // namespace

TEST(EnergyRingTest, RingEdgesFollowTheirRadii)
{
    // Outer segments and the grey ring lie between R/2 and R; the inner
    // ring between 0.5 R and 0.6 R.
    RecordingCanvas canvas(QSize(200, 200));
    const QPointF c(100, 100);
    PintaPGL(canvas, QRectF(0, 0, 200, 200), Values{}, false, nullptr);
    auto [lo, hi] = radii(canvas.recordsOf(CanvasRecord::Kind::FillPolygon)[0].polygons[0], c);
    EXPECT_NEAR(lo, 50, 0.5);
    EXPECT_NEAR(hi, 100, 0.5);

    canvas.reset();
    const Values v = withFats();
    PintaPGL(canvas, QRectF(0, 0, 200, 200), v, false, nullptr);
    const auto segments = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    ASSERT_EQ(segments.size(), 6u);
    std::tie(lo, hi) = radii(segments[0].polygons[0], c);
    EXPECT_NEAR(lo, 50, 0.5);
    EXPECT_NEAR(hi, 100, 0.5);
    std::tie(lo, hi) = radii(segments[4].polygons[0], c);
    EXPECT_NEAR(lo, 50, 0.5);
    EXPECT_NEAR(hi, 60, 0.5);
}

TEST(EnergyRingTest, ProteinOriginsAndSugarSplitTheirBands)
{
    RecordingCanvas canvas(QSize(200, 200));
    tFocos focos;
    Values v = macros(20, 50, 30);
    v.origins = true;
    v.A85 = 30; // animal, vegetable, other: 12%, 8%, 0% of the energy
    v.A86 = 20;
    v.A87 = 0;
    v.names[85] = QStringLiteral("Proteína animal");
    v.S = 25;         // grams of sugar
    v.carbGrams = 250; // of 250 g of carbohydrate: 5% of the energy
    PintaPGL(canvas, QRectF(0, 0, 200, 200), v, false, &focos);
    const auto segments = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    // Three outer segments, three origins and the sugar.
    ASSERT_EQ(segments.size(), 7u);
    const QPointF c(100, 100);
    EXPECT_EQ(segments[3].colour, QColor(255, 0, 0, 64));
    EXPECT_NEAR(angleOf(c, segments[3].polygons[0].front()), -0.2 + 0.005, 0.01);
    EXPECT_NEAR(angleOf(c, segments[4].polygons[0].front()), -0.2 + 0.12 + 0.005, 0.01);
    EXPECT_EQ(segments[4].colour, QColor(0, 128, 0, 64));
    // The sugar starts where the carbohydrate band starts.
    EXPECT_EQ(segments[6].colour, QColor(255, 128, 0, 64));
    EXPECT_NEAR(angleOf(c, segments[6].polygons[0].front()), 0.0 + 0.005, 0.01);
    // Labels: the outer three, the two origins that are not 0%, the sugar.
    EXPECT_EQ(canvas.texts(), (QStringList{"20%", "50%", "30%", "12%", "8%", "5%"}));
    EXPECT_EQ(focos.Zonas[3].Tx, QStringLiteral("12%\r\nProteína animal"));

    // Without carbohydrate grams no sugar share is drawn (nothing to divide by).
    canvas.reset();
    v.carbGrams = 0;
    PintaPGL(canvas, QRectF(0, 0, 200, 200), v, false, nullptr);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 6);
    // The grid's small rings draw no details.
    canvas.reset();
    PintaPGL(canvas, QRectF(0, 0, 200, 200), v, true, nullptr);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 3);
}

TEST(EnergyRingTest, AddMenuEnablesWhatIsMissing)
{
    tArrayCCa cca;
    for (int id : {2, 3, 4, 269}) {
        tCcaRegQ11 r;
        r.Nut.Id = id;
        r.Hora = -1;
        cca.push_back(r);
    }
    const auto entries = AddMenuEntries(cca, false);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[0].enabled); // macronutrients all there
    EXPECT_TRUE(entries[1].enabled);  // fats missing
    EXPECT_FALSE(entries[2].enabled); // protein origins: the bank has none
    EXPECT_FALSE(entries[3].enabled); // sugar there
    EXPECT_TRUE(entries[4].enabled);
    EXPECT_EQ(entries[4].nutrients.size(), 10u);
    EXPECT_TRUE(AddMenuEntries(cca, true)[2].enabled);
}
