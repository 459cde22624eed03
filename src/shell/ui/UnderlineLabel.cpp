/*
 * Changes the label's own font when the pointer enters or leaves, and runs the callback, if set,
 * when the left button is released inside the label.
 */
#include "shell/ui/UnderlineLabel.h"

#include <QMouseEvent>

void UnderlineLabel::enterEvent(QEnterEvent*)
{
    setUnderline(true);
}

void UnderlineLabel::leaveEvent(QEvent*)
{
    setUnderline(false);
}

void UnderlineLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
        clicked();
}

void UnderlineLabel::setUnderline(bool on)
{
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}
