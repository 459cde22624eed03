#include "uikit/RichTextEditing.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

using namespace RichTextEditing;

TEST(RichTextEditing, ToolbarStateAndMenuEnabling)
{
    QTextCharFormat f;
    ToolbarState s = StateOf(f, Qt::AlignLeft, QStringLiteral("Arial"), 10, QStringLiteral("Fuente"));
    EXPECT_FALSE(s.bold || s.italic || s.underline || s.strike || s.center || s.right);
    EXPECT_TRUE(s.left);
    EXPECT_EQ(s.sizeHint, QStringLiteral("10"));
    EXPECT_EQ(s.fontHint, QStringLiteral("Fuente: Arial|abc"));
    f.setFontWeight(QFont::Bold);
    f.setFontStrikeOut(true);
    f.setFontPointSize(18);
    f.setFontFamilies({QStringLiteral("Courier New")});
    s = StateOf(f, Qt::AlignHCenter, QStringLiteral("Arial"), 10, QStringLiteral("Font"));
    EXPECT_TRUE(s.bold && s.strike && s.center);
    EXPECT_FALSE(s.left || s.right || s.italic);
    EXPECT_EQ(s.sizeHint, QStringLiteral("18"));
    EXPECT_EQ(s.fontHint, QStringLiteral("Font: Courier New|abc"));
    EXPECT_TRUE(StateOf(f, Qt::AlignRight | Qt::AlignAbsolute, {}, 10, {}).right);

    struct Case
    {
        bool selection, clip, templates;
        const char* enables;
    };
    const Case cases[] = {
        {false, false, false, "F|F|F|T|F|F"},
        {false, false, true, "F|F|F|T|F|T"},
        {true, false, false, "T|T|F|T|T|F"},
        {false, true, false, "F|F|T|T|F|F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuEnables(c.selection, c.clip, c.templates), QString::fromLatin1(c.enables));
}

TEST(RichTextEditing, BoldOffKeepsItalic)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat both;
    both.setFontWeight(QFont::Bold);
    both.setFontItalic(true);
    c.insertText(QStringLiteral("negrita cursiva"), both);
    c.select(QTextCursor::Document);
    ToggleStyle(c, Style::Bold);
    const QTextCharFormat after = doc.begin().begin().fragment().charFormat();
    EXPECT_LT(after.fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(after.fontItalic());
    ToggleStyle(c, Style::Underline);
    EXPECT_TRUE(doc.begin().begin().fragment().charFormat().fontUnderline());
    EXPECT_TRUE(doc.begin().begin().fragment().charFormat().fontItalic());
}
