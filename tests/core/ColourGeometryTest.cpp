// Colour mixing and HSL, points on circles, click zones and the scale step.
#include "core/ColourGeometry.h"

#include <gtest/gtest.h>

namespace {

TColor rgb(int r, int g, int b)
{
    return TColor(r | (g << 8) | (b << 16));
}

} // namespace

TEST(ColourGeometry, MixColorTable)
{
    struct Case
    {
        TColor first;
        int percent;
        TColor second;
        TColor expected;
    };
    const Case cases[] = {
        {Colors::clWhite, 50, Colors::clBlack, rgb(127, 127, 127)},
        {Colors::clWhite, 0, Colors::clBlack, Colors::clWhite},
        {Colors::clBtnFace, 0, Colors::clBlack, Colors::clBtnFace},   // system colour returned as it is
        {Colors::clBlack, 100, Colors::clBtnFace, Colors::clBtnFace},
        {Colors::clWhite, 150, Colors::clBlack, Colors::clBlack},      // more than 100 acts as 100
        {Colors::clWhite, 256 + 50, Colors::clBlack, rgb(127, 127, 127)}, // taken as a byte
        {Colors::clRed, 25, Colors::clBlue, rgb(191, 0, 63)},
        {Colors::clBtnFace, 50, Colors::clBlack, rgb(120, 120, 120)}, // resolved to (240, 240, 240) first
        {rgb(255, 255, 255), 75, rgb(22, 100, 153), rgb(80, 138, 178)}, // the scheme's ColorLinea
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixColor(c.first, c.percent, c.second), c.expected) << c.percent;
    EXPECT_EQ(MixColor(QColor(255, 255, 255), 10, QColor(0, 0, 0)), QColor(229, 229, 229));
}

TEST(ColourGeometry, HslRoundTripsAndKnownValues)
{
    const TColor colours[] = {rgb(255, 0, 0),     rgb(0, 255, 0),   rgb(0, 0, 255),   rgb(80, 138, 178),
                              rgb(165, 198, 234), rgb(128, 128, 128), rgb(0, 0, 0),   rgb(255, 255, 255),
                              rgb(255, 128, 0),   rgb(25, 25, 25),   rgb(232, 196, 215), rgb(1, 2, 3)};
    for (TColor c : colours) {
        float h, s, l;
        ColorToHsl(ColorToColor32(c), h, s, l);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 1.0f);
        const TColor32 back = HslToColor32(h, s, l);
        EXPECT_EQ(back >> 24, 0xFFu);
        EXPECT_EQ(TColor(back & 0xFFFFFF), c) << std::hex << c;
    }
    float h, s, l;
    ColorToHsl(0xFF0000FFu, h, s, l); // blue in $AARRGGBB
    EXPECT_FLOAT_EQ(h, 4.0f / 6.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    EXPECT_EQ(HslToColor32(0.3f, 0.0f, 0.5f), 0xFF808080u); // 127.5 rounds half to even: 128
}

TEST(ColourGeometry, HueAndLightnessTransfers)
{
    EXPECT_EQ(ColorWithHueOf(rgb(128, 128, 128), Colors::clRed), rgb(128, 128, 128)); // grey stays grey
    EXPECT_EQ(ColorWithHueOf(rgb(0, 0, 200), Colors::clRed), rgb(200, 0, 0));
    EXPECT_EQ(ColorWithLightnessOf(rgb(255, 0, 0), rgb(128, 128, 128)), rgb(255, 1, 1));
    EXPECT_EQ(ColorWithLightnessOf(rgb(165, 198, 234), rgb(128, 0, 0)), rgb(24, 62, 104));

    const TColor red = HlsToColor(0, 128, 255);
    EXPECT_GE(red & 0xFF, 250);
    EXPECT_LE((red >> 8) & 0xFF, 2);
    EXPECT_LE((red >> 16) & 0xFF, 2);
    EXPECT_EQ(HueToRgbByte(-1.0f / 3.0f, 0.2f, 0.8f), HueToRgbByte(2.0f / 3.0f, 0.2f, 0.8f));
}

