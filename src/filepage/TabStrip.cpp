/*
 * Lays out a row of tabs in one pass, chaining each position from the last visible tab and
 * flagging the tabs whose painted state flips.
 */
#include "filepage/TabStrip.h"

#include <cstddef>

void ColocarPestanas(std::vector<TabPlacement>& tabs, int clientWidth)
{
    if (tabs.empty())
        return;
    TabPlacement& first = tabs.front();
    // Each visible tab's width plus the gap, with the widths before the pass.
    int sum = 0;
    for (const TabPlacement& t : tabs)
        if (t.visible)
            sum += t.width + t.top;
    first.left = (clientWidth - sum) / 2;
    const TabPlacement* last = &first;
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        TabPlacement& t = tabs[i];
        t.repaint = false;
        // Both sides of the test below match when the painted state contradicts the title, so a
        // pressed or hover tag on an enabled tab survives.
        if (!t.hasTitle) {
            t.tag = -1;
        } else if ((t.tag == -1) == t.titleVisible) {
            t.tag = t.titleVisible ? 0 : -1;
            t.repaint = true;
        }
        t.left = last->left + last->width + first.top;
        t.width = first.width;
        if (t.visible)
            last = &t;
    }
}
