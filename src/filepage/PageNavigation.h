#pragma once
// The rules of moving through the file page, apart from the window: the
// eased scroll's step, the clamping of a scroll target, the keyboard's
// targets and the walk of the section tabs for Page Up and Page Down, and
// the scroll strip's target for a point of the strip.

#include <QRect>
#include <QString>

#include <array>

#include <vector>

// A target raised to the page's end (-ofsetYMax) and then lowered to the
// top (0): on a page shorter than the view every target becomes 0.
int LimitaObjetivoDeScroll(int target, int ofsetYMax);

// One step of the eased scroll: a third of the way to the target, halves
// rounded to even.
int PasoDeScroll(int offset, int target);

// A section tab as the keyboard sees it: its name and state (`Tag`: 0
// normal, 100 active, 99 fading, -1 disabled).
struct PageTabState
{
    QString name;
    int tag = 0;
};

// The keyboard's move for a key without Ctrl: a scroll target, or a tab to
// click (Page Up and Page Down walk the tabs), or nothing.
struct PageKeyMove
{
    bool handled = false;
    bool scroll = false;
    int target = 0;   // unclamped
    QString tab;      // the tab to click
};
// Keys are Qt::Key values; `halfWindow` is half the window's height.
PageKeyMove MovimientoDeTecla(int key, int offset, int halfWindow, const std::vector<PageTabState>& tabs);

// The strip's target for a mouse at y in a strip `stripWidth` wide: the
// clicked point comes to the middle of the view.
int ObjetivoDeTira(int y, int stripWidth, int sbxWidth, int sbxHeight, int ofsetYMax);

// The strip's frame of the part of the page in view (`Shp1` to `Shp4`):
// left, right, top and bottom one-pixel shapes for a strip `stripWidth`
// wide over a page `sbxWidth` x `sbxHeight` at the offset. All empty when
// the page has no width.
std::array<QRect, 4> MarcoDeTira(int stripWidth, int sbxWidth, int sbxHeight, int offset);
