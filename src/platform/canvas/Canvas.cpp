#include "platform/canvas/Canvas.h"

void Canvas::drawTextInRect(const QRectF& rect, Qt::Alignment alignment, const QString& text, const QColor& colour)
{
    const qreal width = textWidth(text);
    const qreal height = textHeight();
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    qreal y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - height;
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - height) / 2;
    drawText(QPointF(x, y), text, colour);
}

void Canvas::drawImage(const QPointF& topLeft, const QImage& image)
{
    drawImage(QRectF(topLeft, QSizeF(image.size())), image);
}

void Canvas::fillEllipse(const QRectF& rect, const QBrush& brush)
{
    QPainterPath path;
    path.addEllipse(rect);
    fillPath(path, brush);
}

void Canvas::strokeEllipse(const QRectF& rect, const QPen& pen)
{
    QPainterPath path;
    path.addEllipse(rect);
    strokePath(path, pen);
}

void Canvas::fillRoundedRect(const QRectF& rect, qreal radius, const QBrush& brush)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    fillPath(path, brush);
}

void Canvas::strokeRoundedRect(const QRectF& rect, qreal radius, const QPen& pen)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    strokePath(path, pen);
}
