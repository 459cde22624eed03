#include "platform/canvas/RecordingCanvas.h"

#include <QLinearGradient>
#include <QTransform>

namespace {

QColor brushColour(const QBrush& brush)
{
    const QGradient* gradient = brush.gradient();
    if (gradient && !gradient->stops().isEmpty())
        return gradient->stops().first().second;
    return brush.color();
}

QPolygonF rectPolygon(const QRectF& rect)
{
    return QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
}

} // namespace

QPolygonF CanvasRecord::points() const
{
    QPolygonF all;
    for (const QPolygonF& polygon : polygons)
        all += polygon;
    return all;
}

RecordingCanvas::RecordingCanvas(const QSize& size, std::shared_ptr<const FontMetricsSource> metrics)
    : m_size(size), m_metrics(metrics ? std::move(metrics) : std::make_shared<FixedFontMetrics>())
{
    m_state.font.setPixelSize(12);
}

void RecordingCanvas::save()
{
    m_saved.push_back(m_state);
}

void RecordingCanvas::restore()
{
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
}

void RecordingCanvas::translate(const QPointF& offset)
{
    m_state.offset += offset;
}

void RecordingCanvas::clipRect(const QRectF& rect)
{
    const QRectF surface = mapped(rect);
    m_state.clip = m_state.clipped ? m_state.clip.intersected(surface) : surface;
    m_state.clipped = true;
}

void RecordingCanvas::setOpacity(qreal opacity)
{
    m_state.opacity = opacity;
}

void RecordingCanvas::setAntialiasing(bool on)
{
    m_state.antialiased = on;
}

void RecordingCanvas::setFont(const QFont& font)
{
    m_state.font = font;
}

CanvasRecord& RecordingCanvas::add(CanvasRecord::Kind kind)
{
    CanvasRecord record;
    record.kind = kind;
    record.opacity = m_state.opacity;
    record.antialiased = m_state.antialiased;
    record.clipped = m_state.clipped;
    record.clip = m_state.clip;
    record.font = m_state.font;
    m_records.push_back(std::move(record));
    return m_records.back();
}

QPolygonF RecordingCanvas::mapped(const QPolygonF& polygon) const
{
    return polygon.translated(m_state.offset);
}

QRectF RecordingCanvas::mapped(const QRectF& rect) const
{
    return rect.translated(m_state.offset);
}

void RecordingCanvas::clear(const QColor& colour)
{
    CanvasRecord& r = add(CanvasRecord::Kind::Clear);
    r.rect = QRectF(QPointF(0, 0), QSizeF(m_size));
    r.colour = colour;
    r.brush = QBrush(colour);
}

void RecordingCanvas::fillRect(const QRectF& rect, const QBrush& brush)
{
    CanvasRecord& r = add(CanvasRecord::Kind::FillRect);
    r.rect = mapped(rect);
    r.polygons = {rectPolygon(r.rect)};
    r.brush = brush;
    r.colour = brushColour(brush);
    r.closed = true;
}

void RecordingCanvas::strokeRect(const QRectF& rect, const QPen& pen)
{
    CanvasRecord& r = add(CanvasRecord::Kind::StrokeRect);
    r.rect = mapped(rect);
    r.polygons = {rectPolygon(r.rect)};
    r.pen = pen;
    r.colour = pen.color();
    r.closed = true;
}

void RecordingCanvas::drawLine(const QPointF& from, const QPointF& to, const QPen& pen)
{
    CanvasRecord& r = add(CanvasRecord::Kind::Line);
    r.polygons = {mapped(QPolygonF({from, to}))};
    r.rect = r.polygons.first().boundingRect();
    r.pen = pen;
    r.colour = pen.color();
}

void RecordingCanvas::fillPolygon(const QPolygonF& polygon, const QBrush& brush, Qt::FillRule rule)
{
    CanvasRecord& r = add(CanvasRecord::Kind::FillPolygon);
    r.polygons = {mapped(polygon)};
    r.rect = r.polygons.first().boundingRect();
    r.brush = brush;
    r.colour = brushColour(brush);
    r.rule = rule;
    r.closed = true;
}

