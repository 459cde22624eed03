// The section tabs' placement: centring, gaps, hidden tabs and the enabled
// state that follows the section titles.
#include "filepage/TabStrip.h"

#include <gtest/gtest.h>

namespace {

std::vector<TabPlacement> Strip(int count)
{
    std::vector<TabPlacement> tabs(static_cast<std::size_t>(count));
    tabs[0].width = 42;
    for (TabPlacement& t : tabs) {
        t.titleVisible = true;
    }
    return tabs;
}

} // namespace

TEST(TabStrip, ThreeVisibleTabsCentredSixPixelsApartAsWideAsTheFirst)
{
    std::vector<TabPlacement> tabs = Strip(11);
    for (size_t i = 0; i < 3; ++i)
        tabs[i].visible = true;
    // The first pass centres with the widths the tabs had (42 + 50 + 50);
    // from the second on all are as wide as the first.
    ColocarPestanas(tabs, 600);
    EXPECT_EQ(tabs[0].left, (600 - (42 + 6 + 50 + 6 + 50 + 6)) / 2);
    ColocarPestanas(tabs, 600);
    const int row = 3 * 42 + 2 * 6;
    EXPECT_EQ(tabs[0].left, (600 - row - 6) / 2);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(tabs[i].width, 42);
        EXPECT_EQ(tabs[i].left, tabs[i - 1].left + 42 + 6);
    }
    // Centred: the gap after the row equals the one before it (the trailing
    // gap counted once).
    EXPECT_EQ(600 - (tabs[2].left + 42) - 6, tabs[0].left);
}

TEST(TabStrip, HiddenTabTakesNoRoomAndRepaintsOnlyOnChange)
{
    std::vector<TabPlacement> tabs = Strip(5);
    tabs[0].visible = tabs[1].visible = tabs[3].visible = true;
    tabs[2].visible = false;
    tabs[2].titleVisible = false;
    tabs[4].hasTitle = false;
    ColocarPestanas(tabs, 500);
    EXPECT_EQ(tabs[3].left, tabs[1].left + tabs[1].width + 6);
    EXPECT_EQ(tabs[2].tag, -1);
    EXPECT_TRUE(tabs[2].repaint);
    EXPECT_FALSE(tabs[1].repaint);
    EXPECT_EQ(tabs[4].tag, -1);
    EXPECT_FALSE(tabs[4].repaint);

    // A second pass with nothing changed repaints nothing.
    ColocarPestanas(tabs, 500);
    for (const TabPlacement& t : tabs)
        EXPECT_FALSE(t.repaint);

    // The title shown again: enabled and repainted once; a pressed tab
    // (state 100) counts as enabled.
    tabs[2].titleVisible = true;
    tabs[1].tag = 100;
    ColocarPestanas(tabs, 500);
    EXPECT_EQ(tabs[2].tag, 0);
    EXPECT_TRUE(tabs[2].repaint);
    EXPECT_EQ(tabs[1].tag, 100);
    EXPECT_FALSE(tabs[1].repaint);
}
