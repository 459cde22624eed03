// The text page's layout cursor and mouse rules, measured on a recording
// canvas with the fixed fake font (characters 6 pixels wide, lines 12 high).

#include "patients/FrameBioText.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

struct Page
{
    explicit Page(QSize size) : canvas(size)
    {
        frame.BeginPaint(size);
        frame.SetCanvas(&canvas);
    }
    RecordingCanvas canvas;
    FrameBioText frame;
};

TEST(FrameBioText, FindZoneIncludesEdgesAndTheFirstAddedWins)
{
    FrameBioText f;
    f.AddZone(QRect(10, 10, 20, 10), 5); // x 10..30, y 10..20
    f.AddZone(QRect(20, 10, 20, 10), 7); // x 20..40
    const struct
    {
        int x, y, zone;
    } cases[] = {{10, 10, 0}, {30, 20, 0}, {25, 15, 0}, {31, 20, 1}, {40, 20, 1},
                 {41, 15, -1}, {9, 15, -1}, {15, 21, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(f.FindZone(c.x, c.y), c.zone) << c.x << "," << c.y;
    f.ClearZones();
    EXPECT_EQ(f.FindZone(15, 15), -1);
}

TEST(FrameBioText, HintsAndFocusFollowTheMouse)
{
    FrameBioText f;
    f.AddZone(QRect(0, 0, 10, 10), 5);
    f.AddZone(QRect(20, 0, 10, 10), 0);
    f.AddZone(QRect(40, 0, 10, 10), 8);
    // Onto the inert zone from empty space: nothing said, the hand shown.
    BioTextMouseMove m = f.MouseMove(25, 5);
    EXPECT_FALSE(m.hint);
    EXPECT_FALSE(m.showFocus);
    EXPECT_TRUE(m.hand);
    // Onto zone 5: its hint and the focus around it.
    m = f.MouseMove(5, 5);
    EXPECT_EQ(m.hint, 5);
    EXPECT_EQ(m.showFocus, QRect(0, 0, 10, 10));
    // Within the same zone: nothing more.
    m = f.MouseMove(6, 6);
    EXPECT_FALSE(m.hint);
    EXPECT_FALSE(m.showFocus);
    // From 5 to the inert zone: the empty hint and the focus hidden.
    m = f.MouseMove(25, 5);
    EXPECT_EQ(m.hint, 0);
    EXPECT_TRUE(m.hideFocus);
    EXPECT_FALSE(m.showFocus);
    // From the inert zone to empty space: nothing said, default cursor.
    m = f.MouseMove(35, 5);
    EXPECT_FALSE(m.hint);
    EXPECT_FALSE(m.hideFocus);
    EXPECT_FALSE(m.hand);
    // Zone 8, then away: the empty hint; back in: its hint again.
    EXPECT_EQ(f.MouseMove(45, 5).hint, 8);
    m = f.MouseMove(45, 50);
    EXPECT_EQ(m.hint, 0);
    EXPECT_TRUE(m.hideFocus);
    EXPECT_EQ(f.MouseMove(45, 5).hint, 8);
    // Clicks report positive ids only.
    EXPECT_EQ(f.ClickedId(5, 5), 5);
    EXPECT_EQ(f.ClickedId(25, 5), 0);
    EXPECT_EQ(f.ClickedId(35, 5), 0);
}

TEST(FrameBioText, ColumnsWrapAfterTheLastColumn)
{
    Page p(QSize(300, 500));
    p.frame.SetColumnas(3, 0);
    const QString texts[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        p.frame.WriteText(texts[i], i + 1, QString());
    ASSERT_EQ(p.frame.Zones.size(), 4u);
    // Column width (300 - 0 - 0 - 2 x 0) div 3 = 100; each first column starts a line.
    EXPECT_EQ(p.frame.Zones[0].r, QRect(0, 12, 6, 12));
    EXPECT_EQ(p.frame.Zones[1].r, QRect(100, 12, 6, 12));
    EXPECT_EQ(p.frame.Zones[2].r, QRect(200, 12, 6, 12));
    EXPECT_EQ(p.frame.Zones[3].r, QRect(0, 24, 6, 12));
    EXPECT_EQ(p.frame.ColumnaActual, 2);

    // With margins and a gap between columns.
    Page q(QSize(300, 500));
    q.frame.Margen = QMargins(10, 0, 20, 0);
    q.frame.SetColumnas(2, 30); // (300 - 20 - 10 - 30) div 2 = 120
    q.frame.WriteText("a", 1, QString());
    q.frame.WriteText("b", 2, QString());
    EXPECT_EQ(q.frame.Zones[0].r.left(), 10);
    EXPECT_EQ(q.frame.Zones[1].r.left(), 160);
}

TEST(FrameBioText, TextsTooWideForTheColumnEndInDots)
{
    const struct
    {
        int width;
        QString written;
    } cases[] = {{60, "Abcdefghij"}, {59, "Abcdef..."}, {30, "Ab..."}, {24, "A..."}, {10, "A..."}, {1, "A..."}};
    for (const auto& c : cases) {
        Page p(QSize(c.width, 500));
        p.frame.WriteText("Abcdefghij", 0, ".");
        EXPECT_EQ(p.canvas.texts(), QStringList{c.written}) << c.width;
        EXPECT_TRUE(p.frame.Zones.empty()); // id 0: no zone
    }
}

TEST(FrameBioText, FlowModeBreaksLinesAndMemoBreaksBetweenWords)
{
    Page p(QSize(100, 500));
    p.frame.WriteText("abcdefghij", 1, QString()); // 60 wide, fits
    p.frame.WriteText("klmnopq", 2, QString());    // 42 more: past 100, new line
    EXPECT_EQ(p.frame.Zones[0].r, QRect(0, 0, 60, 12));
    EXPECT_EQ(p.frame.Zones[1].r, QRect(0, 12, 42, 12));
    EXPECT_EQ(p.frame.CursorX, 42);

    Page m(QSize(100, 500));
    m.frame.WriteMemo("uno dos tres cuatro cinco", 3, QString());
    EXPECT_EQ(m.canvas.texts(), (QStringList{"uno ", "dos ", "tres ", "cuatro ", "cinco"}));
    // "uno dos tres " is 78 wide; "cuatro " (42) goes to the next line.
    EXPECT_EQ(m.frame.Zones[3].r.topLeft(), QPoint(0, 12));
    EXPECT_EQ(m.frame.Zones[4].r.topLeft(), QPoint(42, 12));
}

TEST(FrameBioText, LineSpacings)
{
    Page p(QSize(100, 500));
    p.frame.Margen = QMargins(7, 0, 0, 0);
    p.frame.CursorX = 50;
    const struct
    {
        void (FrameBioText::*step)();
        int y;
    } steps[] = {{&FrameBioText::NewLine, 12},
                 {&FrameBioText::HalfLine, 18},
                 {&FrameBioText::NewLineAndQuarter, 33},
                 {&FrameBioText::NewLineAndHalf, 51}};
    for (const auto& s : steps) {
        (p.frame.*s.step)();
        EXPECT_EQ(p.frame.CursorY, s.y);
        EXPECT_EQ(p.frame.CursorX, 7);
    }
}

// A page 100 high with margins of 10 holds the lines at 10 .. 58 (a line
// ends before 100 - 10 - 20 of the footer's room); later lines go to page 2,
// laid out but drawn only when page 2 is shown.
void WriteLines(Page& p, int count)
{
    p.frame.Margen = QMargins(10, 10, 10, 10);
    p.frame.AdditionalBottomMarg = 20;
    p.frame.CursorX = 10;
    p.frame.CursorY = 10;
    for (int i = 1; i <= count; ++i) {
        p.frame.WriteText(QStringLiteral("L%1").arg(i), i, QString());
        p.frame.NewLine();
    }
    p.frame.PaintFooter();
}

TEST(FrameBioText, PagesAndTheFooter)
{
    Page first(QSize(200, 100));
    WriteLines(first, 7);
    EXPECT_EQ(first.frame.PageCounter, 2);
    QStringList shown = first.canvas.texts();
    EXPECT_EQ(shown, (QStringList{"L1", "L2", "L3", "L4", "L5", "Siguiente >>>"}));
    const tZone& next = first.frame.Zones.back();
    EXPECT_EQ(next.id, kZonaSiguiente);
    // Right-aligned at the right margin; 100 - 12 - 10 + 5 from the top.
    EXPECT_EQ(next.r, QRect(200 - 10 - 78, 83, 78, 12));
    EXPECT_EQ(first.canvas.recordsOf(CanvasRecord::Kind::Text).back().colour, QColor(0, 0, 128));

    Page second(QSize(200, 100));
    second.frame.CurrentPage = 2;
    WriteLines(second, 7);
    EXPECT_EQ(second.canvas.texts(), (QStringList{"L6", "L7", "<<< Anterior"}));
    const tZone& previous = second.frame.Zones.back();
    EXPECT_EQ(previous.id, kZonaAnterior);
    // Where "<<< Anterior  Siguiente >>>" (27 characters) would start 5 inside the margin.
    EXPECT_EQ(previous.r.left(), 200 - 10 - 5 - 27 * 6);
    EXPECT_EQ(second.frame.Zones.front().id, 6);

    Page autoSized(QSize(200, 100));
    autoSized.frame.PageAutoSize = true;
    WriteLines(autoSized, 7);
    EXPECT_EQ(autoSized.frame.PageCounter, 1);
    EXPECT_EQ(autoSized.canvas.texts().size(), 7);
}

TEST(FrameBioText, PlaceholderAndFocusFrame)
{
    Page p(QSize(200, 100));
    p.frame.PaintPlaceholder();
    EXPECT_EQ(p.canvas.texts(), (QStringList{"Título", "Texto Uno"}));
    ASSERT_EQ(p.frame.Zones.size(), 1u);
    EXPECT_EQ(p.frame.Zones[0].id, 2);
    EXPECT_EQ(p.frame.Zones[0].r.topLeft(), QPoint(20, 22));

    const struct
    {
        QRect zone;
        int frameWidth;
        QRect frame;
    } cases[] = {{{10, 10, 20, 10}, 200, {8, 8, 24, 14}},
                 {{0, 0, 20, 10}, 200, {0, -2, 24, 14}},       // left kept at 0
                 {{180, 5, 30, 10}, 200, {178, 3, 21, 14}},    // right kept inside
                 {{1500, 5, 30, 10}, 2000, {999, 3, 34, 14}}}; // left at most 999
    for (const auto& c : cases)
        EXPECT_EQ(FrameBioText::FocusFrame(c.zone, c.frameWidth), c.frame) << c.zone.x();
}

} // namespace
