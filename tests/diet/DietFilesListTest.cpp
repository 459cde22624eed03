// Which records are diet tiles, and what a tile may open: a plain file name
// inside the folder only.
#include "diet/DietFilesList.h"

#include <gtest/gtest.h>

using namespace DietFilesList;

TEST(DietFilesListTest, RecordsThatAreDietFiles)
{
    const struct
    {
        const char* campos;
        const char* file; // empty: not a tile
    } cases[] = {
        {"|Tabla:Fichero|File:12000001_Verano.VM11D|", "12000001_Verano.VM11D"},
        {"|Tabla:fichero|File:Vieja.vm8d|", "Vieja.vm8d"},
        {";Tabla:Fichero;File:Punto.VM11D;", "Punto.VM11D"}, // ";" read as "|"
        {"|Tabla:Fichero|File:foto.jpg|", ""},
        {"|Tabla:Visita|File:x.VM11D|", ""},
        // Names that would leave the folder are refused.
        {"|Tabla:Fichero|File:../Datos.VM11D|", ""},
        {"|Tabla:Fichero|File:..\\..\\x.VM11D|", ""},
        {"|Tabla:Fichero|File:sub/x.VM11D|", ""},
        {"|Tabla:Fichero|File:C:x.VM11D|", ""},
    };
    for (const auto& c : cases) {
        const auto file = DietFileOfRecord(QString::fromUtf8(c.campos));
        if (*c.file)
            EXPECT_EQ(file.value_or(QString()), QString::fromUtf8(c.file)) << c.campos;
        else
            EXPECT_FALSE(file.has_value()) << c.campos;
    }
    EXPECT_EQ(DietFileOfRecord(RecordOfFile(QStringLiteral("General.VM11D"))).value_or(QString()),
              QStringLiteral("General.VM11D"));
}

TEST(DietFilesListTest, TitlesAndPlaces)
{
    EXPECT_EQ(TileTitle(QStringLiteral("12000001_Verano.VM11D"), QStringLiteral("12000001")), QStringLiteral("Verano"));
    EXPECT_EQ(TileTitle(QStringLiteral("12000001_Verano.VM11D"), QString()), QStringLiteral("12000001_Verano"));
    EXPECT_EQ(TileTitle(QStringLiteral("Otra.dieta.VM11D"), QStringLiteral("7")), QStringLiteral("Otra.dieta"));
    // Three tiles of 100 in 210 pixels: two on the first row, one below.
    const auto rects = TileRects(3, QSize(100, 40), 210);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1].topLeft(), QPoint(103, 0));
    EXPECT_EQ(rects[2].topLeft(), QPoint(0, 45));
}

TEST(DietFilesListTest, TileIsTenMWideUnlessTheDateNeedsMore)
{
    // Two lines of the "M" height plus 6; 10 "M" wide, or wide enough for the
    // widest date and the text margins.
    EXPECT_EQ(TileSize(9, 13, 80), QSize(90, 32));
    EXPECT_EQ(TileSize(9, 13, 84), QSize(90, 32));
    EXPECT_EQ(TileSize(9, 13, 99.2), QSize(106, 32));
    const QSize wide = TileSize(9, 13, 99.2);
    EXPECT_GE(wide.width() - TileTextLeft - TileTextRight, 100);
}
