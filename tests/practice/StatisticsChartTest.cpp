// The statistics chart on the recording canvas: the axis maximum, bar widths,
// x labels that would overlap, whole-number values, the pie's skipped and
// unlabelled slices, its legend wrap, and the hover zones it leaves.

#include "platform/canvas/RecordingCanvas.h"
#include "practice/StatisticsChart.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using namespace stats;

ChartStyle Style()
{
    ChartStyle s;
    s.background = Qt::white;
    s.title = Qt::darkBlue;
    s.line = Qt::darkGray;
    s.text = Qt::black;
    s.highlight = Qt::red;
    s.font = QFont(QStringLiteral("Sans"), 9);
    return s;
}

ChartData Data(const QStringList& fields, const std::vector<double>& values)
{
    return {QStringLiteral("Visitas"), fields, values};
}

// Records filled in a colour (alpha ignored).
std::vector<CanvasRecord> FilledIn(const RecordingCanvas& c, CanvasRecord::Kind kind, const QColor& colour)
{
    std::vector<CanvasRecord> out;
    for (const CanvasRecord& r : c.recordsOf(kind))
        if (r.colour.rgb() == colour.rgb())
            out.push_back(r);
    return out;
}

TEST(StatisticsChart, AxisMaximumAndPolarConvention)
{
    const std::pair<double, double> cases[] = {{437, 500}, {95, 100}, {9, 10}, {0, 1}, {1000, 2000}, {99.6, 200}, {-5, 1}};
    for (const auto& [largest, maximum] : cases)
        EXPECT_EQ(AxisMaximum(largest), maximum) << largest;

    const QPointF c(100, 100);
    const QPointF top = PuntoPolar(c, 10, 0), right = PuntoPolar(c, 10, 0.25), bottom = PuntoPolar(c, 10, 0.5);
    EXPECT_NEAR(top.x(), 100, 1e-9);
    EXPECT_NEAR(top.y(), 90, 1e-9);
    EXPECT_NEAR(right.x(), 110, 1e-9);
    EXPECT_NEAR(right.y(), 100, 1e-9);
    EXPECT_NEAR(bottom.y(), 110, 1e-9);
}

TEST(StatisticsChart, BarsScaleToTheAxisAndKeepWholeValues)
{
    RecordingCanvas canvas(QSize(800, 400));
    tFocos zones;
    PintarEstadistica(canvas, Data({QStringLiteral("2024"), QStringLiteral("2025")}, {437.99, 120}), ChartKind::Barras, 1,
                      Style(), &zones);
    // The grid's top label is the axis maximum; the hints hold the whole part of the money.
    EXPECT_TRUE(canvas.findText(QStringLiteral("500")));
    EXPECT_FALSE(canvas.findText(QStringLiteral("550")));
    ASSERT_EQ(zones.Count(), 2);
    EXPECT_EQ(zones.Zonas[0].Tx, u"2024 437");
    EXPECT_EQ(zones.Zonas[1].Tx, u"2025 120");
    // Bar heights in proportion to the values, the widest bar 50 px.
    const auto first = FilledIn(canvas, CanvasRecord::Kind::FillRect, BarColour(0));
    const auto second = FilledIn(canvas, CanvasRecord::Kind::FillRect, BarColour(1));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].rect.width(), 50);
    EXPECT_NEAR(first[0].rect.height() / second[0].rect.height(), 437.0 / 120.0, 0.05);
    EXPECT_EQ(first[0].rect.bottom(), second[0].rect.bottom());

    // Scale 3 (the clipboard copy): the widest bar is 150 px.
    RecordingCanvas big(QSize(2000, 1500));
    PintarEstadistica(big, Data({QStringLiteral("2024")}, {3}), ChartKind::Barras, 3, Style());
    ASSERT_EQ(FilledIn(big, CanvasRecord::Kind::FillRect, BarColour(0)).size(), 1u);
    EXPECT_EQ(FilledIn(big, CanvasRecord::Kind::FillRect, BarColour(0))[0].rect.width(), 150);
}

