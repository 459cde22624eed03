#include "platform/canvas/FontMetricsSource.h"

#include <QFontMetricsF>
#include <QRawFont>

namespace {

constexpr qreal kImageDotsPerInch = 96.0;
constexpr qreal kPointsPerInch = 72.0;
constexpr qreal kFallbackPixelSize = 12.0;

QFontMetricsF metricsFor(const QFont& font, const QPaintDevice* device)
{
    // QFontMetricsF takes a non-const device but only reads its resolution.
    return device ? QFontMetricsF(font, const_cast<QPaintDevice*>(device)) : QFontMetricsF(font);
}

} // namespace

qreal fontPixelSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    if (font.pointSizeF() > 0)
        return font.pointSizeF() * kImageDotsPerInch / kPointsPerInch;
    return kFallbackPixelSize;
}

bool isPlainLatinLine(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSurrogate())
            return false;
        if (u < 0x250)
            continue;
        const QChar::Script script = c.script();
        if (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)
            return false;
        if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph
            || c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return false;
    }
    return true;
}

std::vector<qreal> QtFontMetrics::positions(const QFont& font, const QString& text) const
{
    if (!isPlainLatinLine(text))
        return {};
    // The advances of the font's own glyphs, kerned pair by pair; a
    // character the font lacks (drawn from another font) or a combining mark
    // gives nothing.
    const QRawFont raw = QRawFont::fromFont(m_device ? QFont(font, m_device) : font);
    if (!raw.isValid())
        return {};
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (glyphs.size() != text.size())
        return {};
    for (int k = 0; k < text.size(); ++k)
        if (glyphs[k] == 0 || text.at(k).isMark())
            return {};
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    if (advances.size() != text.size())
        return {};
    std::vector<qreal> x(size_t(text.size()) + 1, 0.0);
    for (int k = 0; k < text.size(); ++k)
        x[size_t(k) + 1] = x[size_t(k)] + advances[k].x();
    return x;
}

qreal QtFontMetrics::width(const QFont& font, const QString& text) const
{
    return metricsFor(font, m_device).horizontalAdvance(text);
}

qreal QtFontMetrics::height(const QFont& font) const
{
    return metricsFor(font, m_device).height();
}

qreal QtFontMetrics::ascent(const QFont& font) const
{
    return metricsFor(font, m_device).ascent();
}

qreal FixedFontMetrics::charWidth(const QFont& font) const
{
    return fontPixelSize(font) * m_advanceRatio;
}

qreal FixedFontMetrics::width(const QFont& font, const QString& text) const
{
    return text.size() * charWidth(font);
}

qreal FixedFontMetrics::height(const QFont& font) const
{
    return fontPixelSize(font) * m_heightRatio;
}

qreal FixedFontMetrics::ascent(const QFont& font) const
{
    return height(font) * 0.8;
}
