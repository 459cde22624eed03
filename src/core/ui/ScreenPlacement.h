#pragma once
// Where run-time windows go: the keep-on-screen rule, the choice of work area,
// centring and the anchor of the next choice dialog. Plain arithmetic on
// rectangles, so that one- and two-monitor cases are tested without windows.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

constexpr int kScreenMargin = 15;

// Moves `form` inside `area` with a 15-pixel margin: right and bottom first,
// then left and top, and with `nearestMonitor` the right and bottom once more.
QRect KeepRectOnScreen(const QRect& form, const QRect& area, bool nearestMonitor);

// The rectangle a window will take on screen, frame included. `frame` and
// `geometry` are what the window reports: until the window manager has framed
// it they are equal, and the frame is taken to be `typicalFrame` (that of a
// window already framed), put at the same top-left corner, since a window's
// position is its frame's.
QRect ExpectedFrame(const QRect& frame, const QRect& geometry, const QMargins& typicalFrame);

// The work area a window at `topLeft` is kept in: with `nearestMonitor` the
// area of the monitor nearest to that point, else the primary one.
// `workAreas` lists the monitors' work areas; `primary` indexes the primary.
QRect ChooseWorkArea(const QPoint& topLeft, const QList<QRect>& workAreas, int primary, bool nearestMonitor);

// The top-left corner that centres a window of `size` on `outer` (integer
// halves truncated, as the dialogs always did).
QPoint CentredTopLeft(const QRect& outer, const QSize& size);

// The anchor of the next choice dialog: (0, 0) means none. With `centre` the
// dialog is centred on the point, else its top-left corner goes there.
struct DialogAnchor
{
    QPoint point;
    bool centre = false;
    bool isSet() const { return !point.isNull(); }
};

// The top-left corner of a dialog of `size`: centred on `mainWindow` without
// an anchor, else at or centred on the anchor point.
QPoint AnchoredTopLeft(const DialogAnchor& anchor, const QSize& size, const QRect& mainWindow);

// The anchor for a form (its centre, centre flag on) and for a control or the
// mouse (the point moved 50 pixels up and left, centre flag off).
DialogAnchor AnchorAtForm(const QRect& formFrame);
DialogAnchor AnchorAtPoint(const QPoint& point);

// The choice dialog is 400 wide; a text label reaching two thirds of the work
// area's height widens it to two thirds of the work area's width.
constexpr int kChoiceDialogWidth = 400;
bool ChoiceTextNeedsWideDialog(int textHeight, const QRect& workArea);
int ChoiceWideDialogWidth(const QRect& workArea);
