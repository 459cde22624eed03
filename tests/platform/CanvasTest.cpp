// The canvas layer: pixels drawn on the image canvas and the calls kept by
// the recording canvas, with the fixed-width fake font.
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <gtest/gtest.h>

namespace {

QColor pixel(const ImageCanvas& canvas, int x, int y)
{
    return canvas.image().pixelColor(x, y);
}

// Two nested squares as one compound shape: the even-odd rule cuts the inner
// one out, the non-zero rule (same direction) fills it.
QList<QPolygonF> nestedSquares()
{
    return {QPolygonF(QRectF(10, 10, 80, 80)), QPolygonF(QRectF(30, 30, 40, 40))};
}

// A five-pointed star drawn in one stroke: its centre is covered twice.
QPolygonF pentagram(const QPointF& centre, qreal radius)
{
    QPolygonF star;
    for (int i = 0; i < 5; ++i) {
        const qreal angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return star;
}

} // namespace

TEST(ImageCanvas, StartsTransparentAndIsPremultipliedArgb)
{
    ImageCanvas canvas(QSize(20, 10));
    EXPECT_EQ(canvas.image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(canvas.size(), QSize(20, 10));
    EXPECT_EQ(pixel(canvas, 5, 5).alpha(), 0);
}

TEST(ImageCanvas, FillRulesDecideWhetherInnerShapesAreHoles)
{
    struct Case
    {
        Qt::FillRule rule;
        int innerAlpha;
        int starCentreAlpha;
    };
    for (const Case& c : {Case{Qt::OddEvenFill, 0, 0}, Case{Qt::WindingFill, 255, 255}}) {
        ImageCanvas canvas(QSize(200, 100));
        canvas.fillPolygons(nestedSquares(), QColor(Qt::red), c.rule);
        canvas.fillPolygon(pentagram(QPointF(150, 50), 45), QColor(Qt::blue), c.rule);
        SCOPED_TRACE(int(c.rule));
        EXPECT_EQ(pixel(canvas, 20, 20), QColor(Qt::red)); // between the squares
        EXPECT_EQ(pixel(canvas, 50, 50).alpha(), c.innerAlpha);
        EXPECT_EQ(pixel(canvas, 150, 52).alpha(), c.starCentreAlpha);
        EXPECT_EQ(pixel(canvas, 150, 10), QColor(Qt::blue)); // inside a point of the star
    }
}

TEST(ImageCanvas, TranslucentFillsBlendAndAntialiasingSoftensEdges)
{
    ImageCanvas canvas(QSize(40, 40));
    canvas.clear(Qt::white);
    canvas.fillRect(QRectF(0, 0, 40, 40), QColor(0, 0, 0, 128));
    const QColor blended = pixel(canvas, 5, 5);
    EXPECT_NEAR(blended.red(), 127, 1);
    EXPECT_EQ(blended.alpha(), 255);

    canvas.clear(Qt::transparent);
    canvas.fillPolygon(QPolygonF({QPointF(0, 0), QPointF(40, 0), QPointF(0, 40)}), QColor(Qt::black), Qt::WindingFill);
    // The diagonal edge crosses pixel (19, 20) halfway: partly covered.
    const int edge = pixel(canvas, 19, 20).alpha();
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);

    canvas.clear(Qt::transparent);
    canvas.setAntialiasing(false);
    canvas.fillPolygon(QPolygonF({QPointF(0, 0), QPointF(40, 0), QPointF(0, 40)}), QColor(Qt::black), Qt::WindingFill);
    const int hard = pixel(canvas, 19, 20).alpha();
    EXPECT_TRUE(hard == 0 || hard == 255) << hard;
}

TEST(ImageCanvas, LinesHaveTheirWidthAndAlpha)
{
    ImageCanvas canvas(QSize(40, 40));
    canvas.drawLine(QPointF(0, 20), QPointF(40, 20), QPen(QColor(0, 0, 255, 100), 6));
    EXPECT_NEAR(pixel(canvas, 10, 18).alpha(), 100, 2);
    EXPECT_NEAR(pixel(canvas, 10, 21).alpha(), 100, 2);
    EXPECT_EQ(pixel(canvas, 10, 10).alpha(), 0);
    EXPECT_EQ(pixel(canvas, 10, 18).blue(), 255);
}

TEST(ImageCanvas, GradientsRunFromFirstToLastStop)
{
    ImageCanvas canvas(QSize(100, 100));
    QLinearGradient down(0, 0, 0, 100);
    down.setColorAt(0, Qt::white);
    down.setColorAt(1, Qt::black);
    canvas.fillRect(QRectF(0, 0, 50, 100), down);
    EXPECT_GT(pixel(canvas, 10, 2).red(), 240);
    EXPECT_NEAR(pixel(canvas, 10, 50).red(), 128, 6);
    EXPECT_LT(pixel(canvas, 10, 97).red(), 15);

    QRadialGradient round(QPointF(75, 50), 25);
    round.setColorAt(0, Qt::red);
    round.setColorAt(1, Qt::blue);
    canvas.fillRect(QRectF(50, 0, 50, 100), round);
    EXPECT_GT(pixel(canvas, 75, 50).red(), 240);
    EXPECT_GT(pixel(canvas, 99, 50).blue(), 200);
}

TEST(ImageCanvas, ClipAndTranslationNestWithSaveAndRestore)
{
    ImageCanvas canvas(QSize(60, 60));
    canvas.save();
    canvas.translate(QPointF(10, 10));
    canvas.clipRect(QRectF(0, 0, 20, 20));
    canvas.clipRect(QRectF(10, 0, 40, 40)); // narrows to x 20..30 on the surface
    canvas.fillRect(QRectF(-10, -10, 80, 80), QColor(Qt::green));
    canvas.restore();
    EXPECT_EQ(pixel(canvas, 25, 15), QColor(Qt::green));
    EXPECT_EQ(pixel(canvas, 15, 15).alpha(), 0);
    EXPECT_EQ(pixel(canvas, 35, 15).alpha(), 0);
    EXPECT_EQ(pixel(canvas, 25, 35).alpha(), 0);

    canvas.fillRect(QRectF(0, 50, 10, 10), QColor(Qt::red)); // no clip, no offset after restore
    EXPECT_EQ(pixel(canvas, 5, 55), QColor(Qt::red));
}

TEST(ImageCanvas, ImagesBlendByAlphaAndScale)
{
    QImage source(2, 2, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(255, 0, 0, 255));
    source.setPixelColor(1, 1, QColor(0, 0, 0, 0));
    ImageCanvas canvas(QSize(20, 20));
    canvas.clear(Qt::white);
    canvas.setAntialiasing(false);
    canvas.drawImage(QRectF(0, 0, 20, 20), source.scaled(20, 20)); // nearest neighbour copy
    EXPECT_EQ(pixel(canvas, 2, 2), QColor(Qt::red));
    EXPECT_EQ(pixel(canvas, 15, 15), QColor(Qt::white));

    QImage black(4, 4, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    canvas.clear(Qt::transparent);
    canvas.setOpacity(0.5);
    canvas.drawImage(QPointF(0, 0), black);
    EXPECT_NEAR(pixel(canvas, 1, 1).alpha(), 128, 1);
    EXPECT_EQ(pixel(canvas, 6, 6).alpha(), 0);
}

TEST(ImageCanvas, TextIsDrawnWhereTheMetricsSayAndTurnsWithTheAngle)
{
    ImageCanvas canvas(QSize(120, 120));
    QFont font;
    font.setPixelSize(16);
    canvas.setFont(font);
    const QString text = QStringLiteral("MMMM");
    canvas.drawText(QPointF(10, 10), text, Qt::black);
    const qreal width = canvas.textWidth(text);
    ASSERT_GT(width, 10);
    auto inkIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (canvas.image().pixelColor(x, y).alpha() > 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn(QRect(10, 10, int(width), int(canvas.textHeight()))));
    EXPECT_FALSE(inkIn(QRect(0, 40, 120, 80)));

    // Turned 90 degrees counter-clockwise from (60, 110): the text climbs
    // upwards to the right of x = 60.
    canvas.drawTextRotated(QPointF(60, 110), text, 90, Qt::black);
    EXPECT_TRUE(inkIn(QRect(61, 110 - int(width), int(canvas.textHeight()), int(width) - 1)));
    EXPECT_FALSE(inkIn(QRect(0, 40, 55, 80)));
}

TEST(ImageCanvas, PaintsOnTheCallersImage)
{
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        ImageCanvas canvas(target);
        canvas.fillRect(QRectF(0, 0, 5, 10), QColor(Qt::black));
    }
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(7, 2), QColor(Qt::white));
}

