#include "support/QStringPrinter.h"
#include "uikit/PatronDlgRules.h"

#include <gtest/gtest.h>

TEST(BoundsSection, SecondInstanceSharesTheFirstOnesSection)
{
    EXPECT_EQ(BoundsSection("DlgAgendaAbs_1"), "DlgAgendaAbs");
    EXPECT_EQ(BoundsSection("DlgAgendaAbs"), "DlgAgendaAbs");
    EXPECT_EQ(BoundsSection("Dlg_A_B"), "Dlg");
}

TEST(PlacementNextToControl, AlignmentTable)
{
    const QSize control(120, 30);
    const QSize dialog(300, 200);
    EXPECT_EQ(PlacementPointInControl(control, dialog, TAlign::alLeft), QPoint(120 - 300, 30));
    EXPECT_EQ(PlacementPointInControl(control, dialog, TAlign::alRight), QPoint(120, 0));
    EXPECT_EQ(PlacementPointInControl(control, dialog, TAlign::alBottom), QPoint(0, 30));
    EXPECT_EQ(PlacementPointInControl(control, dialog, TAlign::alTop), QPoint(0, 0));
    EXPECT_EQ(PlacementPointInControl(control, dialog, TAlign::alNone), QPoint(0, 0));
    EXPECT_EQ(CentredOnScreen(QSize(1920, 1080), QSize(501, 301)), QPoint(709, 389));
}

TEST(VideoPlacement, DialogsStayInsideThe1280x720MainWindow)
{
    const QRect main(0, 0, 1280, 720);
    // 900 high at top 300: (720 - 900) div 2 = -90, above the main window: 10.
    EXPECT_EQ(VideoPlacement(QRect(100, 300, 400, 900), main), QPoint(100, 10));
    // Too far right: centred across.
    EXPECT_EQ(VideoPlacement(QRect(1000, 100, 500, 300), main), QPoint(390, 100));
    // Inside: unchanged.
    EXPECT_EQ(VideoPlacement(QRect(20, 30, 500, 300), main), QPoint(20, 30));
}

TEST(BtnVrAutoSize, WidthWithAndWithoutIcon)
{
    EXPECT_EQ(BtnVrAutoSizeWidth(40, 33, true), 83);
    EXPECT_EQ(BtnVrAutoSizeWidth(40, 33, false), 60);
}

TEST(KeyRules, NumericFields)
{
    struct Case
    {
        QChar typed;
        KeyDecision::Kind kind;
        QChar ch;
    };
    const Case cases[] = {
        {'.', KeyDecision::Replace, ','}, {',', KeyDecision::Replace, ','}, {'7', KeyDecision::Pass, '7'},
        {'-', KeyDecision::Pass, '-'},    {'+', KeyDecision::Pass, '+'},    {'\b', KeyDecision::Pass, '\b'},
        {'\r', KeyDecision::Pass, '\r'},  {'a', KeyDecision::Refuse, 'a'},  {' ', KeyDecision::Refuse, ' '},
    };
    for (const Case& c : cases) {
        const KeyDecision d = NumericKeyRule(c.typed);
        EXPECT_EQ(d.kind, c.kind) << int(c.typed.unicode());
        if (c.kind == KeyDecision::Replace) {
            EXPECT_EQ(d.ch, c.ch);
        }
    }
}

TEST(KeyRules, DateFields)
{
    struct Case
    {
        QString text;
        QChar typed;
        KeyDecision::Kind kind;
        QChar ch;
    };
    const Case cases[] = {
        {"12", '.', KeyDecision::Replace, '/'},
        {"12/5", '.', KeyDecision::Replace, '/'},
        {"12/5", '-', KeyDecision::Replace, '/'},
        {"12/5/2024", '.', KeyDecision::Replace, ' '},
        {"12/5/2024 10", '.', KeyDecision::Replace, ':'},
        {"12/5/2024 10", ';', KeyDecision::Replace, ':'},
        {"12/5", '\\', KeyDecision::Replace, '/'},
        {"12/5", '7', KeyDecision::Pass, '7'},
        {"12/5", 'x', KeyDecision::Pass, 'x'},
    };
    for (const Case& c : cases) {
        const KeyDecision d = DateKeyRule(c.text, c.typed);
        EXPECT_EQ(d.kind, c.kind) << c.text.toStdString();
        if (c.kind == KeyDecision::Replace) {
            EXPECT_EQ(d.ch, c.ch) << c.text.toStdString();
        }
    }
}

TEST(KeyRules, FileNameAndPasswordCharacters)
{
    for (QChar c : QString(",\\/:*\u00BF?\"<>|\r\n"))
        EXPECT_FALSE(FileNameCharAllowed(c)) << int(c.unicode());
    for (QChar c : QString("aZ09 -_.ñ()"))
        EXPECT_TRUE(FileNameCharAllowed(c)) << int(c.unicode());
    for (QChar c : QString("azAZ09ñÑ"))
        EXPECT_TRUE(PasswordCharAllowed(c)) << int(c.unicode());
    for (QChar c : QString("-_ .á\b@"))
        EXPECT_FALSE(PasswordCharAllowed(c)) << int(c.unicode());
}

TEST(ListItems, LongItemsAreCutWithDots)
{
    const auto tenPerChar = [](const QString& s) { return int(s.size()) * 10; };
    EXPECT_EQ(ElideItemText("Calcio", 100, tenPerChar), "Calcio");
    EXPECT_EQ(ElideItemText("Hidratos de carbono", 100, tenPerChar), "Hidrato...");
    EXPECT_EQ(ElideItemText("ab", 10, tenPerChar), "...");
}

TEST(ListItems, IndexAfterMoveStaysOnTheSameRowOrTheLast)
{
    EXPECT_EQ(IndexAfterMove(2, 5), 2);
    EXPECT_EQ(IndexAfterMove(4, 4), 3); // the last item moved: the new last one
    EXPECT_EQ(IndexAfterMove(0, 0), -1);
}
