// The card, the pentagon marker and the pie sector shared by the
// body-composition charts. Text is measured with the recording canvas's
// fixed font: a character is half the font's pixel size wide and the pixel
// size high (10 pt: 13.33 px high, 6.67 px wide; 11 pt: 14.67 px high).

#include "FakeChartContext.h"
#include "charts/ChartPrimitives.h"
#include "core/ColourValues.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Placed
{
    const char* text;
    double x, y;
};

void ExpectLines(const std::vector<TarjetaLinea>& lines, std::initializer_list<Placed> expected)
{
    ASSERT_EQ(lines.size(), expected.size());
    int i = 0;
    for (const Placed& p : expected) {
        EXPECT_EQ(lines[i].text, QString::fromUtf8(p.text)) << i;
        EXPECT_EQ(lines[i].pos, QPointF(p.x, p.y)) << i << " " << p.text;
        ++i;
    }
}

TEST(BodyChartPrimitivesTest, CardLinesSkipEmptyItemsAndOverflowNearTheCorner)
{
    FakeChartContext c;
    RecordingCanvas canvas(QSize(469, 286));
    // Normal layout: line 1 advances by its full height (14.67), the others
    // by their height less 1; the empty third item takes no room; lines
    // that would reach the bottom become "..." at the bottom-right corner.
    ExpectLines(TarjetaLayout(c, canvas, 0, 0, 200, 60, 5, 0x8000,
                              QStringLiteral("Título|uno||dos|tres|cuatro|cinco"), false),
                {{"Título", 8, 5},
                 {"uno", 8, 20},
                 {"dos", 8, 32},
                 {"tres", 8, 44},
                 {"...", 175, 44},
                 {"...", 175, 44}});
    // Three columns: the title centred, items 2-4 on the first quarter and
    // 5-7 beside them from the height of item 2; never "...".
    ExpectLines(TarjetaLayout(c, canvas, 0, 0, 200, 40, 5, 0x8000, QStringLiteral("%AE%T|a|b|c|d|e|f"), false),
                {{"T", 96, 5},
                 {"a", 47, 20},
                 {"b", 47, 32},
                 {"c", 47, 44},
                 {"d", 147, 20},
                 {"e", 147, 32},
                 {"f", 147, 44}});
    // Grande: every line in the title's size and colour.
    const auto big = TarjetaLayout(c, canvas, 0, 0, 200, 100, 5, 255, QStringLiteral("A|B"), true);
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[1].pointSize, 11);
    EXPECT_EQ(big[1].colour, big[0].colour);
    const auto small = TarjetaLayout(c, canvas, 0, 0, 200, 100, 5, 255, QStringLiteral("A|B"), false);
    EXPECT_EQ(small[1].pointSize, 10);
    EXPECT_EQ(small[1].colour, ColorToQColor(MixColor(RgbColour(128, 128, 128), 40, 255)));
}

TEST(BodyChartPrimitivesTest, ACardLineWiderThanItsCardIsWrittenSmallerToEndInsideIt)
{
    FakeChartContext c;
    RecordingCanvas canvas(QSize(469, 286));
    const auto lines = TarjetaLayout(c, canvas, 0, 0, 100, 100, 5, 0x8000, QStringLiteral("Muy Musculado|Delgado"), true);
    ASSERT_EQ(lines.size(), 2u);
    const auto widthAt = [&](const TarjetaLinea& line) {
        QFont font = canvas.font();
        font.setPointSize(line.pointSize);
        canvas.setFont(font);
        return canvas.textWidth(line.text);
    };
    EXPECT_LT(lines[0].pointSize, 11);
    EXPECT_LE(lines[0].pos.x() + widthAt(lines[0]), 100 - 5);
    EXPECT_EQ(lines[1].pointSize, 11) << "a line that fits keeps its size";
}