void RecordingCanvas::fillPolygons(const QList<QPolygonF>& polygons, const QBrush& brush, Qt::FillRule rule)
{
    CanvasRecord& r = add(CanvasRecord::Kind::FillPolygon);
    for (const QPolygonF& polygon : polygons) {
        r.polygons.append(mapped(polygon));
        r.rect = r.rect.united(r.polygons.last().boundingRect());
    }
    r.brush = brush;
    r.colour = brushColour(brush);
    r.rule = rule;
    r.closed = true;
}

void RecordingCanvas::strokePolyline(const QPolygonF& points, const QPen& pen, bool closed)
{
    CanvasRecord& r = add(CanvasRecord::Kind::StrokePolyline);
    r.polygons = {mapped(points)};
    r.rect = r.polygons.first().boundingRect();
    r.pen = pen;
    r.colour = pen.color();
    r.closed = closed;
}

void RecordingCanvas::fillPath(const QPainterPath& path, const QBrush& brush)
{
    CanvasRecord& r = add(CanvasRecord::Kind::FillPath);
    const QPainterPath moved = path.translated(m_state.offset);
    r.polygons = moved.toSubpathPolygons();
    r.rect = moved.boundingRect();
    r.brush = brush;
    r.colour = brushColour(brush);
    r.rule = path.fillRule();
    r.closed = true;
}

void RecordingCanvas::strokePath(const QPainterPath& path, const QPen& pen)
{
    CanvasRecord& r = add(CanvasRecord::Kind::StrokePath);
    const QPainterPath moved = path.translated(m_state.offset);
    r.polygons = moved.toSubpathPolygons();
    r.rect = moved.boundingRect();
    r.pen = pen;
    r.colour = pen.color();
}

void RecordingCanvas::drawText(const QPointF& topLeft, const QString& text, const QColor& colour)
{
    CanvasRecord& r = add(CanvasRecord::Kind::Text);
    r.rect = QRectF(topLeft + m_state.offset, QSizeF(textWidth(text), textHeight()));
    r.polygons = {QPolygonF({r.rect.topLeft()})};
    r.text = text;
    r.colour = colour;
}

void RecordingCanvas::drawTextRotated(const QPointF& topLeft, const QString& text, qreal degrees,
                                      const QColor& colour)
{
    CanvasRecord& r = add(CanvasRecord::Kind::RotatedText);
    const QPointF origin = topLeft + m_state.offset;
    QTransform turn;
    turn.translate(origin.x(), origin.y());
    turn.rotate(-degrees);
    const QPolygonF box = turn.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(textWidth(text), textHeight()))));
    r.polygons = {box};
    r.rect = box.boundingRect();
    r.text = text;
    r.degrees = degrees;
    r.colour = colour;
}

void RecordingCanvas::drawImage(const QRectF& target, const QImage& image, const QRectF& source)
{
    CanvasRecord& r = add(CanvasRecord::Kind::Image);
    r.rect = mapped(target);
    r.polygons = {rectPolygon(r.rect)};
    r.image = image;
    r.source = source.isNull() ? QRectF(image.rect()) : source;
}

std::vector<CanvasRecord> RecordingCanvas::recordsOf(CanvasRecord::Kind kind) const
{
    std::vector<CanvasRecord> found;
    for (const CanvasRecord& r : m_records)
        if (r.kind == kind)
            found.push_back(r);
    return found;
}

int RecordingCanvas::count(CanvasRecord::Kind kind) const
{
    int n = 0;
    for (const CanvasRecord& r : m_records)
        n += r.kind == kind ? 1 : 0;
    return n;
}

QStringList RecordingCanvas::texts() const
{
    QStringList found;
    for (const CanvasRecord& r : m_records)
        if (r.kind == CanvasRecord::Kind::Text || r.kind == CanvasRecord::Kind::RotatedText)
            found << r.text;
    return found;
}

const CanvasRecord* RecordingCanvas::findText(const QString& text) const
{
    for (const CanvasRecord& r : m_records)
        if ((r.kind == CanvasRecord::Kind::Text || r.kind == CanvasRecord::Kind::RotatedText) && r.text == text)
            return &r;
    return nullptr;
}

QList<QColor> RecordingCanvas::colours() const
{
    QList<QColor> found;
    for (const CanvasRecord& r : m_records)
        found << r.colour;
    return found;
}
