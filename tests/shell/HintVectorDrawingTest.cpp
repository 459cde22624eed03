// The drawings that painted buttons carry in their hint text.
#include "platform/canvas/RecordingCanvas.h"
#include "shell/HintVectorDrawing.h"

#include <gtest/gtest.h>

namespace {

std::vector<CanvasRecord> drawHint(const QString& hint, const TRect& rect = TRect{0, 0, 15, 10},
                                   const HintDrawingContext& context = HintDrawingContext(), int dxy = 0)
{
    RecordingCanvas canvas(QSize(100, 60));
    ProcesaVectores(canvas, hint, rect, dxy, context);
    return canvas.records();
}

} // namespace

TEST(HintVectorDrawing, ColourFieldsTable)
{
    struct Case
    {
        const char* field;
        TColor32 colour;
    };
    const Case cases[] = {
        {"", 0xFF3F3F3F},          {"(50)", 0x80000000},     {"orange", 0xFFFF8000}, {"clnaranja(100)", 0xFFFF8000},
        {"$20a020", 0xFF20A020},   {"255", 0xFFFF0000},      {"navy(5)", 0x0D000080}, {"clnavy(5)", 0x0D000080},
        {"black(0)", 0},           {"0(0)", 0},              {"white(150)", 0xFFFFFFFF}, {"gray(12,5)", 0x20808080},
        {"noexiste", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintDrawingColour(QString::fromUtf8(c.field), false), c.colour) << c.field;
    EXPECT_EQ(HintDrawingColour(QStringLiteral("Navy(5)"), false), HintDrawingColour(QStringLiteral("navy(5)"), false));
    // Disabled: the grey of the same lightness, the opacity kept.
    EXPECT_EQ(HintDrawingColour(QStringLiteral("orange(35)"), true), 0x59808080u);
    EXPECT_EQ(HintDrawingColour(QStringLiteral("red"), true), 0xFF808080u);
}

TEST(HintVectorDrawing, NothingWithoutADrawing)
{
    EXPECT_TRUE(drawHint(QStringLiteral("Guardar")).empty());
    EXPECT_TRUE(drawHint(QStringLiteral("Guardar|")).empty());
    EXPECT_TRUE(drawHint(QStringLiteral("Guardar|/p,red,red,0,0,10,10\n// nada")).empty());
}

TEST(HintVectorDrawing, RectanglesFillWithoutOutlineOrCutTheirCorners)
{
    const auto plain = drawHint(QStringLiteral("Caja|r,0,0,15,10,orange(35),orange(10),black(0)"));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].kind, CanvasRecord::Kind::FillRect);
    EXPECT_EQ(plain[0].colour, QColor(255, 128, 0, 89));
    EXPECT_EQ(plain[0].rect.size(), QSizeF(15, 10));

    const auto cut = drawHint(QStringLiteral("Caja|r,0,0,15,10,orange(35),orange(10),black(0),0.001"));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].kind, CanvasRecord::Kind::FillPolygon);
    EXPECT_EQ(cut[0].points().size(), 8);
    EXPECT_EQ(cut[0].rule, Qt::WindingFill);
}

TEST(HintVectorDrawing, FitsAndCentresKeepingProportions)
{
    // A 10 x 10 design in a 40 x 20 rectangle at (10, 5): scale 2, centred.
    const auto records = drawHint(QStringLiteral("X|p,red,blue,0,0,10,0,10,10\n/r,-100,-100,100,100\ncl,red"),
                                  TRect{10, 5, 50, 25});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].points(), QPolygonF({{19, 4}, {39, 4}, {39, 24}}));
    EXPECT_EQ(records[0].colour, QColor(Qt::red));
    EXPECT_EQ(records[1].kind, CanvasRecord::Kind::StrokePolyline);
    EXPECT_EQ(records[1].colour, QColor(Qt::blue));

    // An empty rectangle: the whole canvas less 21 x 15, offset by (10, 7); dxy shifts both ways.
    const auto whole = drawHint(QStringLiteral("X|p,red,,0,0,10,0,10,10"), TRect{}, HintDrawingContext(), 3);
    EXPECT_EQ(whole[0].points().first(), QPointF((79 - 45) / 2.0 + 10 + 3 - 1, 7 + 3 - 1));

    // All points on one x: scale 0, everything collapses onto one point.
    const auto flat = drawHint(QStringLiteral("X|p,red,,5,0,5,10,5,20"));
    for (const QPointF& p : flat.front().points())
        EXPECT_EQ(p, flat.front().points().first());
}

TEST(HintVectorDrawing, DisabledDrawingsComeOutGrey)
{
    HintDrawingContext off;
    off.Disabled = true;
    const auto records = drawHint(QStringLiteral("X|c,0,0,10,10,red(50),navy"), TRect{0, 0, 20, 20}, off);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].colour, QColor(128, 128, 128, 128));
    EXPECT_EQ(records[0].points().size(), 12);
    EXPECT_EQ(records[1].colour.saturation(), 0);
}

TEST(HintVectorDrawing, ShapesOfThePadlockAndTheCog)
{
    const auto lock = drawHint(QStringLiteral("X|e1,0,0,10,10,red,,blue\ne2,0,0,10,20,red,,"), TRect{0, 0, 40, 40});
    ASSERT_EQ(lock.size(), 4u); // an empty edge field is dark grey, not "none"
    EXPECT_EQ(lock[0].points().size(), 1 + 6 + 6 + 2 + 6 + 6 + 1);
    EXPECT_EQ(lock[2].points().size(), 1 + 17 + 1);

    HintDrawingContext context;
    const auto still = drawHint(QStringLiteral("X|e3,0,0,10,10,1,black"), TRect{0, 0, 40, 40}, context);
    ASSERT_EQ(still.size(), 3u); // fill of both outlines, then each edge
    ASSERT_EQ(still[0].polygons.size(), 2);
    EXPECT_EQ(still[0].polygons[0].size(), 7 * 8); // seven teeth
    EXPECT_EQ(still[0].polygons[1].size(), 13);    // the hole
    EXPECT_EQ(still[0].colour, QColor(25, 25, 25));

    context.RotacionBtnIco5 = 5.0 / 3.0;
    const auto turned = drawHint(QStringLiteral("X|e3,0,0,10,10,0,black"), TRect{0, 0, 40, 40}, context);
    ASSERT_EQ(turned.size(), 2u); // no fill
    // One tick turns the first point by (5/3)/70 of a turn: one sixth of a 10-unit tooth.
    const QPointF centre = still[0].polygons[1].boundingRect().center();
    auto angleOf = [&](const QPointF& p) { return std::atan2(p.y() - centre.y(), p.x() - centre.x()); };
    const double step = angleOf(turned[0].polygons[0].first()) - angleOf(still[0].polygons[0].first());
    EXPECT_NEAR(step, 2 * M_PI * (5.0 / 3.0) / 70.0, 1e-9);
}
