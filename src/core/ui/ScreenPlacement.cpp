#include "core/ui/ScreenPlacement.h"

#include <limits>

namespace {

QRect fitRightBottom(QRect form, const QRect& area)
{
    // QRect's right() is one less than left + width; the rules use the edge.
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();
    if (form.x() + form.width() > areaRight - kScreenMargin)
        form.moveLeft(areaRight - form.width() - kScreenMargin);
    if (form.y() + form.height() > areaBottom - kScreenMargin)
        form.moveTop(areaBottom - form.height() - kScreenMargin);
    return form;
}

qint64 distanceSquared(const QRect& r, const QPoint& p)
{
    const qint64 dx = p.x() < r.x() ? r.x() - p.x() : (p.x() >= r.x() + r.width() ? p.x() - (r.x() + r.width() - 1) : 0);
    const qint64 dy = p.y() < r.y() ? r.y() - p.y() : (p.y() >= r.y() + r.height() ? p.y() - (r.y() + r.height() - 1) : 0);
    return dx * dx + dy * dy;
}

} // namespace

QRect KeepRectOnScreen(const QRect& form, const QRect& area, bool nearestMonitor)
{
    QRect r = fitRightBottom(form, area);
    if (r.x() < area.x() + kScreenMargin)
        r.moveLeft(area.x() + kScreenMargin);
    if (r.y() < area.y() + kScreenMargin)
        r.moveTop(area.y() + kScreenMargin);
    if (nearestMonitor)
        r = fitRightBottom(r, area);
    return r;
}

QRect ExpectedFrame(const QRect& frame, const QRect& geometry, const QMargins& typicalFrame)
{
    if (frame != geometry)
        return frame;
    return QRect(frame.topLeft(), frame.size() + QSize(typicalFrame.left() + typicalFrame.right(),
                                                       typicalFrame.top() + typicalFrame.bottom()));
}

QRect ChooseWorkArea(const QPoint& topLeft, const QList<QRect>& workAreas, int primary, bool nearestMonitor)
{
    if (workAreas.isEmpty())
        return QRect();
    const int primaryIndex = (primary >= 0 && primary < workAreas.size()) ? primary : 0;
    if (!nearestMonitor)
        return workAreas.at(primaryIndex);
    int best = primaryIndex;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < workAreas.size(); ++i) {
        const qint64 d = distanceSquared(workAreas.at(i), topLeft);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return workAreas.at(best);
}

QPoint CentredTopLeft(const QRect& outer, const QSize& size)
{
    return QPoint(outer.x() + outer.width() / 2 - size.width() / 2,
                  outer.y() + outer.height() / 2 - size.height() / 2);
}

QPoint AnchoredTopLeft(const DialogAnchor& anchor, const QSize& size, const QRect& mainWindow)
{
    if (!anchor.isSet())
        return CentredTopLeft(mainWindow, size);
    if (anchor.centre)
        return anchor.point - QPoint(size.width() / 2, size.height() / 2);
    return anchor.point;
}

DialogAnchor AnchorAtForm(const QRect& formFrame)
{
    return {QPoint(formFrame.x() + formFrame.width() / 2, formFrame.y() + formFrame.height() / 2), true};
}

DialogAnchor AnchorAtPoint(const QPoint& point)
{
    return {point - QPoint(50, 50), false};
}

bool ChoiceTextNeedsWideDialog(int textHeight, const QRect& workArea)
{
    return textHeight >= workArea.height() / 3 * 2;
}

int ChoiceWideDialogWidth(const QRect& workArea)
{
    return workArea.width() / 3 * 2;
}
