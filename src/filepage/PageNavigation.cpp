/*
 * Works out where the page should move to, without touching the window. The offset is 0 at the top
 * and turns negative further down the page. MovimientoDeTecla answers with a tab name or an
 * unclamped offset, which still needs LimitaObjetivoDeScroll, while ObjetivoDeTira clamps its own
 * result.
 */
#include "filepage/PageNavigation.h"

#include "core/NumberText.h"

#include <Qt>

#include <algorithm>
#include <cmath>

int LimitaObjetivoDeScroll(int target, int ofsetYMax)
{
    // With ofsetYMax 500, -700 becomes -500 and 40 becomes 0. The outer min must come last: a
    // negative ofsetYMax makes the lower bound positive, and only min brings it back to 0.
    return std::min(0, std::max(target, -ofsetYMax));
}

int PasoDeScroll(int offset, int target)
{
    // From 0 towards -300 the steps give -100, then -167. One pixel away the result is the offset
    // itself, so an unchanged offset marks the end of the movement.
    return int(RoundHalfEvenInt((2.0 * offset + target) / 3.0));
}

namespace {

int ActiveTab(const std::vector<PageTabState>& tabs)
{
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].tag == 100)
            return int(i);
    return -1;
}

} // namespace

PageKeyMove MovimientoDeTecla(int key, int offset, int halfWindow, const std::vector<PageTabState>& tabs)
{
    PageKeyMove move;
    const QString first = QStringLiteral("BtnVRPestaña1");
    const QString last = QStringLiteral("BtnVRPestaña12");
    const int active = ActiveTab(tabs);
    const QString activeName = active >= 0 ? tabs[size_t(active)].name : QString();
    if (key == Qt::Key_PageUp) {
        if (activeName == first) {
            key = Qt::Key_Up;
        } else {
            move.handled = true;
            move.tab = first;
            // The loop has no break, so the last normal tab before the active one wins; with no
            // active tab the whole list is searched.
            const int end = active < 0 ? int(tabs.size()) : active;
            for (int i = 0; i < end; ++i)
                if (tabs[size_t(i)].tag == 0)
                    move.tab = tabs[size_t(i)].name;
            return move;
        }
    } else if (key == Qt::Key_PageDown) {
        if (activeName == last) {
            key = Qt::Key_Down;
        } else {
            move.handled = true;
            if (active < 0) {
                move.tab = last;
                return move;
            }
            // Stays the answer when no normal tab follows the active one, so the walk wraps round
            // to the start.
            move.tab = first;
            for (size_t i = size_t(active) + 1; i < tabs.size(); ++i) {
                if (tabs[i].tag == 0) {
                    move.tab = tabs[i].name;
                    break;
                }
            }
            return move;
        }
    }
    switch (key) {
    case Qt::Key_Up: move.target = offset + halfWindow; break;
    case Qt::Key_Down: move.target = offset - halfWindow; break;
    case Qt::Key_Home: move.target = offset + 100000; break;
    case Qt::Key_End: move.target = offset - 100000; break;
    default: return move;
    }
    move.handled = true;
    move.scroll = true;
    return move;
}

int ObjetivoDeTira(int y, int stripWidth, int sbxWidth, int sbxHeight, int ofsetYMax)
{
    if (stripWidth <= 0)
        return 0;
    // In a strip 100 wide for a page 1000 wide and a view 600 high, y = 50 is page row 500; less
    // half the view, the target is -200.
    const int target = -int(std::lround(double(y) * sbxWidth / stripWidth - sbxHeight / 2.0));
    return LimitaObjetivoDeScroll(target, ofsetYMax);
}

std::array<QRect, 4> MarcoDeTira(int stripWidth, int sbxWidth, int sbxHeight, int offset)
{
    if (sbxWidth <= 0)
        return {};
    const double r = double(stripWidth) / sbxWidth;
    const int y = int(std::lround(r * -offset));
    const int h = int(std::lround(r * sbxHeight));
    const int c = stripWidth;
    // The sides start one row below the top line and end one row above the bottom line, which
    // leaves the four corner pixels unpainted.
    return {QRect(0, y + 1, 1, h - 1), QRect(c - 1, y + 1, 1, h - 1), QRect(1, y, c - 2, 1), QRect(1, y + h, c - 2, 1)};
}
