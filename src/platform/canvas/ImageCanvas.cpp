#include "platform/canvas/ImageCanvas.h"

#include <QTextLayout>

#include <algorithm>

namespace {

std::shared_ptr<const FontMetricsSource> metricsOrReal(std::shared_ptr<const FontMetricsSource> metrics,
                                                       const QPaintDevice* device)
{
    return metrics ? std::move(metrics) : std::make_shared<QtFontMetrics>(device);
}

} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, const QSize& size, std::shared_ptr<const FontMetricsSource> metrics)
    : PainterCanvas(&painter, size, std::move(metrics))
{
}

PainterCanvas::PainterCanvas(QPainter* painter, const QSize& size, std::shared_ptr<const FontMetricsSource> metrics)
    : m_painter(painter), m_size(size), m_metrics(metricsOrReal(std::move(metrics), painter->device()))
{
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void PainterCanvas::save()
{
    m_painter->save();
}

void PainterCanvas::restore()
{
    m_painter->restore();
}

void PainterCanvas::translate(const QPointF& offset)
{
    m_painter->translate(offset);
}

void PainterCanvas::clipRect(const QRectF& rect)
{
    m_painter->setClipRect(rect, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void PainterCanvas::setOpacity(qreal opacity)
{
    m_painter->setOpacity(opacity);
}

void PainterCanvas::setAntialiasing(bool on)
{
    m_painter->setRenderHint(QPainter::Antialiasing, on);
}

void PainterCanvas::setFont(const QFont& font)
{
    m_painter->setFont(font);
}

QFont PainterCanvas::font() const
{
    return m_painter->font();
}

void PainterCanvas::clear(const QColor& colour)
{
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->setOpacity(1.0);
    m_painter->fillRect(m_painter->transform().inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(m_size))), colour);
    m_painter->restore();
}

void PainterCanvas::fillRect(const QRectF& rect, const QBrush& brush)
{
    m_painter->fillRect(rect, brush);
}

void PainterCanvas::strokeRect(const QRectF& rect, const QPen& pen)
{
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(rect);
}

void PainterCanvas::drawLine(const QPointF& from, const QPointF& to, const QPen& pen)
{
    m_painter->setPen(pen);
    m_painter->drawLine(from, to);
}

void PainterCanvas::fillPolygon(const QPolygonF& polygon, const QBrush& brush, Qt::FillRule rule)
{
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(brush);
    m_painter->drawPolygon(polygon, rule);
}

void PainterCanvas::fillPolygons(const QList<QPolygonF>& polygons, const QBrush& brush, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    for (const QPolygonF& polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    m_painter->fillPath(path, brush);
}

void PainterCanvas::strokePolyline(const QPolygonF& points, const QPen& pen, bool closed)
{
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    if (closed)
        m_painter->drawPolygon(points);
    else
        m_painter->drawPolyline(points);
}

void PainterCanvas::fillPath(const QPainterPath& path, const QBrush& brush)
{
    m_painter->fillPath(path, brush);
}

void PainterCanvas::strokePath(const QPainterPath& path, const QPen& pen)
{
    m_painter->strokePath(path, pen);
}

void PainterCanvas::fillRoundedRect(const QRectF& rect, qreal radius, const QBrush& brush)
{
    // The painter's own rounded rectangle: the same outline, and the same
    // pixels, as the path's, without building the path. A rectangle turned
    // inside out or without corners goes the path's way, which draws it
    // otherwise.
    if (!(rect.width() > 0 && rect.height() > 0 && radius > 0)) {
        Canvas::fillRoundedRect(rect, radius, brush);
        return;
    }
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(brush);
    m_painter->drawRoundedRect(rect, radius, radius);
}

void PainterCanvas::drawText(const QPointF& topLeft, const QString& text, const QColor& colour)
{
    m_painter->setPen(colour);
    const QPointF baseline(topLeft.x(), topLeft.y() + m_metrics->ascent(font()));
    if (m_glyphRuns)
        m_glyphRuns->draw(*m_painter, baseline, text);
    else
        m_painter->drawText(baseline, text);
}

void PainterCanvas::drawTextRotated(const QPointF& topLeft, const QString& text, qreal degrees, const QColor& colour)
{
    m_painter->save();
    m_painter->translate(topLeft);
    m_painter->rotate(-degrees);
    m_painter->setPen(colour);
    m_painter->drawText(QPointF(0, m_metrics->ascent(font())), text);
    m_painter->restore();
}

void PainterCanvas::drawImage(const QRectF& target, const QImage& image, const QRectF& source)
{
    m_painter->drawImage(target, image, source.isNull() ? QRectF(image.rect()) : source);
}

GlyphRunMemo::GlyphRunMemo() = default;
GlyphRunMemo::~GlyphRunMemo() = default;

void GlyphRunMemo::draw(QPainter& painter, const QPointF& baseline, const QString& text)
{
    const QFont& font = painter.font();
    auto perFont = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const auto& f) { return f->font == font; });
    if (perFont == m_fonts.end()) {
        m_fonts.push_back(std::make_unique<PerFont>(PerFont{font, {}}));
        perFont = m_fonts.end() - 1;
    }
    auto [it, added] = (*perFont)->lines.try_emplace(text);
    Line& line = it->second;
    if (added && isPlainLatinLine(text)) {
        // Shaped once and kept: drawing the kept line costs only its glyphs.
        auto layout = std::make_unique<QTextLayout>(text, font, painter.device());
        // Kept whole: without it the layout drops its glyphs at endLayout()
        // and shapes the line again when first drawn.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine l = layout->createLine();
        if (l.isValid()) {
            l.setLineWidth(1e7);
            l.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        if (l.isValid()) {
            line.ascent = l.ascent();
            line.layout = std::move(layout);
        }
    }
    if (!line.layout) {
        painter.drawText(baseline, text);
        return;
    }
    line.layout->lineAt(0).draw(&painter, QPointF(baseline.x(), baseline.y() - line.ascent));
}

namespace canvas_detail {

ImageAndPainter::ImageAndPainter(const QSize& size)
    : ownImage(size, QImage::Format_ARGB32_Premultiplied), image(&ownImage)
{
    ownImage.fill(Qt::transparent);
    painter = std::make_unique<QPainter>(image);
}

ImageAndPainter::ImageAndPainter(QImage& target) : image(&target)
{
    if (target.format() != QImage::Format_ARGB32_Premultiplied)
        target = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    painter = std::make_unique<QPainter>(image);
}

} // namespace canvas_detail

ImageCanvas::ImageCanvas(const QSize& size, std::shared_ptr<const FontMetricsSource> metrics)
    : ImageAndPainter(size), PainterCanvas(ImageAndPainter::painter.get(), size, std::move(metrics))
{
}

ImageCanvas::ImageCanvas(QImage& target, std::shared_ptr<const FontMetricsSource> metrics)
    : ImageAndPainter(target), PainterCanvas(ImageAndPainter::painter.get(), target.size(), std::move(metrics))
{
}

ImageCanvas::~ImageCanvas()
{
    if (ImageAndPainter::painter->isActive())
        ImageAndPainter::painter->end();
}

QImage ImageCanvas::takeImage()
{
    if (ImageAndPainter::painter->isActive())
        ImageAndPainter::painter->end();
    return *ImageAndPainter::image;
}
