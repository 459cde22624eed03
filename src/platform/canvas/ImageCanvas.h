#pragma once
// The canvas over QPainter. PainterCanvas draws with a painter that someone
// else began (a widget's paint event, an item delegate); ImageCanvas owns a
// 32-bit premultiplied ARGB image, or paints on one the caller holds.

#include "platform/canvas/Canvas.h"

#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <unordered_map>
#include <vector>

// The shaped lines a painter draws, kept by font and text for the length of
// one paint: a grid draws the same few names in many places, and drawing a
// kept line gives the pixels drawText gives without shaping it again. Texts
// it cannot draw that way (control characters, scripts other than Latin) are
// drawn with drawText.
class GlyphRunMemo
{
public:
    GlyphRunMemo();
    ~GlyphRunMemo();
    GlyphRunMemo(const GlyphRunMemo&) = delete;
    GlyphRunMemo& operator=(const GlyphRunMemo&) = delete;

    // Draws the line with its base line starting at the point, in the
    // painter's font and pen.
    void draw(QPainter& painter, const QPointF& baseline, const QString& text);
    void clear() { m_fonts.clear(); }

private:
    struct Line
    {
        // Laid out as one line from (0, 0); none: drawn with drawText.
        std::unique_ptr<QTextLayout> layout;
        qreal ascent = 0;
    };
    struct PerFont
    {
        QFont font;
        std::unordered_map<QString, Line> lines;
    };
    std::vector<std::unique_ptr<PerFont>> m_fonts;
};

class PainterCanvas : public Canvas
{
public:
    // Paints with the painter on a surface of the size given. Without
    // metrics, text is measured with the installed fonts for the painter's
    // device. The painter must outlive the canvas.
    PainterCanvas(QPainter& painter, const QSize& size, std::shared_ptr<const FontMetricsSource> metrics = {});

    QSize size() const override { return m_size; }
    void save() override;
    void restore() override;
    void translate(const QPointF& offset) override;
    void clipRect(const QRectF& rect) override;
    void setOpacity(qreal opacity) override;
    void setAntialiasing(bool on) override;
    void setFont(const QFont& font) override;
    QFont font() const override;
    const FontMetricsSource& metrics() const override { return *m_metrics; }

    void clear(const QColor& colour) override;
    void fillRect(const QRectF& rect, const QBrush& brush) override;
    void strokeRect(const QRectF& rect, const QPen& pen) override;
    void drawLine(const QPointF& from, const QPointF& to, const QPen& pen) override;
    void fillPolygon(const QPolygonF& polygon, const QBrush& brush, Qt::FillRule rule) override;
    void fillPolygons(const QList<QPolygonF>& polygons, const QBrush& brush, Qt::FillRule rule) override;
    void strokePolyline(const QPolygonF& points, const QPen& pen, bool closed) override;
    void fillPath(const QPainterPath& path, const QBrush& brush) override;
    void strokePath(const QPainterPath& path, const QPen& pen) override;
    void fillRoundedRect(const QRectF& rect, qreal radius, const QBrush& brush) override;
    void drawText(const QPointF& topLeft, const QString& text, const QColor& colour) override;
    void drawTextRotated(const QPointF& topLeft, const QString& text, qreal degrees, const QColor& colour) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source = QRectF()) override;
    using Canvas::drawImage;

    QPainter& painter() { return *m_painter; }
    // Lines of text drawn from then on take their glyphs from the memo (none:
    // each is shaped as it is drawn). The memo must outlive the canvas.
    void setGlyphRunMemo(GlyphRunMemo* memo) { m_glyphRuns = memo; }

protected:
    // For derived canvases that begin their own painter.
    PainterCanvas(QPainter* painter, const QSize& size, std::shared_ptr<const FontMetricsSource> metrics);

private:
    QPainter* m_painter;
    QSize m_size;
    std::shared_ptr<const FontMetricsSource> m_metrics;
    GlyphRunMemo* m_glyphRuns = nullptr;
};

namespace canvas_detail {
// Holds the image and its painter so that they exist before the
// PainterCanvas base that uses them is built.
struct ImageAndPainter
{
    explicit ImageAndPainter(const QSize& size);
    explicit ImageAndPainter(QImage& target);
    QImage ownImage;
    QImage* image;
    std::unique_ptr<QPainter> painter;
};
} // namespace canvas_detail

class ImageCanvas : private canvas_detail::ImageAndPainter, public PainterCanvas
{
public:
    // A new fully transparent image of the size.
    explicit ImageCanvas(const QSize& size, std::shared_ptr<const FontMetricsSource> metrics = {});
    // Paints on the caller's image (kept as it is; converted to 32-bit
    // premultiplied ARGB first when it is in another format).
    explicit ImageCanvas(QImage& target, std::shared_ptr<const FontMetricsSource> metrics = {});
    ~ImageCanvas() override;

    // The image painted so far.
    const QImage& image() const { return *ImageAndPainter::image; }
    // Ends the painting and gives the image.
    QImage takeImage();
};