TEST(FixedFontMetrics, WidthsFollowTheCharacterCountAndFontSize)
{
    FixedFontMetrics metrics;
    QFont font;
    font.setPixelSize(12);
    EXPECT_DOUBLE_EQ(metrics.width(font, QStringLiteral("Abcd")), 24.0);
    EXPECT_DOUBLE_EQ(metrics.height(font), 12.0);
    font.setPointSize(9); // 12 pixels at 96 dots per inch
    EXPECT_DOUBLE_EQ(metrics.width(font, QStringLiteral("ñ")), 6.0);
    EXPECT_DOUBLE_EQ(FixedFontMetrics(1.0, 2.0).height(font), 24.0);
}

TEST(RecordingCanvas, KeepsShapesInSurfaceCoordinatesWithTheirState)
{
    RecordingCanvas canvas(QSize(100, 50));
    canvas.save();
    canvas.translate(QPointF(5, 7));
    canvas.clipRect(QRectF(0, 0, 10, 10));
    canvas.setOpacity(0.5);
    canvas.fillPolygon(QPolygonF({QPointF(0, 0), QPointF(4, 0), QPointF(0, 4)}), QColor(Qt::red), Qt::OddEvenFill);
    canvas.restore();
    canvas.drawLine(QPointF(1, 2), QPointF(3, 4), QPen(QColor(0, 0, 255, 90), 2));
    QLinearGradient g(0, 0, 0, 10);
    g.setColorAt(0, Qt::yellow);
    g.setColorAt(1, Qt::black);
    canvas.fillRect(QRectF(0, 0, 10, 10), g);

    ASSERT_EQ(canvas.records().size(), 3u);
    const CanvasRecord& polygon = canvas.records()[0];
    EXPECT_EQ(polygon.kind, CanvasRecord::Kind::FillPolygon);
    EXPECT_EQ(polygon.points(), QPolygonF({QPointF(5, 7), QPointF(9, 7), QPointF(5, 11)}));
    EXPECT_EQ(polygon.rule, Qt::OddEvenFill);
    EXPECT_TRUE(polygon.clipped);
    EXPECT_EQ(polygon.clip, QRectF(5, 7, 10, 10));
    EXPECT_DOUBLE_EQ(polygon.opacity, 0.5);

    const CanvasRecord& line = canvas.records()[1];
    EXPECT_EQ(line.points(), QPolygonF({QPointF(1, 2), QPointF(3, 4)}));
    EXPECT_EQ(line.colour, QColor(0, 0, 255, 90));
    EXPECT_DOUBLE_EQ(line.pen.widthF(), 2.0);
    EXPECT_FALSE(line.clipped);
    EXPECT_DOUBLE_EQ(line.opacity, 1.0);

    EXPECT_EQ(canvas.records()[2].colour, QColor(Qt::yellow));
    EXPECT_EQ(canvas.records()[2].brush.style(), Qt::LinearGradientPattern);
    EXPECT_EQ(canvas.colours(), QList<QColor>({Qt::red, QColor(0, 0, 255, 90), Qt::yellow}));
}

