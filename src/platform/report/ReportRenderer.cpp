#include "platform/report/ReportRenderer.h"

#include "platform/canvas/ImageCanvas.h"

namespace report {

void renderPage(const PreparedPage& page, Canvas& canvas)
{
    canvas.fillRect(QRectF(QPointF(0, 0), page.size), Qt::white);
    for (const DisplayItem& item : page.items) {
        switch (item.kind) {
        case DisplayItem::Kind::Text:
            canvas.setFont(item.font);
            if (item.rotation != 0)
                canvas.drawTextRotated(item.rect.topLeft(), item.text, item.rotation, item.colour);
            else
                canvas.drawText(item.rect.topLeft(), item.text, item.colour);
            break;
        case DisplayItem::Kind::FillRect:
            canvas.fillRect(item.rect, item.brush);
            break;
        case DisplayItem::Kind::Line:
            canvas.drawLine(item.rect.topLeft(), item.rect.bottomRight(), item.pen);
            break;
        case DisplayItem::Kind::Rect:
            if (item.brush.style() != Qt::NoBrush)
                canvas.fillRect(item.rect, item.brush);
            if (item.pen.style() != Qt::NoPen)
                canvas.strokeRect(item.rect, item.pen);
            break;
        case DisplayItem::Kind::RoundRect:
            if (item.brush.style() != Qt::NoBrush)
                canvas.fillRoundedRect(item.rect, item.radius, item.brush);
            if (item.pen.style() != Qt::NoPen)
                canvas.strokeRoundedRect(item.rect, item.radius, item.pen);
            break;
        case DisplayItem::Kind::Ellipse:
            if (item.brush.style() != Qt::NoBrush)
                canvas.fillEllipse(item.rect, item.brush);
            if (item.pen.style() != Qt::NoPen)
                canvas.strokeEllipse(item.rect, item.pen);
            break;
        case DisplayItem::Kind::Image:
            canvas.drawImage(item.rect, item.image);
            break;
        }
    }
}

QImage renderPageImage(const PreparedPage& page, int width)
{
    const qreal scale = page.size.width() > 0 ? width / page.size.width() : 1.0;
    const QSize size(width, qMax(1, qRound(page.size.height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    PainterCanvas canvas(painter, page.size.toSize());
    renderPage(page, canvas);
    painter.end();
    return image;
}

} // namespace report
