#pragma once
// The painting layer: every painter of the system draws through this
// interface. ImageCanvas paints with QPainter on a 32-bit image (or on any
// QPainter, PainterCanvas); RecordingCanvas keeps the calls so that tests
// read the shapes, points, colours and texts a painter drew, measured with a
// fixed-width fake font.
//
// Coordinates are pixels with (0, 0) at the top-left corner. Colours carry
// their alpha: a translucent colour blends. Shapes are antialiased unless
// setAntialiasing(false) asks for crisp edges.

#include "platform/canvas/FontMetricsSource.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>

class Canvas
{
public:
    virtual ~Canvas() = default;

    // Size of the drawing surface in pixels.
    virtual QSize size() const = 0;

    // State. save() and restore() nest and cover the translation, the clip,
    // the opacity, the antialiasing switch and the font.
    virtual void save() = 0;
    virtual void restore() = 0;
    // Moves the origin of what is drawn after it.
    virtual void translate(const QPointF& offset) = 0;
    // Narrows the clip to the rectangle (intersected with the clip in force).
    virtual void clipRect(const QRectF& rect) = 0;
    // Multiplies the alpha of everything drawn after it (0 to 1).
    virtual void setOpacity(qreal opacity) = 0;
    virtual void setAntialiasing(bool on) = 0;
    virtual void setFont(const QFont& font) = 0;
    virtual QFont font() const = 0;
    virtual const FontMetricsSource& metrics() const = 0;

    // Replaces every pixel within the clip with the colour, alpha included
    // (Qt::transparent clears the surface).
    virtual void clear(const QColor& colour) = 0;

    virtual void fillRect(const QRectF& rect, const QBrush& brush) = 0;
    // The outline of the rectangle, the pen centred on its edges.
    virtual void strokeRect(const QRectF& rect, const QPen& pen) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to, const QPen& pen) = 0;
    // A closed polygon filled by the rule (Qt::OddEvenFill or Qt::WindingFill).
    virtual void fillPolygon(const QPolygonF& polygon, const QBrush& brush, Qt::FillRule rule) = 0;
    // Several closed polygons filled as one shape, so that with the even-odd
    // rule an inner polygon cuts a hole.
    virtual void fillPolygons(const QList<QPolygonF>& polygons, const QBrush& brush, Qt::FillRule rule) = 0;
    // The line through the points, closed back to the first when asked.
    virtual void strokePolyline(const QPolygonF& points, const QPen& pen, bool closed) = 0;
    // A path (curves included), filled by the path's own fill rule.
    virtual void fillPath(const QPainterPath& path, const QBrush& brush) = 0;
    virtual void strokePath(const QPainterPath& path, const QPen& pen) = 0;

    // Text in the canvas font with the top-left corner of its line box at
    // the point (the base line lies one ascent below).
    virtual void drawText(const QPointF& topLeft, const QString& text, const QColor& colour) = 0;
    // Text turned about the point by the angle in degrees, counter-clockwise
    // on the screen; the point is the top-left corner of the unturned text.
    virtual void drawTextRotated(const QPointF& topLeft, const QString& text, qreal degrees, const QColor& colour) = 0;

    // The image (or its source part) scaled into the target rectangle,
    // blended by its alpha.
    virtual void drawImage(const QRectF& target, const QImage& image, const QRectF& source = QRectF()) = 0;

    // Helpers built on the calls above.
    qreal textWidth(const QString& text) const { return metrics().width(font(), text); }
    qreal textHeight() const { return metrics().height(font()); }
    // One line of text placed in the rectangle by the alignment (left,
    // right or horizontal centre; top, bottom or vertical centre). The text
    // is not cut: callers cut it to the width first.
    void drawTextInRect(const QRectF& rect, Qt::Alignment alignment, const QString& text, const QColor& colour);
    void drawImage(const QPointF& topLeft, const QImage& image);
    void fillEllipse(const QRectF& rect, const QBrush& brush);
    void strokeEllipse(const QRectF& rect, const QPen& pen);
    // A rounded rectangle filled as the path of its outline; a canvas may
    // draw the same shape more directly.
    virtual void fillRoundedRect(const QRectF& rect, qreal radius, const QBrush& brush);
    void strokeRoundedRect(const QRectF& rect, qreal radius, const QPen& pen);
};

// Saves the canvas state and restores it when the scope ends.
class CanvasStateSaver
{
public:
    explicit CanvasStateSaver(Canvas& canvas) : m_canvas(canvas) { m_canvas.save(); }
    ~CanvasStateSaver() { m_canvas.restore(); }
    CanvasStateSaver(const CanvasStateSaver&) = delete;
    CanvasStateSaver& operator=(const CanvasStateSaver&) = delete;

private:
    Canvas& m_canvas;
};
