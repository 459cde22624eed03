// The nine physique figures: their point counts, head points and extents,
// and how they are placed and thickened on the canvas.

#include "patients/PhysiqueSilhouettes.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

namespace {

TEST(PhysiqueSilhouettes, CountsHeadsAndExtents)
{
    const struct
    {
        int outline, inner;
        QPoint head;
    } classes[9] = {{64, 58, {277, 7}},  {70, 49, {362, 26}}, {67, 63, {504, 25}},
                    {68, 58, {257, 28}}, {80, 49, {319, 21}}, {71, 63, {416, 16}},
                    {62, 58, {190, 19}}, {56, 46, {292, 22}}, {61, 63, {410, 34}}};
    for (int k = 1; k <= 9; ++k) {
        const auto parts = SiluetaComplexion(k);
        EXPECT_EQ(parts[0].size(), 21) << k;
        EXPECT_EQ(parts[1].size(), classes[k - 1].outline) << k;
        EXPECT_EQ(parts[2].size(), classes[k - 1].inner) << k;
        EXPECT_EQ(parts[0].first(), classes[k - 1].head) << k;
        // The inner shape lies within the outline's extent.
        EXPECT_TRUE(parts[1].boundingRect().contains(parts[2].boundingRect())) << k;
    }
    const QRect broad = SiluetaComplexion(3)[1].boundingRect();
    EXPECT_EQ(broad, QRect(QPoint(10, 367), QPoint(1175, 2774)));
    const QRect slim = SiluetaComplexion(7)[1].boundingRect();
    EXPECT_EQ(slim, QRect(QPoint(17, 375), QPoint(579, 2726)));
    // From slim to broad with fat and with muscle.
    EXPECT_LT(SiluetaComplexion(7)[1].boundingRect().width(), SiluetaComplexion(8)[1].boundingRect().width());
    EXPECT_LT(SiluetaComplexion(4)[1].boundingRect().width(), SiluetaComplexion(1)[1].boundingRect().width());
}

TEST(PhysiqueSilhouettes, DrawnFromTheHeadsFirstPoint)
{
    RecordingCanvas canvas(QSize(200, 200));
    PintaHombrecilloEstadoFisiologico(canvas, 1, 50, 20, 1, 0x808080, 0xFFFFFF);
    const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    // Head, outline and inner shape, each filled one pixel left, in place
    // and one pixel right.
    ASSERT_EQ(fills.size(), 9u);
    for (const CanvasRecord& f : fills) {
        EXPECT_TRUE(f.antialiased);
        EXPECT_EQ(f.rule, Qt::WindingFill);
    }
    EXPECT_EQ(fills[1].points().first(), QPointF(50, 20));
    EXPECT_EQ(fills[0].points().first(), QPointF(49, 20));
    EXPECT_EQ(fills[2].points().first(), QPointF(51, 20));
    EXPECT_EQ(fills[3].colour, QColor(Qt::white));
    EXPECT_EQ(fills[6].colour, QColor(128, 128, 128));
    // About 75 pixels high at scale 1.
    QRectF all;
    for (const CanvasRecord& r : fills)
        all = all.united(r.rect);
    EXPECT_NEAR(all.height(), 75, 3);
    for (int modelo : {0, 10}) {
        RecordingCanvas none(QSize(200, 200));
        Bio().PintaHombrecilloEstadoFisiologico(none, modelo, 50, 20, 1, 0x808080, 0xFFFFFF);
        EXPECT_TRUE(none.records().empty()) << modelo;
    }
}

// The painted pixels: well inside the inner shape the head's colour c1,
// well inside the outline but outside the inner shape the outline's c2,
// nothing outside the figure. Pixels within two pixels of an edge are
// antialiased or thickened and are not judged.
TEST(PhysiqueSilhouettes, OutlineAndInnerShapeColours)
{
    const TColor c1 = 0x0000FF, c2 = 0x00FF00; // red head and inner shape, green outline
    for (int modelo : {1, 3, 5, 7, 9}) {
        const double escala = 4, scale = escala * 0.027;
        const int x0 = 150, y0 = 10;
        QImage image(QSize(320, 320), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            ImageCanvas canvas(image);
            Bio().PintaHombrecilloEstadoFisiologico(canvas, modelo, x0, y0, escala, c1, c2);
        }
        const auto parts = SiluetaComplexion(modelo);
        const QPoint origin = parts[0].first();
        QPolygonF mapped[3];
        for (int i = 0; i < 3; ++i)
            for (const QPoint& p : parts[i])
                mapped[i] << QPointF(x0 + scale * (p.x() - origin.x()), y0 + scale * (p.y() - origin.y()));
        // -1 outside, 0 outline only, 1 inner shape or head, when all of the
        // pixel's neighbourhood agrees; -2 otherwise.
        const auto region = [&](int px, int py) {
            int seen = -2;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) {
                    const QPointF q(px + 0.5 + dx, py + 0.5 + dy);
                    const int r = (mapped[0].containsPoint(q, Qt::WindingFill) ||
                                   mapped[2].containsPoint(q, Qt::WindingFill))
                                      ? 1
                                      : mapped[1].containsPoint(q, Qt::WindingFill) ? 0 : -1;
                    if (seen != -2 && seen != r)
                        return -2;
                    seen = r;
                }
            return seen;
        };
        int judged[3] = {0, 0, 0};
        for (int py = 0; py < image.height(); py += 3)
            for (int px = 0; px < image.width(); px += 3) {
                const int r = region(px, py);
                if (r == -2)
                    continue;
                const QColor expected = r == 1 ? QColor(Qt::red) : r == 0 ? QColor(Qt::green) : QColor(Qt::white);
                ASSERT_EQ(image.pixelColor(px, py), expected) << modelo << " at " << px << "," << py;
                ++judged[r + 1];
            }
        EXPECT_GT(judged[1], 0) << modelo; // the outline shows around the inner shape
        EXPECT_GT(judged[2], 100) << modelo;
    }
}

// The nine figures side by side, as a picture to look at.
TEST(PhysiqueSilhouettes, NineFiguresScreenshot)
{
    QImage image(QSize(9 * 110, 240), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        ImageCanvas canvas(image);
        for (int modelo = 1; modelo <= 9; ++modelo)
            Bio().PintaHombrecilloEstadoFisiologico(canvas, modelo, 110 * (modelo - 1) + 50, 10, 3, 0x5A3A1E,
                                                    0xC8A886);
    }
    EXPECT_TRUE(image.save(ScreenshotPath(QStringLiteral("PhysiqueSilhouettes-nine"))));
}

} // namespace
