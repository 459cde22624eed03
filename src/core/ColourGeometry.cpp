#include "core/ColourGeometry.h"

#include "core/NumberText.h"

#include <QStringList>

#include <cmath>

namespace {

struct NamedColour
{
    const char* name;
    TColor value;
};

constexpr TColor sys(int index)
{
    return Colors::SystemColorFlag | index;
}

const NamedColour kColourNames[] = {
    {"clBlack", Colors::clBlack}, {"clMaroon", Colors::clMaroon}, {"clGreen", Colors::clGreen},
    {"clOlive", Colors::clOlive}, {"clNavy", Colors::clNavy}, {"clPurple", Colors::clPurple},
    {"clTeal", Colors::clTeal}, {"clGray", Colors::clGray}, {"clSilver", Colors::clSilver},
    {"clRed", Colors::clRed}, {"clLime", Colors::clLime}, {"clYellow", Colors::clYellow},
    {"clBlue", Colors::clBlue}, {"clFuchsia", Colors::clFuchsia}, {"clAqua", Colors::clAqua},
    {"clLtGray", Colors::clSilver}, {"clDkGray", Colors::clGray}, {"clWhite", Colors::clWhite},
    {"clMoneyGreen", Colors::clMoneyGreen}, {"clSkyBlue", Colors::clSkyBlue}, {"clCream", Colors::clCream},
    {"clMedGray", Colors::clMedGray}, {"clNone", Colors::clNone}, {"clDefault", Colors::clDefault},
    {"clScrollBar", sys(0)}, {"clBackground", sys(1)}, {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)}, {"clMenu", sys(4)}, {"clWindow", sys(5)}, {"clWindowFrame", sys(6)},
    {"clMenuText", sys(7)}, {"clWindowText", sys(8)}, {"clCaptionText", sys(9)}, {"clActiveBorder", sys(10)},
    {"clInactiveBorder", sys(11)}, {"clAppWorkSpace", sys(12)}, {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)}, {"clBtnFace", sys(15)}, {"clBtnShadow", sys(16)}, {"clGrayText", sys(17)},
    {"clBtnText", sys(18)}, {"clInactiveCaptionText", sys(19)}, {"clBtnHighlight", sys(20)},
    {"cl3DDkShadow", sys(21)}, {"cl3DLight", sys(22)}, {"clInfoText", sys(23)}, {"clInfoBk", sys(24)},
    {"clHotLight", sys(26)}, {"clGradientActiveCaption", sys(27)}, {"clGradientInactiveCaption", sys(28)},
    {"clMenuHighlight", sys(29)}, {"clMenuBar", sys(30)},
};

quint32 swapRedBlue(quint32 value)
{
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}


int roundByte(float value)
{
    return ClampByte(int(RoundHalfEvenInt(double(value))));
}

// A number of the general format with its first significant digit set and
// every later significant digit cleared; the exponent of an exponent form is
// left alone.
QString roundedDigits(const QString& text, QChar first, bool& found)
{
    QString out = text;
    found = false;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == u'E' || c == u'e')
            break;
        if (c < u'1' || c > u'9')
            continue;
        out[i] = found ? QChar(u'0') : first;
        found = true;
    }
    return out;
}

} // namespace

ColorConversionError::ColorConversionError(const QString& text)
    : std::runtime_error(("'" + text + "' is not a valid integer value").toStdString()), m_text(text)
{
}

bool IdentToColor(const QString& name, TColor& colour)
{
    for (const NamedColour& entry : kColourNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            colour = entry.value;
            return true;
        }
    }
    return false;
}

TColor StringToColor(const QString& text)
{
    TColor colour = 0;
    if (IdentToColor(text, colour))
        return colour;
    const QString t = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(u'$'))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    if (!ok || value < -2147483648LL || value > 0xFFFFFFFFLL)
        throw ColorConversionError(text);
    return TColor(quint32(value));
}

TColor ColorFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u'$') || (!t.isEmpty() && (t.at(0).isDigit() || t.at(0) == u'-')))
        return StringToColor(t);
    if (t.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        return StringToColor(t);
    return StringToColor(QStringLiteral("cl") + t);
}