TEST(ColourGeometry, Color32Forms)
{
    EXPECT_EQ(MakeColor32(1, 2, 3, 4), 0x04010203u);
    EXPECT_EQ(ColorToColor32(rgb(1, 2, 3)), 0xFF010203u);
    EXPECT_EQ(ColorToColor32(Colors::clBtnFace), 0xFFF0F0F0u);
    EXPECT_EQ(BgrToColor32(0x123456), 0xFF563412u);
    EXPECT_EQ(ClampByte(-4), 0);
    EXPECT_EQ(ClampByte(300), 255);
    EXPECT_EQ(ClampByte(77), 77);
    EXPECT_EQ(ColorToQColor(Colors::clRed), QColor(255, 0, 0));
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), rgb(1, 2, 3));
}

TEST(ColourGeometry, ColourNamesAndNumbers)
{
    struct Case
    {
        const char* text;
        TColor expected;
    };
    const Case cases[] = {
        {"clRed", Colors::clRed},     {"CLNAVY", Colors::clNavy}, {"clNone", Colors::clNone},
        {"clBtnFace", Colors::clBtnFace}, {"$996416", 0x996416},  {"$00E3A23E", 0xE3A23E},
        {"255", 255},                 {"-16777201", Colors::clBtnFace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToColor(QString::fromUtf8(c.text)), c.expected) << c.text;
    for (const char* bad : {"Red", "clRojo", "$XYZ", "", "12a"})
        EXPECT_THROW(StringToColor(QString::fromUtf8(bad)), ColorConversionError) << bad;

    EXPECT_EQ(ColorFromText(QStringLiteral("Navy")), Colors::clNavy);
    EXPECT_EQ(ColorFromText(QStringLiteral("clnavy")), Colors::clNavy);
    EXPECT_EQ(ColorFromText(QStringLiteral("$20a020")), 0x20A020);
    EXPECT_EQ(ColorFromText(QStringLiteral("0")), Colors::clBlack);
    EXPECT_THROW(ColorFromText(QStringLiteral("Rojo")), ColorConversionError);
    EXPECT_THROW(ColorFromText(QString()), ColorConversionError);
}

TEST(ColourGeometry, PointsOnCircles)
{
    struct Case
    {
        double t;
        QPoint expected;
    };
    for (const Case& c : {Case{0.0, {50, 40}}, Case{0.25, {60, 50}}, Case{0.5, {50, 60}}, Case{0.75, {40, 50}}}) {
        QPoint p;
        PointOnCircle(QPoint(50, 50), 10, p, c.t);
        EXPECT_EQ(p, c.expected) << c.t;
    }
    QPointF f;
    PointOnCircleF(QPointF(0.5, 0.5), f, 2.0f, 0.125f);
    EXPECT_NEAR(f.x(), 0.5 + std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(f.y(), 0.5 - std::sqrt(2.0), 1e-5);
}

TEST(ColourGeometry, RectanglesAndClickZones)
{
    const TRect r{10, 20, 30, 40};
    EXPECT_TRUE(PointInRect(30, 40, r));
    EXPECT_FALSE(PointInRect(31, 40, r));
    EXPECT_EQ(ShrinkRect(r, 2), (TRect{12, 22, 28, 38}));
    EXPECT_TRUE(SameRect(r, TRect{10, 20, 30, 40}));
    EXPECT_FALSE(SamePoint(QPoint(1, 2), QPoint(2, 1)));

    const QString zones = QStringLiteral("Uno=10.10.20.20\r\nMala=5.x.10.10\nDos=0.0.100.100");
    struct Case
    {
        int x, y, index;
        TRect rect;
    };
    const Case cases[] = {
        {30, 15, 1, {10, 10, 30, 30}},  // the right edge is inside
        {31, 15, 3, {0, 0, 100, 100}},
        {100, 100, 3, {0, 0, 100, 100}},
        {7, 5, 2, {5, 0, 15, 10}},      // a bad number counts as 0
        {200, 200, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoneIndexAtPoint(c.x, c.y, zones), c.index) << c.x << "," << c.y;
        EXPECT_EQ(ZoneRectAtPoint(c.x, c.y, zones), c.rect) << c.x << "," << c.y;
    }
}

TEST(ColourGeometry, NiceScaleStepTable)
{
    struct Case
    {
        double value;
        double step;
    };
    const Case cases[] = {
        {23.7, 50}, {51, 50}, {67, 100}, {0.023, 0.05}, {0.7, 1}, {5, 5}, {0, 0}, {-23.7, -50},
        {1234.5, 5000}, {9.99, 10}, {0.00001, 0.00005}, {2e15, 5e15}, // exponent forms keep their exponent
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NiceScaleStep(c.value), c.step) << c.value;
}
