// The file page's navigation rules: the eased scroll's steps, targets
// clamped to the page, the keyboard's targets and the section-tab walk of
// Page Up and Page Down, and the scroll strip's target for a click.
#include "filepage/PageNavigation.h"

#include <gtest/gtest.h>

namespace {

TEST(PageNavigation, EasedStepsFromTheTopToMinus900)
{
    std::vector<int> offsets;
    int offset = 0;
    while (std::abs(-900 - offset) > 1) {
        offset = PasoDeScroll(offset, -900);
        offsets.push_back(offset);
    }
    const std::vector<int> expected = {-300, -500, -633, -722, -781, -821, -847, -865,
                                       -877, -885, -890, -893, -895, -897, -898, -899};
    EXPECT_EQ(offsets, expected);
}

TEST(PageNavigation, KeysAndClamping)
{
    const std::vector<PageTabState> none;
    const struct
    {
        int key;
        int offset;
        int max;
        int expected;
    } cases[] = {
        {Qt::Key_Down, 0, 5000, -400},   {Qt::Key_Up, -1000, 5000, -600}, {Qt::Key_Up, -100, 5000, 0},
        {Qt::Key_Home, -4000, 5000, 0},  {Qt::Key_End, 0, 5000, -5000},  {Qt::Key_End, 0, 250000, -100000},
        {Qt::Key_Down, 0, 0, 0},         {Qt::Key_End, 0, -40, 0},        // a page shorter than the view
    };
    for (const auto& c : cases) {
        const PageKeyMove m = MovimientoDeTecla(c.key, c.offset, 400, none);
        EXPECT_TRUE(m.handled && m.scroll) << c.key;
        EXPECT_EQ(LimitaObjetivoDeScroll(m.target, c.max), c.expected) << c.key << " " << c.offset;
    }
    EXPECT_FALSE(MovimientoDeTecla(Qt::Key_A, 0, 400, none).handled);
}

TEST(PageNavigation, PageKeysWalkTheTabs)
{
    const auto tabs = [](std::initializer_list<int> tags) {
        std::vector<PageTabState> out;
        const int numbers[] = {1, 2, 3, 7, 11, 12};
        int i = 0;
        for (int tag : tags)
            out.push_back({QStringLiteral("BtnVRPestaña") + QString::number(numbers[i++]), tag});
        return out;
    };
    const struct
    {
        int key;
        std::vector<PageTabState> tabs;
        const char* tab; // empty: a half-window scroll
        int target;
    } cases[] = {
        {Qt::Key_PageDown, tabs({100, 0, 0, 0, 0, 0}), "BtnVRPestaña2", 0},
        {Qt::Key_PageDown, tabs({0, 100, -1, 0, 0, 0}), "BtnVRPestaña7", 0},  // a disabled tab is passed
        {Qt::Key_PageDown, tabs({0, 0, 0, 0, 100, -1}), "BtnVRPestaña1", 0},  // none after it
        {Qt::Key_PageDown, tabs({0, 0, 0, 0, 0, 0}), "BtnVRPestaña12", 0},    // none active
        {Qt::Key_PageDown, tabs({0, 0, 0, 0, 0, 100}), "", -500},            // the last: scrolls
        {Qt::Key_PageUp, tabs({0, 99, 0, 100, 0, 0}), "BtnVRPestaña3", 0},    // a fading tab is passed
        {Qt::Key_PageUp, tabs({-1, 0, 100, 0, 0, 0}), "BtnVRPestaña2", 0},
        {Qt::Key_PageUp, tabs({0, 100, 0, 0, 0, 0}), "BtnVRPestaña1", 0},
        {Qt::Key_PageUp, tabs({100, 0, 0, 0, 0, 0}), "", -100},              // the first: scrolls
    };
    for (const auto& c : cases) {
        const PageKeyMove m = MovimientoDeTecla(c.key, -300, 200, c.tabs);
        EXPECT_TRUE(m.handled);
        EXPECT_EQ(m.tab, QString::fromUtf8(c.tab));
        if (!*c.tab) {
            EXPECT_TRUE(m.scroll);
            EXPECT_EQ(m.target, c.target);
        }
    }
}

TEST(PageNavigation, StripClickCentresThePoint)
{
    // A strip 80 px wide for a page 1200 px wide and 600 high: k = 1/15.
    EXPECT_EQ(ObjetivoDeTira(0, 80, 1200, 600, 3000), 0);
    EXPECT_EQ(ObjetivoDeTira(100, 80, 1200, 600, 3000), -1200);
    EXPECT_EQ(ObjetivoDeTira(790, 80, 1200, 600, 3000), -3000);
    EXPECT_EQ(ObjetivoDeTira(100, 0, 1200, 600, 3000), 0);
}

TEST(PageNavigation, StripFrameOfTheView)
{
    // k = 80 / 1200: 600 px in view at offset -1200 -> y 80, h 40.
    const auto shapes = MarcoDeTira(80, 1200, 600, -1200);
    EXPECT_EQ(shapes[0], QRect(0, 81, 1, 39));
    EXPECT_EQ(shapes[1], QRect(79, 81, 1, 39));
    EXPECT_EQ(shapes[2], QRect(1, 80, 78, 1));
    EXPECT_EQ(shapes[3], QRect(1, 120, 78, 1));
    for (const QRect& r : MarcoDeTira(80, 0, 600, 0))
        EXPECT_TRUE(r.isNull());
}

} // namespace
