#pragma once
// A resize bar on the edge of a panel of the diet window: lit while the
// pointer is over it; a drag with the left button reports the pointer's
// travel since the press, and the release reports the end of the drag.

#include "uikit/ui/ChromeBars.h"

#include <functional>

class PanelResizeBar : public SeparatorBar
{
public:
    // Horizontal: the bar stands on a side edge and resizes the width.
    PanelResizeBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Travel along the bar's axis since the last step (x for a horizontal bar).
    std::function<void(int delta)> onDrag;
    std::function<void()> onRelease;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation m_orientation;
    QPoint m_ini;
    bool m_dragging = false;
};
