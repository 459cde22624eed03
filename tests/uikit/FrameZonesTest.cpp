// Click zones and column layouts of painted pages.
#include "uikit/FrameZones.h"

#include <gtest/gtest.h>

TEST(FrameZones, LaterZoneWinsAndRectanglesExcludeTheirRightAndBottomEdges)
{
    tFocos f;
    f.Append(EdgesRect(0, 0, 100, 50), 10, QStringLiteral("fondo"));
    f.Append(EdgesRect(20, 10, 40, 30), 11, QStringLiteral("botón"));
    EXPECT_EQ(f.Buscar(25, 15), 1);
    EXPECT_EQ(f.Buscar(5, 5), 0);
    EXPECT_EQ(f.Buscar(40, 15), 0);  // right edge of zone 11 is outside it
    EXPECT_EQ(f.Buscar(100, 10), -1);
    EXPECT_EQ(f.Buscar(10, 50), -1);
}

TEST(FrameZones, SinRepetidosMovesTheZoneOfThatId)
{
    tFocos f;
    f.Append(EdgesRect(0, 0, 10, 10), 5, QStringLiteral("a"));
    f.Append(EdgesRect(0, 20, 10, 30), 6, QStringLiteral("b"));
    f.Append(EdgesRect(50, 50, 60, 60), 5, QStringLiteral("c"), true);
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Zonas.at(0).r, EdgesRect(50, 50, 60, 60));
    EXPECT_EQ(f.Zonas.at(0).Tx, QStringLiteral("c"));
    EXPECT_EQ(f.Buscar(5, 5), -1);
    // Without SinRepetidos the id is added again; BuscarPorId finds the last.
    f.Append(EdgesRect(0, 0, 10, 10), 5, QStringLiteral("d"));
    EXPECT_EQ(f.Count(), 3);
    EXPECT_EQ(f.BuscarPorId(5), 2);
    EXPECT_EQ(f.BuscarPorId(6), 1);
    EXPECT_EQ(f.BuscarPorId(7), -1);
    // A new id with SinRepetidos is simply added.
    f.Append(EdgesRect(0, 0, 1, 1), 8, QString(), true);
    EXPECT_EQ(f.BuscarPorId(8), 3);
}

TEST(FrameZones, PolygonHitsOutsideTheRectangle)
{
    tFocos f;
    f.Append(EdgesRect(0, 0, 10, 10), 1, QString());
    f.Zonas[0].PolHint = QPolygonF({{100, 100}, {200, 100}, {150, 200}});
    EXPECT_EQ(f.Buscar(150, 150), 0);
    EXPECT_EQ(f.Buscar(105, 190), -1);  // inside the bounding box, outside the triangle
    EXPECT_EQ(f.Buscar(5, 5), 0);       // the rectangle still holds
    f.BajoElRaton = 0;
    f.Empty();
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.BajoElRaton, -1);
}

TEST(FrameZones, ColumnOffsetsFollowTheWidths)
{
    struct Case
    {
        const char* widths;
        QList<int> offsets;
        QList<int> anchos;
    } cases[] = {
        {"100|50|80", {0, 100, 150}, {100, 50, 80}},
        {"|100|50|80|", {0, 100, 150}, {100, 50, 80}},
        {"x|20|30", {0, 0, 20}, {0, 20, 30}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        tColumnas cols;
        cols.AnchosDeColumnas(QString::fromUtf8(c.widths));
        QList<int> offsets, anchos;
        for (const tColumna& col : cols.Columna) {
            offsets << col.Offset;
            anchos << col.Ancho;
        }
        EXPECT_EQ(offsets, c.offsets) << c.widths;
        EXPECT_EQ(anchos, c.anchos) << c.widths;
    }
}