TEST(BodyChartPrimitivesTest, CardCornersFillEdgeAndHint)
{
    for (bool vivid : {false, true}) {
        FakeChartContext c;
        c.vivos = vivid;
        RecordingCanvas canvas(QSize(469, 286));
        PintarTarjeta(c, canvas, 10, 10, 110, 70, 10, 255, QStringLiteral("Hola"), QStringLiteral("pista"), false,
                      false);
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].colour, ColorToQColor(MixColor(255, vivid ? 60 : 80, 0xFFFFFF)));
        // Radio 10 gives corners of radius 20: the top-left arc's points lie
        // on the circle round (30, 30).
        for (const QPointF& p : fills[0].points()) {
            if (p.x() < 30 && p.y() < 30) {
                EXPECT_NEAR(std::hypot(p.x() - 30, p.y() - 30), 20, 1e-6);
            }
        }
        const auto edge = canvas.recordsOf(CanvasRecord::Kind::StrokePolyline);
        ASSERT_EQ(edge.size(), 1u);
        EXPECT_EQ(edge[0].colour, QColor(Qt::white));
        ASSERT_EQ(c.zones.size(), 1u);
        EXPECT_EQ(c.zones[0].hint, QStringLiteral("pista"));
    }
    // A square bottom ends on the two bottom corners.
    const QPolygonF square = TarjetaOutline(0, 0, 100, 50, 5, true);
    EXPECT_EQ(square[square.size() - 2], QPointF(100, 50));
    EXPECT_EQ(square.last(), QPointF(0, 50));
}

TEST(BodyChartPrimitivesTest, PentagonMarkerHasTenCutCorners)
{
    const QPolygonF p = MarcaPentagonoPoints(50, 50, 10);
    ASSERT_EQ(p.size(), 12);
    // The first corner points to twelve o'clock, its two points symmetric.
    EXPECT_NEAR(p[0].x() + p[1].x(), 100, 1e-9);
    EXPECT_NEAR(p[0].y(), p[1].y(), 1e-9);
    EXPECT_LT(p[0].y(), 41);
    // The last step lands on a whole turn and repeats the first pair.
    EXPECT_NEAR(p[10].x(), p[0].x(), 1e-9);
    EXPECT_NEAR(p[11].y(), p[1].y(), 1e-9);
    for (const QPointF& q : p)
        EXPECT_NEAR(std::hypot(q.x() - 50, q.y() - 50), 10, 1e-9);

    RecordingCanvas canvas(QSize(100, 100));
    PintarMarcaPentagono(canvas, 0xFF00FF00, 50, 50, 10, 0);
    EXPECT_EQ(canvas.recordsOf(CanvasRecord::Kind::FillPolygon).size(), 1u);
    EXPECT_TRUE(canvas.recordsOf(CanvasRecord::Kind::StrokePolyline).empty());
}

TEST(BodyChartPrimitivesTest, PieSectorStepsCentreAndEnd)
{
    const QPointF centre(100, 100);
    // A small radius still walks 32 steps per turn: a full disc has 32 arc
    // points and the closing point at 1, and no centre vertex.
    const QPolygonF disc = Pie32Polygon(centre, 10, 0, 1);
    EXPECT_EQ(disc.size(), 33);
    // A sector from 0.25: the centre first, the last vertex at 0.5 (six
    // o'clock) exactly; a radius of 64 walks 64 steps per turn.
    const QPolygonF sector = Pie32Polygon(centre, 64, 0.25, 0.5);
    EXPECT_EQ(sector.first(), centre);
    EXPECT_EQ(sector.size(), 1 + 16 + 1);
    EXPECT_NEAR(sector.last().x(), 100, 1e-9);
    EXPECT_NEAR(sector.last().y(), 164, 1e-9);
    // Starting at 0 the chord closes the arc: no centre.
    const QPolygonF chord = Pie32Polygon(centre, 50, 0, 0.3);
    EXPECT_NE(chord.first(), centre);
    EXPECT_NEAR(chord.first().y(), 50, 1e-9);
    // Nothing of the arc when the start is not below the end.
    EXPECT_EQ(Pie32Polygon(centre, 50, 0.4, 0.4).size(), 1);

    for (bool vivid : {false, true}) {
        FakeChartContext c;
        c.vivos = vivid;
        RecordingCanvas canvas(QSize(300, 200));
        MyPie32(c, canvas, centre, 50, 0.25, 0.5, 255, true);
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0].colour, QColor(0, 0, 0, 16)); // the shadow
        // The shadow is flattened towards the bottom edge.
        EXPECT_GT(fills[0].rect.top(), fills[1].rect.top());
        EXPECT_EQ(fills[1].colour, QColor(255, 0, 0, vivid ? 132 : 32));
        const auto edges = canvas.recordsOf(CanvasRecord::Kind::StrokePolyline);
        ASSERT_EQ(edges.size(), 2u);
        EXPECT_EQ(edges[1].colour, QColor(255, 0, 0, 128));
    }
}

} // namespace
