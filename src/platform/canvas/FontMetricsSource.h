#pragma once
// How a canvas measures text. Painters lay text out (cutting to a width,
// wrapping, centring) from these numbers only, so the same layout code runs
// with the real fonts on an image and with a fixed-width fake in tests.

#include <QFont>
#include <QString>

#include <vector>

class QPaintDevice;

class FontMetricsSource
{
public:
    virtual ~FontMetricsSource() = default;

    // Horizontal advance of the text in pixels.
    virtual qreal width(const QFont& font, const QString& text) const = 0;
    // Height of one line of text in pixels (ascent plus descent).
    virtual qreal height(const QFont& font) const = 0;
    // Distance from the top of a line to its base line.
    virtual qreal ascent(const QFont& font) const = 0;
    // Quick estimates of the advance from the start of the text to each
    // place between its characters (one more value than characters), or
    // nothing where the source has none. A part of the text measured with
    // width() may differ from its estimate by what shaping does that the
    // estimate leaves out (ligatures, kerning across the part's ends): a
    // small part of a line's height.
    virtual std::vector<qreal> positions(const QFont& font, const QString& text) const
    {
        Q_UNUSED(font);
        Q_UNUSED(text);
        return {};
    }
};

// Latin text without control characters, on one line: what shaping a line
// on its own gives the same way everywhere.
bool isPlainLatinLine(const QString& text);

// The font's size in pixels, from its pixel size or from its point size at
// 96 dots per inch (the resolution of the images the system paints).
qreal fontPixelSize(const QFont& font);

// Real metrics of the installed fonts, measured for a paint device (an image)
// or, without one, for the screen.
class QtFontMetrics : public FontMetricsSource
{
public:
    explicit QtFontMetrics(const QPaintDevice* device = nullptr) : m_device(device) {}

    qreal width(const QFont& font, const QString& text) const override;
    qreal height(const QFont& font) const override;
    qreal ascent(const QFont& font) const override;
    // For plain Latin text (isPlainLatinLine) in glyphs of the font itself:
    // the font's kerned advances, without shaping; nothing for other text.
    std::vector<qreal> positions(const QFont& font, const QString& text) const override;

private:
    const QPaintDevice* m_device;
};

// Metrics that do not depend on the fonts installed: every character is
// advanceRatio times the font's pixel size wide, a line is heightRatio times
// it high and the base line sits at four fifths of the line. With the
// defaults a 12-pixel font gives characters 6 pixels wide and lines 12 high.
class FixedFontMetrics : public FontMetricsSource
{
public:
    explicit FixedFontMetrics(qreal advanceRatio = 0.5, qreal heightRatio = 1.0)
        : m_advanceRatio(advanceRatio), m_heightRatio(heightRatio)
    {
    }

    qreal width(const QFont& font, const QString& text) const override;
    qreal height(const QFont& font) const override;
    qreal ascent(const QFont& font) const override;

    // The width of one character for the font.
    qreal charWidth(const QFont& font) const;

private:
    qreal m_advanceRatio;
    qreal m_heightRatio;
};
