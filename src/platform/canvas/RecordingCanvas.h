#pragma once
// A canvas that draws nothing and keeps every call, for tests: which shapes
// with which points, in which colours, which texts where. Points are kept
// in surface coordinates (the translation in force applied), text is
// measured with FixedFontMetrics unless other metrics are given, so the
// results do not depend on the fonts installed.

#include "platform/canvas/Canvas.h"

#include <QStringList>

#include <memory>
#include <vector>

struct CanvasRecord
{
    enum class Kind
    {
        Clear,
        FillRect,
        StrokeRect,
        Line,
        FillPolygon,
        StrokePolyline,
        FillPath,
        StrokePath,
        Text,
        RotatedText,
        Image,
    };

    Kind kind = Kind::Clear;
    // The shape's outlines: one polygon for a rectangle (its four corners),
    // a line (its two ends), a polygon or a polyline; one per polygon of
    // fillPolygons; a path's subpaths flattened into polygons.
    QList<QPolygonF> polygons;
    // Bounding rectangle of the shape; the text's line box; the image target.
    QRectF rect;
    // The fill colour of a fill (the first stop of a gradient), the pen
    // colour of a stroke, the text colour or the clear colour.
    QColor colour;
    QBrush brush;
    QPen pen;
    Qt::FillRule rule = Qt::OddEvenFill;
    bool closed = false;
    QString text;
    QFont font;
    qreal degrees = 0;
    QImage image;
    QRectF source;
    // The state in force: opacity, antialiasing and, when clipped is set,
    // the clip in surface coordinates (empty when clips did not meet).
    qreal opacity = 1.0;
    bool antialiased = true;
    bool clipped = false;
    QRectF clip;

    // All the points of the shape, in order.
    QPolygonF points() const;
};

class RecordingCanvas : public Canvas
{
public:
    explicit RecordingCanvas(const QSize& size = QSize(200, 100),
                             std::shared_ptr<const FontMetricsSource> metrics = {});

    QSize size() const override { return m_size; }
    void save() override;
    void restore() override;
    void translate(const QPointF& offset) override;
    void clipRect(const QRectF& rect) override;
    void setOpacity(qreal opacity) override;
    void setAntialiasing(bool on) override;
    void setFont(const QFont& font) override;
    QFont font() const override { return m_state.font; }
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
    void drawText(const QPointF& topLeft, const QString& text, const QColor& colour) override;
    void drawTextRotated(const QPointF& topLeft, const QString& text, qreal degrees, const QColor& colour) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source = QRectF()) override;
    using Canvas::drawImage;

    // What was drawn, in order.
    const std::vector<CanvasRecord>& records() const { return m_records; }
    std::vector<CanvasRecord> recordsOf(CanvasRecord::Kind kind) const;
    int count(CanvasRecord::Kind kind) const;
    // The texts drawn (plain and turned), in order.
    QStringList texts() const;
    // The first record of a text equal to the one given; null when none.
    const CanvasRecord* findText(const QString& text) const;
    // The colours of every record, in order.
    QList<QColor> colours() const;
    // Forgets what was drawn (the state stays).
    void reset() { m_records.clear(); }

private:
    struct State
    {
        QPointF offset;
        bool clipped = false;
        QRectF clip;
        qreal opacity = 1.0;
        bool antialiased = true;
        QFont font;
    };

    CanvasRecord& add(CanvasRecord::Kind kind);
    QPolygonF mapped(const QPolygonF& polygon) const;
    QRectF mapped(const QRectF& rect) const;

    QSize m_size;
    std::shared_ptr<const FontMetricsSource> m_metrics;
    State m_state;
    std::vector<State> m_saved;
    std::vector<CanvasRecord> m_records;
};
