#pragma once
// The row of section tabs above the file page (`PnlPestañasResize`,
// `ColocarPestaña`): the visible tabs centred in the panel, each as wide as
// the first, with the first tab's Top as the gap between them; a tab's
// enabled state follows whether its section's title is shown. Headless: the
// page reads the tabs' geometry and state, runs the placement and applies
// it, repainting the tabs whose state changed.

#include <vector>

struct TabPlacement
{
    bool visible = false;      // the tab is shown (a hidden tab takes no room)
    bool hasTitle = true;      // the tab has a section title element
    bool titleVisible = false; // that title is shown on the page
    int left = 0;
    int top = 6;
    int width = 50;
    // The painted button's state: -1 disabled, 0 enabled (or a pressed or
    // hover state of an enabled tab).
    int tag = 0;
    bool repaint = false; // set when the placement changed the state
};

// Places the tabs in order in a panel `clientWidth` wide. The first tab is
// centred from the widths the tabs have before the pass; its title is not
// consulted. Every later tab follows the last visible one.
void ColocarPestanas(std::vector<TabPlacement>& tabs, int clientWidth);
