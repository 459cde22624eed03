#include "platform/canvas/FontMetricsSource.h"

#include <QFontMetricsF>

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