TEST(StatisticsChart, ZerosGiveAxisOneAndNarrowBarsDropOverlappingLabels)
{
    QStringList fields;
    std::vector<double> values;
    for (int i = 0; i < 60; ++i) {
        fields << QStringLiteral("Field number %1").arg(i);
        values.push_back(0);
    }
    RecordingCanvas canvas(QSize(400, 300));
    tFocos zones;
    PintarEstadistica(canvas, Data(fields, values), ChartKind::Barras, 1, Style(), &zones);
    EXPECT_TRUE(canvas.findText(QStringLiteral("1")));
    // Bars of height 0 and width clamped to 1.
    for (int i = 0; i < 3; ++i) {
        const auto bars = FilledIn(canvas, CanvasRecord::Kind::FillRect, BarColour(i));
        ASSERT_FALSE(bars.empty()) << i;
        EXPECT_EQ(bars[0].rect.height(), 0);
        EXPECT_EQ(bars[0].rect.width(), 1);
    }
    // The first label is drawn, the labels drawn do not overlap, and most are left out.
    QList<QRectF> drawn;
    for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::Text))
        if (r.text.startsWith(u"Field"))
            drawn << r.rect;
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(canvas.findText(QStringLiteral("Field number 0")));
    EXPECT_LT(drawn.size(), 10);
    for (int i = 1; i < drawn.size(); ++i)
        EXPECT_GT(drawn[i].left(), drawn[i - 1].right());
}

TEST(StatisticsChart, LinesJoinThePointsWithAZoneEach)
{
    RecordingCanvas canvas(QSize(600, 300));
    tFocos zones;
    PintarEstadistica(canvas, Data({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {1, 5, 3}),
                      ChartKind::Lineas, 1, Style(), &zones);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::Line), 2);
    EXPECT_EQ(zones.Count(), 3);
    EXPECT_EQ(zones.Zonas[1].Tx, u"b 5");
}

TEST(StatisticsChart, PieSkipsTinySlicesAndLabelsOnlyLargeOnes)
{
    RecordingCanvas canvas(QSize(800, 600));
    tFocos zones;
    const QPointF centreGuess(400, 350);
    // 1000 in all: 4 is under 0,005 of the turn, 50 is exactly 5 %.
    PintarEstadistica(canvas, Data({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {946, 4, 50}),
                      ChartKind::Pastel, 1, Style(), &zones, centreGuess);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 2);
    EXPECT_TRUE(canvas.findText(QStringLiteral("95%")));
    EXPECT_FALSE(canvas.findText(QStringLiteral("5%")));
    EXPECT_TRUE(canvas.findText(QStringLiteral("C 50 5%")));
    // Zones: the empty first one, one per legend entry; slices carry their polygon.
    ASSERT_EQ(zones.Count(), 4);
    EXPECT_EQ(zones.Zonas[0].Id, -1);
    EXPECT_TRUE(zones.Zonas[1].PolHint.has_value());
    EXPECT_FALSE(zones.Zonas[2].PolHint.has_value());
    EXPECT_TRUE(zones.Zonas[3].PolHint.has_value());
    // The mouse at 6 o'clock lies in the big slice's ring: its edge is drawn again in the highlight colour.
    const QRectF ring = zones.Zonas[1].PolHint->boundingRect();
    RecordingCanvas hover(QSize(800, 600));
    PintarEstadistica(hover, Data({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {946, 4, 50}),
                      ChartKind::Pastel, 1, Style(), &zones, QPointF(ring.center().x(), ring.bottom() - 3));
    EXPECT_EQ(FilledIn(hover, CanvasRecord::Kind::StrokePolyline, Qt::red).size(), 1u);

    RecordingCanvas empty(QSize(800, 600));
    PintarEstadistica(empty, Data({QStringLiteral("A"), QStringLiteral("B")}, {0, 0}), ChartKind::Pastel, 1, Style());
    EXPECT_EQ(empty.count(CanvasRecord::Kind::FillPolygon), 0);
}

TEST(StatisticsChart, PieLegendWrapsAndThePieShrinks)
{
    const auto ringHeight = [](int categories) {
        QStringList fields;
        std::vector<double> values;
        for (int i = 0; i < categories; ++i) {
            fields << QStringLiteral("Category %1").arg(i);
            values.push_back(10);
        }
        RecordingCanvas canvas(QSize(500, 600));
        tFocos zones;
        PintarEstadistica(canvas, Data(fields, values), ChartKind::Pastel, 1, Style(), &zones);
        QRectF all;
        for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::FillPolygon))
            all = all.united(r.rect);
        const int lastLegendTop = zones.Zonas.back().r.top();
        return std::make_pair(all.height(), lastLegendTop);
    };
    const auto few = ringHeight(2), many = ringHeight(30);
    EXPECT_GT(many.second, few.second); // the legend took several lines
    EXPECT_LT(many.first, few.first);   // and the ring is smaller
}

} // namespace
