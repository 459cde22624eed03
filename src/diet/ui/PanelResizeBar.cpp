/*
 * Turns the left button's press, moves and release on the bar into onDrag and onRelease calls. The
 * press has to come first, because it sets the starting point and the flag that the other two
 * handlers test.
 */
#include "diet/ui/PanelResizeBar.h"

#include <QMouseEvent>

PanelResizeBar::PanelResizeBar(Qt::Orientation orientation, QWidget* parent)
    : SeparatorBar(parent), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal) {
        setFixedWidth(8);
        setCursor(Qt::SplitHCursor);
    } else {
        setFixedHeight(8);
        setCursor(Qt::SplitVCursor);
    }
}

void PanelResizeBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Global positions: the bar moves with the panel it resizes.
    m_ini = event->globalPosition().toPoint();
    m_dragging = true;
}

void PanelResizeBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->globalPosition().toPoint();
    const int delta = m_orientation == Qt::Horizontal ? pos.x() - m_ini.x() : pos.y() - m_ini.y();
    // The reference point moves on with each step: positions 100, 103 and 101 report 3 and then
    // -2.
    m_ini = pos;
    if (delta != 0 && onDrag)
        onDrag(delta);
}

void PanelResizeBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    if (onRelease)
        onRelease();
}