QColor ColorToQColor(TColor colour)
{
    const TColor c = ColorToRGB(colour);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor QColorToColor(const QColor& colour)
{
    return RgbColour(colour.red(), colour.green(), colour.blue());
}

QColor Color32ToQColor(TColor32 colour)
{
    return QColor::fromRgba(colour);
}

TColor32 QColorToColor32(const QColor& colour)
{
    return colour.rgba();
}

QColor MixColor(const QColor& first, int percent, const QColor& second)
{
    return ColorToQColor(MixColor(QColorToColor(first), percent, QColorToColor(second)));
}

void ColorToHsl(TColor32 colour, float& hue, float& saturation, float& lightness)
{
    const float r = float((colour >> 16) & 0xFF) / 255.0f;
    const float g = float((colour >> 8) & 0xFF) / 255.0f;
    const float b = float(colour & 0xFF) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    lightness = (max + min) / 2.0f;
    if (max == min) {
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    const float d = max - min;
    saturation = lightness < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    if (r == max)
        hue = (g - b) / d;
    else if (g == max)
        hue = (b - r) / d + 2.0f;
    else
        hue = (r - g) / d + 4.0f;
    hue /= 6.0f;
    if (hue < 0.0f)
        hue += 1.0f;
}

quint8 HueToRgbByte(float t, float p, float q)
{
    // The fractional part as t - floor(t), so that H - 1/3 below zero wraps
    // round to the end of the hue circle.
    const float f = t - std::floor(t);
    float v = p;
    if (6.0f * f < 1.0f)
        v = p + (q - p) * 6.0f * f;
    else if (2.0f * f < 1.0f)
        v = q;
    else if (3.0f * f < 2.0f)
        v = p + (q - p) * (2.0f / 3.0f - f) * 6.0f;
    return quint8(roundByte(v * 255.0f));
}

TColor32 HslToColor32(float hue, float saturation, float lightness)
{
    if (saturation == 0.0f) {
        const quint32 grey = quint32(roundByte(lightness * 255.0f));
        return 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
    const float q = lightness <= 0.5f ? lightness * (1.0f + saturation)
                                      : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    const quint32 r = HueToRgbByte(hue + 1.0f / 3.0f, p, q);
    const quint32 g = HueToRgbByte(hue, p, q);
    const quint32 b = HueToRgbByte(hue - 1.0f / 3.0f, p, q);
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

TColor ColorWithHueOf(TColor colour, TColor hueSource)
{
    float h, s, l, sourceHue, ignoredS, ignoredL;
    ColorToHsl(ColorToColor32(colour), h, s, l);
    ColorToHsl(ColorToColor32(hueSource), sourceHue, ignoredS, ignoredL);
    return TColor(HslToColor32(sourceHue, s, l) & 0xFFFFFF);
}

TColor ColorWithLightnessOf(TColor colour, TColor lightnessSource)
{
    float h, s, l, ignoredH, ignoredS, sourceL;
    ColorToHsl(ColorToColor32(colour), h, s, l);
    ColorToHsl(ColorToColor32(lightnessSource), ignoredH, ignoredS, sourceL);
    return TColor(HslToColor32(h, s, sourceL) & 0xFFFFFF);
}

TColor HlsToColor(quint8 hue, quint8 lightness, quint8 saturation)
{
    return TColor(HslToColor32(hue / 256.0f, saturation / 256.0f, lightness / 256.0f) & 0xFFFFFF);
}

TColor32 MakeColor32(quint8 a, quint8 b, quint8 c, quint8 alpha)
{
    return (quint32(alpha) << 24) | (quint32(a) << 16) | (quint32(b) << 8) | quint32(c);
}

TColor32 ColorToColor32(TColor colour)
{
    return 0xFF000000u | swapRedBlue(quint32(ColorToRGB(colour)));
}

TColor32 BgrToColor32(quint32 value)
{
    return 0xFF000000u | swapRedBlue(value & 0xFFFFFF);
}

int ClampByte(int value)
{
    return qBound(0, value, 255);
}

void PointOnCircle(const QPoint& centre, int radius, QPoint& point, double t)
{
    const double angle = t * 2.0 * M_PI - M_PI / 2.0;
    point = QPoint(int(RoundHalfEvenInt(centre.x() + radius * std::cos(angle))),
                   int(RoundHalfEvenInt(centre.y() + radius * std::sin(angle))));
}

void PointOnCircleF(const QPointF& centre, QPointF& point, float radius, float t)
{
    const float angle = t * 2.0f * float(M_PI) - float(M_PI) / 2.0f;
    point = QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
}

bool SameRect(const TRect& a, const TRect& b)
{
    return a == b;
}

bool SamePoint(const QPoint& a, const QPoint& b)
{
    return a == b;
}

TRect ShrinkRect(const TRect& rect, int n)
{
    return TRect{rect.Left + n, rect.Top + n, rect.Right - n, rect.Bottom - n};
}

bool PointInRect(int x, int y, const TRect& rect)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

namespace {

// The zones of the list in order, with their line numbers from 1.
template <typename Visit>
void forEachZone(const QString& zones, Visit visit)
{
    const QStringList lines = QString(zones).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int eq = lines[i].indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringList parts = lines[i].mid(eq + 1).split(u'.');
        int v[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4 && k < parts.size(); ++k) {
            bool ok = false;
            const int n = parts[k].trimmed().toInt(&ok);
            v[k] = ok ? n : 0;
        }
        if (visit(i + 1, TRect{v[0], v[1], v[0] + v[2], v[1] + v[3]}))
            return;
    }
}

} // namespace

TRect ZoneRectAtPoint(int x, int y, const QString& zones)
{
    TRect found;
    forEachZone(zones, [&](int, const TRect& r) {
        if (!PointInRect(x, y, r))
            return false;
        found = r;
        return true;
    });
    return found;
}

int ZoneIndexAtPoint(int x, int y, const QString& zones)
{
    int found = 0;
    forEachZone(zones, [&](int line, const TRect& r) {
        if (!PointInRect(x, y, r))
            return false;
        found = line;
        return true;
    });
    return found;
}

double NiceScaleStep(double value)
{
    const QString text = FloatToGeneralText(value);
    int firstDigit = 0;
    for (const QChar c : text) {
        if (c == u'E' || c == u'e')
            break;
        if (c >= u'1' && c <= u'9') {
            firstDigit = c.digitValue();
            break;
        }
    }
    if (firstDigit == 0)
        return 0.0;
    bool found = false;
    if (firstDigit <= 5)
        return StrToFloatAny(roundedDigits(text, u'5', found), 0.0);
    return StrToFloatAny(roundedDigits(text, u'1', found), 0.0) * 10.0;
}
