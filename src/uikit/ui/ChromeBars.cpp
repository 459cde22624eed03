#include "uikit/ui/ChromeBars.h"

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"

#include <QPainter>
#include <QPixmap>

SeparatorBar::SeparatorBar(QWidget* parent) : QWidget(parent), m_colour(Palette().ColorDialogo)
{
    setAttribute(Qt::WA_Hover, true);
}

void SeparatorBar::SetColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void SeparatorBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p, size());
    canvas.clear(m_lit ? Palette().ColorRelleno : m_colour);
}

void SeparatorBar::enterEvent(QEnterEvent*)
{
    m_lit = true;
    update();
}

void SeparatorBar::leaveEvent(QEvent*)
{
    m_lit = false;
    update();
}

WindowResizeCorner::WindowResizeCorner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(12, 12);
    setCursor(Qt::SizeFDiagCursor);
}

void WindowResizeCorner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p, size());
    canvas.setAntialiasing(false);
    canvas.clear(palette().color(QPalette::Window));
    const QPen black(Qt::black, 1);
    const qreal w = width() - 1, h = height() - 1;
    canvas.strokeRect(QRectF(0.5, 0.5, w, h), black);
    canvas.drawLine(QPointF(0, 0), QPointF(w, h), black);
    canvas.drawLine(QPointF(w, 0), QPointF(0, h), black);
}

const QCursor& DragCopyCursor()
{
    static const QCursor cursor = [] {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            ImageCanvas canvas(image);
            const QPolygonF arrow({{1, 1}, {1, 17}, {5, 13}, {8, 20}, {10, 19}, {7, 12}, {12, 12}});
            canvas.fillPolygon(arrow, QColor(Qt::white), Qt::WindingFill);
            canvas.strokePolyline(arrow, QPen(Qt::black, 1), true);
            const QRectF box(14, 16, 11, 11);
            canvas.fillRect(box, QColor(Qt::white));
            canvas.strokeRect(box, QPen(Qt::black, 1));
            canvas.drawLine(QPointF(17, 21.5), QPointF(22, 21.5), QPen(Qt::black, 1));
            canvas.drawLine(QPointF(19.5, 19), QPointF(19.5, 24), QPen(Qt::black, 1));
        }
        return QCursor(QPixmap::fromImage(image), 1, 1);
    }();
    return cursor;
}
