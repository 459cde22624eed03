#include "support/QStringPrinter.h"
#include "core/ui/ScreenPlacement.h"

#include <gtest/gtest.h>

TEST(KeepRectOnScreen, OneMonitorTable)
{
    const QRect area(0, 0, 1920, 1040);
    struct Case
    {
        QRect form;
        bool nearest;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 100, 400, 300}, false, {100, 100}},          // inside: unchanged
        {{1700, 100, 400, 300}, false, {1920 - 400 - 15, 100}}, // past the right margin
        {{100, 900, 400, 300}, false, {100, 1040 - 300 - 15}},  // past the bottom margin
        {{-50, -20, 400, 300}, false, {15, 15}},             // above and left of the area
        {{1905, 100, 400, 300}, false, {1505, 100}},         // exactly at the margin edge
        {{1505, 725, 400, 300}, false, {1505, 725}},         // touching both margins stays
        // Larger than the area: the primary rule ends at the left and top margins,
        // the nearest-monitor rule at the right and bottom ones.
        {{0, 0, 2000, 1100}, false, {15, 15}},
        {{0, 0, 2000, 1100}, true, {1920 - 2000 - 15, 1040 - 1100 - 15}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepRectOnScreen(c.form, area, c.nearest).topLeft(), c.expected)
            << c.form.x() << "," << c.form.y() << " nearest " << c.nearest;
}

TEST(KeepRectOnScreen, AWindowNotYetFramedIsKeptInsideWithTheFrameItWillGet)
{
    // The number dialog opened over a cell near the bottom of a 1600 x 1000
    // screen: 520 high, a 20-pixel title bar and 5-pixel borders to come.
    const QRect area(0, 0, 1600, 1000);
    const QMargins wm(5, 20, 5, 5);
    const QRect bare(300, 455, 300, 520);
    const QRect expected = ExpectedFrame(bare, bare, wm);
    EXPECT_EQ(expected, QRect(300, 455, 310, 545));
    EXPECT_EQ(KeepRectOnScreen(expected, area, false).top(), 1000 - 15 - 545);
    // Framed already: the frame as reported.
    const QRect framed(295, 435, 310, 545);
    EXPECT_EQ(ExpectedFrame(framed, bare, wm), framed);
    // No window manager: nothing is added.
    EXPECT_EQ(ExpectedFrame(bare, bare, QMargins()), bare);
}

TEST(KeepRectOnScreen, SecondMonitorKeepsTheFormOnItsOwnMonitor)
{
    const QList<QRect> areas = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
    // Dragged half off the right edge of the second monitor.
    const QRect form(2900, 200, 600, 400);
    const QRect area = ChooseWorkArea(form.topLeft(), areas, 0, true);
    EXPECT_EQ(area, areas[1]);
    EXPECT_EQ(KeepRectOnScreen(form, area, true).topLeft(), QPoint(1920 + 1280 - 600 - 15, 200));
    // Without the nearest monitor the primary one is used.
    EXPECT_EQ(ChooseWorkArea(form.topLeft(), areas, 0, false), areas[0]);
    // A corner outside every monitor goes to the nearest one.
    EXPECT_EQ(ChooseWorkArea(QPoint(3500, -300), areas, 0, true), areas[1]);
    EXPECT_EQ(ChooseWorkArea(QPoint(-800, 500), areas, 1, true), areas[0]);
}

TEST(DialogAnchor, PlacementRules)
{
    const QRect main(100, 50, 1000, 700);
    const QSize size(400, 201);
    // No anchor: centred on the main window with truncated halves.
    EXPECT_EQ(AnchoredTopLeft({}, size, main), QPoint(100 + 500 - 200, 50 + 350 - 100));
    // A form: centred on the form.
    const DialogAnchor form = AnchorAtForm(QRect(200, 100, 301, 201));
    EXPECT_TRUE(form.centre);
    EXPECT_EQ(form.point, QPoint(350, 200));
    EXPECT_EQ(AnchoredTopLeft(form, size, main), QPoint(150, 100));
    // A control or the mouse: the corner 50 pixels up and left of the point.
    const DialogAnchor control = AnchorAtPoint(QPoint(600, 400));
    EXPECT_FALSE(control.centre);
    EXPECT_EQ(AnchoredTopLeft(control, size, main), QPoint(550, 350));
}

TEST(ChoiceDialogWidth, LongTextsWidenToTwoThirds)
{
    const QRect area(0, 0, 1920, 1041);
    EXPECT_FALSE(ChoiceTextNeedsWideDialog(693, area)); // 1041 div 3 * 2 = 694
    EXPECT_TRUE(ChoiceTextNeedsWideDialog(694, area));
    EXPECT_EQ(ChoiceWideDialogWidth(area), 1280);
}
