#pragma once
// TFramePaint32: a scrollable painted page. The owner draws the page through
// its drawing routine (OnPaint) with the write cursor of FramePaint32Page and
// registers click zones; the frame repaints on every resize, keeps the scroll
// offset, draws its own scroll bar, scrolls with the wheel, the arrows and the
// thumb, outlines the zone under the mouse and shows its hint, and folds
// collapsible sections when their markers are clicked. A click the frame
// handles itself (a section marker, an arrow) does not reach the owner.

#include "uikit/FramePaint32Page.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QTimer;

class TFramePaint32 : public QWidget, public FramePaint32Page
{
    Q_OBJECT
public:
    explicit TFramePaint32(QWidget* parent = nullptr);

    // The owner's mouse-down handling, run after the frame's own unless the
    // frame handled the click; it reads ZonaBajoElRaton and the zone's Id.
    std::function<void(TFramePaint32& frame, QMouseEvent* event)> OnMouseDown;

    // Repaints the page now (the bitmap's resize notification of the owner's code).
    void ImaBitmapResize();
    // The page as last painted.
    const QImage& PageImage() const { return m_image; }

    // Focus layer: outline over the page without repainting it.
    void PintaFoco(const QRect& r);
    void QuitaFoco();
    void PintaFocoTrasArrastre();

    // Wheel scrolling as a turn of the wheel does: delta < 0 scrolls down.
    void ImaMouseWheel(int delta, bool shiftOrButtonHeld = false);
    // Releases all zones.
    void DestroyTRV() { Focos.Empty(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void hover(const QPoint& pos);
    void arrowStep();
    void wheelStep();
    void endTimedScroll();
    QColor background() const;

    QImage m_image;
    QRect m_focus;
    bool m_firstResize = true;
    QTimer* m_arrowTimer = nullptr;
    int m_arrowDelta = 0;
    QTimer* m_wheelTimer = nullptr;
    int m_wheelDelta = 0;
    int m_wheelStepsLeft = 0;
    QPoint m_lastMouse;
};
