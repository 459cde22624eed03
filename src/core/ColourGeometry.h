#pragma once
// Colours, points and rectangles for everything the system paints itself.
//
// Two colour forms meet here. TColor is the platform colour $00BBGGRR (red in
// the low byte), or a system colour: a negative value whose low byte indexes
// the system colour table (ColorToRGB resolves it). TColor32 is the 32-bit
// colour of the painting code, $AARRGGBB (alpha in the top byte). HSL values
// are single-precision floats from 0 to 1, hue 0 being red.

#include "core/ColourValues.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <stdexcept>

using TColor = qint32;
using TColor32 = quint32;

namespace Colors {
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// System colours: this flag plus the index of the system colour.
constexpr TColor SystemColorFlag = TColor(0xFF000000u);
constexpr TColor clBtnFace = SystemColorFlag | 15;
constexpr TColor clWindow = SystemColorFlag | 5;
constexpr TColor clWindowText = SystemColorFlag | 8;
constexpr TColor clHighlight = SystemColorFlag | 13;
} // namespace Colors

// A colour text that is neither a number nor a known colour name.
class ColorConversionError : public std::runtime_error
{
public:
    explicit ColorConversionError(const QString& text);
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

// The colour of a colour name ("clRed", "clBtnFace", any case); false when
// the name is not known.
bool IdentToColor(const QString& name, TColor& colour);
// A colour name or number ("$BBGGRR" hexadecimal, decimal, negative system
// colour numbers, or a name as for IdentToColor). Raises ColorConversionError.
TColor StringToColor(const QString& text);

// A colour written in an icon or drawing text: "$BBGGRR" hexadecimal, a
// decimal number, a colour name with its "cl" prefix ("clNavy", any case) or
// without it ("Navy" reads as clNavy). Raises ColorConversionError.
TColor ColorFromText(const QString& text);

// Conversions between the colour forms and QColor.
QColor ColorToQColor(TColor colour);
TColor QColorToColor(const QColor& colour);
QColor Color32ToQColor(TColor32 colour);
TColor32 QColorToColor32(const QColor& colour);

// MixColor (core/ColourValues.h) of two QColors.
QColor MixColor(const QColor& first, int percent, const QColor& second);

void ColorToHsl(TColor32 colour, float& hue, float& saturation, float& lightness);
// The colour of the HSL values as $FFBBGGRR: dropping the top byte gives a
// platform colour.
TColor32 HslToColor32(float hue, float saturation, float lightness);
quint8 HueToRgbByte(float t, float p, float q);
TColor ColorWithHueOf(TColor colour, TColor hueSource);
TColor ColorWithLightnessOf(TColor colour, TColor lightnessSource);
TColor HlsToColor(quint8 hue, quint8 lightness, quint8 saturation);
TColor32 MakeColor32(quint8 a, quint8 b, quint8 c, quint8 alpha);
TColor32 ColorToColor32(TColor colour);
TColor32 BgrToColor32(quint32 value);
int ClampByte(int value);

// A rectangle by its four edges, as the painting code's geometry uses them.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// Turn fraction t: 0 is 12 o'clock, growing clockwise on the screen.
void PointOnCircle(const QPoint& centre, int radius, QPoint& point, double t);
void PointOnCircleF(const QPointF& centre, QPointF& point, float radius, float t);
bool SameRect(const TRect& a, const TRect& b);
bool SamePoint(const QPoint& a, const QPoint& b);
TRect ShrinkRect(const TRect& rect, int n);
bool PointInRect(int x, int y, const TRect& rect);

// Click zones: one zone per line, "name=left.top.width.height".
TRect ZoneRectAtPoint(int x, int y, const QString& zones);
int ZoneIndexAtPoint(int x, int y, const QString& zones);

// The step of a chart scale that covers the value: one significant digit,
// 5 or 10 (23.7 gives 50, 67 gives 100, 0.023 gives 0.05, 0 gives 0).
double NiceScaleStep(double value);
