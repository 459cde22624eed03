#pragma once
// Small painted pieces of the windows' chrome: the separator bars of the
// bottom bars and side bars, the corner that resizes a dialog without a
// frame, and the drag cursor of the small input dialogs.

#include <QCursor>
#include <QWidget>

// A separator or splitter bar (`Gen_BarraSep_OnBitmapResize`): plain in its
// own colour; lit in ColorRelleno while the pointer is over it
// (`Gen_BarraSep_OnMouseEnter`), plain again when it leaves.
class SeparatorBar : public QWidget
{
public:
    explicit SeparatorBar(QWidget* parent = nullptr);
    void SetColour(const QColor& colour);
    QColor Colour() const { return m_colour; }
    bool IsLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_colour;
    bool m_lit = false;
};

// The corner that resizes a border-less dialog (`BtnWindowResizeResize`):
// its colour, a one-pixel black frame and both diagonals.
class WindowResizeCorner : public QWidget
{
public:
    explicit WindowResizeCorner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The cursor shown while items are dragged to be copied ("CAT_DRAG_COPY"):
// the arrow with a small plus sign, made once for the run.
const QCursor& DragCopyCursor();