TEST(RecordingCanvas, ClipsToNothingWhenClipsDoNotMeet)
{
    RecordingCanvas canvas;
    canvas.clipRect(QRectF(0, 0, 10, 10));
    canvas.clipRect(QRectF(50, 50, 10, 10));
    canvas.fillRect(QRectF(0, 0, 5, 5), QColor(Qt::red));
    EXPECT_TRUE(canvas.records().front().clipped);
    EXPECT_TRUE(canvas.records().front().clip.isEmpty());
}

TEST(RecordingCanvas, PlacesTextWithTheFixedMetrics)
{
    RecordingCanvas canvas;
    QFont font;
    font.setPixelSize(10); // 5 pixels a character, 10 a line
    canvas.setFont(font);
    canvas.drawTextInRect(QRectF(0, 0, 100, 30), Qt::AlignCenter, QStringLiteral("Hola"), Qt::black);
    canvas.drawTextInRect(QRectF(0, 0, 100, 30), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("ab"), Qt::red);
    canvas.drawTextRotated(QPointF(20, 40), QStringLiteral("xyz"), 90, Qt::blue);

    EXPECT_EQ(canvas.texts(), QStringList({QStringLiteral("Hola"), QStringLiteral("ab"), QStringLiteral("xyz")}));
    EXPECT_EQ(canvas.findText(QStringLiteral("Hola"))->rect, QRectF(40, 10, 20, 10));
    EXPECT_EQ(canvas.findText(QStringLiteral("ab"))->rect, QRectF(90, 20, 10, 10));
    EXPECT_EQ(canvas.findText(QStringLiteral("ab"))->colour, QColor(Qt::red));
    const CanvasRecord* turned = canvas.findText(QStringLiteral("xyz"));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->kind, CanvasRecord::Kind::RotatedText);
    EXPECT_DOUBLE_EQ(turned->degrees, 90);
    // Turned counter-clockwise, the 15-pixel text rises from (20, 40).
    EXPECT_NEAR(turned->rect.top(), 25, 1e-9);
    EXPECT_NEAR(turned->rect.bottom(), 40, 1e-9);
    EXPECT_NEAR(turned->rect.left(), 20, 1e-9);
    EXPECT_EQ(canvas.findText(QStringLiteral("nada")), nullptr);
}

