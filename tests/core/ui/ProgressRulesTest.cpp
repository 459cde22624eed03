#include "support/QStringPrinter.h"
#include "core/ui/ProgressRules.h"

#include <gtest/gtest.h>

TEST(ProgressLines, ModesTable)
{
    struct Case
    {
        QString current;
        QString text;
        int mode;
        int capacity;
        QString expected;
    };
    const Case cases[] = {
        {"a\nb", "x", ProgressShowText, 3, "x"},
        {"", "x", ProgressAddLine, 3, "x"},
        {"a\nb", "c", ProgressAddLine, 3, "a\nb\nc"},
        {"a\nb\nc", "d", ProgressAddLine, 3, "b\nc\nd"},   // full panel drops the oldest line
        {"a", "b", ProgressReplaceLastLine, 3, "a\nb"},    // one line: adds a second
        {"", "b", ProgressReplaceLastLine, 3, "b"},
        {"a\nb", "c", ProgressReplaceLastLine, 3, "a\nc"},
        {"a\nb\nc\nd", "e", ProgressReplaceLastLine, 2, "c\ne"},
        {"a", "zz", ProgressColour, 3, "a"},             // other modes leave the label
        {"a", "zz", 5, 3, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLabelText(c.current, c.text, c.mode, c.capacity), c.expected)
            << c.current.toStdString() << " mode " << c.mode;
}

TEST(ProgressLines, Capacity)
{
    EXPECT_EQ(ProgressCapacity(150, 16), 9);
    EXPECT_EQ(ProgressCapacity(20, 16), 0);
    EXPECT_EQ(ProgressCapacity(3, 16), 0);
}

TEST(ProgressMove, ReadsLeftAndTopKeepingWhatIsNotANumber)
{
    const QPoint current(10, 11);
    EXPECT_EQ(ProgressMoveTarget("300;200", current), QPoint(300, 200));
    EXPECT_EQ(ProgressMoveTarget("300,200", current), QPoint(300, 200));
    EXPECT_EQ(ProgressMoveTarget("300:200", current), QPoint(300, 200));
    EXPECT_EQ(ProgressMoveTarget("abc,20", current), QPoint(10, 20));
    EXPECT_EQ(ProgressMoveTarget("", current), current);
}

TEST(ProgressColour, ReadsStoredColourOrder)
{
    const QColor white(Qt::white);
    EXPECT_EQ(ProgressColourFromText("255", white), QColor(255, 0, 0));       // $0000FF is red
    EXPECT_EQ(ProgressColourFromText("16711680", white), QColor(0, 0, 255)); // $FF0000 is blue
    EXPECT_EQ(ProgressColourFromText("rojo", white), white);
}

TEST(Spinner, EightPhasesOfTwoOppositeSquares)
{
    const QSizeF image(52, 52);
    const QList<QPointF> first = SpinnerSquareCentres(0, image);
    ASSERT_EQ(first.size(), 2);
    // Twelve o'clock and six o'clock on a circle of a third of the width.
    EXPECT_NEAR(first[0].x(), 26.0, 1e-9);
    EXPECT_NEAR(first[0].y(), 26.0 - 52.0 / 3, 1e-9);
    EXPECT_NEAR(first[1].y(), 26.0 + 52.0 / 3, 1e-9);
    // A quarter turn later (step 2) the squares are at three and nine o'clock.
    const QList<QPointF> quarter = SpinnerSquareCentres(2, image);
    EXPECT_NEAR(quarter[0].x(), 26.0 + 52.0 / 3, 1e-9);
    EXPECT_NEAR(quarter[0].y(), 26.0, 1e-9);
    EXPECT_EQ(NextSpinnerStep(7), 0);
    EXPECT_EQ(NextSpinnerStep(3), 4);
}
