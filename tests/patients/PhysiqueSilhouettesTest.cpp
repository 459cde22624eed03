// The nine physique figures: their point counts, head points and extents,
// and how they are placed and thickened on the canvas.

#include "patients/PhysiqueSilhouettes.h"
#include "platform/canvas/RecordingCanvas.h"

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
        PintaHombrecilloEstadoFisiologico(none, modelo, 50, 20, 1, 0x808080, 0xFFFFFF);
        EXPECT_TRUE(none.records().empty()) << modelo;
    }
}

} // namespace