TEST(RecordingCanvas, FlattensPathsAndKeepsImages)
{
    RecordingCanvas canvas;
    canvas.fillEllipse(QRectF(0, 0, 20, 20), QColor(Qt::green));
    canvas.strokeRoundedRect(QRectF(0, 0, 30, 10), 3, QPen(Qt::black));
    QImage icon(8, 8, QImage::Format_ARGB32_Premultiplied);
    canvas.drawImage(QPointF(3, 4), icon);

    ASSERT_EQ(canvas.count(CanvasRecord::Kind::FillPath), 1);
    const CanvasRecord fill = canvas.recordsOf(CanvasRecord::Kind::FillPath).front();
    EXPECT_GT(fill.points().size(), 8);
    EXPECT_EQ(fill.rect, QRectF(0, 0, 20, 20));
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::StrokePath), 1);
    const CanvasRecord image = canvas.recordsOf(CanvasRecord::Kind::Image).front();
    EXPECT_EQ(image.rect, QRectF(3, 4, 8, 8));
    EXPECT_EQ(image.image.size(), QSize(8, 8));
    canvas.reset();
    EXPECT_TRUE(canvas.records().empty());
}

// Lines drawn from kept glyph runs give the pixels drawText gives: at
// fractional places, drawn again from the memo, in two fonts, and for text
// the memo hands back to drawText (other scripts, a tab, letters from a
// fallback font).
TEST(GlyphRunMemo, DrawsThePixelsOfDrawText)
{
    QFont small;
    small.setPointSize(10);
    QFont big = small;
    big.setBold(true);
    big.setPointSize(22);
    const QStringList lines = {QStringLiteral("112 g. de Garban-"), QStringLiteral("zos estofados"),
                               QStringLiteral("Pechuga de pavo con judías..."), QStringLiteral("AVAToffi fl Wa ¿Ñu?"),
                               QStringLiteral("κρέας"), QStringLiteral("لحم"), QStringLiteral("a\tb"),
                               QStringLiteral("鸡肉 y arroz"), QString()};
    const auto paint = [&](bool memo) {
        ImageCanvas canvas(QSize(420, 90 * 2));
        canvas.clear(QColor(250, 240, 225));
        GlyphRunMemo runs;
        if (memo)
            canvas.setGlyphRunMemo(&runs);
        for (int round = 0; round < 2; ++round)
            for (int k = 0; k < lines.size(); ++k) {
                canvas.setFont(k % 2 ? big : small);
                canvas.drawText(QPointF(3 + 0.37 * k + 200 * round, 17 * k + 0.5 * round), lines[k],
                                QColor(60, 40, 20, k % 3 ? 255 : 170));
            }
        return canvas.takeImage();
    };
    EXPECT_EQ(paint(true), paint(false));
}

// The image canvas fills a rounded rectangle with the painter's own call: its
// pixels must stay those of the outline filled as a path, for boxes with
// corners wider than half a side, at half-pixel places, under a clip, in a
// gradient, and for boxes turned inside out or without corners.
TEST(ImageCanvas, RoundedRectanglesKeepThePixelsOfTheirPath)
{
    struct Case
    {
        QRectF rect;
        qreal radius;
    };
    const Case cases[] = {{QRectF(QPointF(1, 1), QPointF(173, 77)), 3},  {QRectF(3.5, 2.5, 40.25, 18), 4},
                          {QRectF(5, 5, 3, 2), 3},                        {QRectF(60, 40, -30, -20), 3},
                          {QRectF(10, 10, 50, 30), 0},                     {QRectF(20, 20, 0, 10), 2}};
    QLinearGradient gradient(0, 0, 180, 80);
    gradient.setColorAt(0, QColor(20, 120, 220, 200));
    gradient.setColorAt(1, QColor(220, 60, 20));
    const QBrush brushes[] = {QColor(0x30, 0x80, 0xC0), QColor(0x7F, 0, 0, 0x60), QBrush(gradient)};
    const auto paint = [&](bool direct) {
        ImageCanvas canvas(QSize(200, 100 * 3));
        canvas.clear(QColor(250, 240, 225));
        for (int b = 0; b < 3; ++b)
            for (const Case& c : cases) {
                CanvasStateSaver keep(canvas);
                canvas.translate(QPointF(0.5 * (b == 1), 100 * b));
                if (b == 2)
                    canvas.clipRect(QRectF(0, 0, 120, 60));
                if (direct) {
                    canvas.fillRoundedRect(c.rect, c.radius, brushes[b]);
                } else {
                    QPainterPath path;
                    path.addRoundedRect(c.rect, c.radius, c.radius);
                    canvas.fillPath(path, brushes[b]);
                }
            }
        return canvas.takeImage();
    };
    EXPECT_EQ(paint(true), paint(false));
}
