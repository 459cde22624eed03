#include "patients/PatientNotes.h"

#include "core/DateText.h"
#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace PatientNotes;

TEST(PatientNotes, HeadingNamesTheDayAndIsAddedOncePerDay)
{
    const TDateTime monday = EncodeDateTime(2025, 5, 5, 9, 30, 0, 0);
    const QString heading = Heading(monday, {});
    EXPECT_EQ(heading, QStringLiteral(">>> Lunes, 5 Mayo 2025"));
    EXPECT_EQ(Heading(EncodeDate(2026, 1, 4), {}), QStringLiteral(">>> Domingo, 4 Enero 2026"));

    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText(QStringLiteral(">>> Viernes, 2 Mayo 2025"), italic);
    c.insertBlock();
    c.insertText(QStringLiteral("Nota anterior"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCursor(&doc).setBlockFormat(centred);

    const int caret = AddDailyHeading(doc, heading);
    EXPECT_EQ(caret, heading.size() + 1);
    EXPECT_EQ(doc.toPlainText(), heading + QStringLiteral("\n\n\n>>> Viernes, 2 Mayo 2025\nNota anterior"));
    QTextBlock first = doc.begin();
    EXPECT_GE(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The empty lines are plain; the earlier text keeps its format and alignment.
    QTextCursor at(&doc);
    at.setPosition(caret);
    EXPECT_EQ(at.block().text(), QString());
    EXPECT_LT(at.charFormat().fontWeight(), QFont::DemiBold);
    const QTextBlock earlier = first.next().next().next();
    EXPECT_EQ(earlier.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(earlier.begin().fragment().charFormat().fontItalic());

    // A second opening on the same day adds nothing.
    EXPECT_EQ(AddDailyHeading(doc, heading), -1);
    EXPECT_EQ(doc.blockCount(), 5);

    QTextDocument empty;
    EXPECT_EQ(AddDailyHeading(empty, heading), heading.size() + 1);
    EXPECT_EQ(empty.toPlainText(), heading + QStringLiteral("\n\n\n"));
}

TEST(PatientNotes, StoredFormIsScrambledRtfAndOlderFormsStillRead)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Ñandú 5 €"), bold);
    const QByteArray stored = Encode(doc);
    const QString clear = ScrambleStoredText(AnsiToUnicode(stored), QString(), 1);
    EXPECT_TRUE(clear.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_FALSE(stored.contains("rtf1")) << "kept scrambled";
    QTextDocument back;
    Decode(stored, back);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Ñandú 5 €"));
    EXPECT_GE(back.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);

    // Notes written as HTML or plain text before the notes were kept as RTF.
    Decode(UnicodeToAnsi(ScrambleStoredText(QStringLiteral("<html><body><p><b>Antes</b></p></body></html>"), {}, 0)),
           back);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Antes"));
    Decode(UnicodeToAnsi(ScrambleStoredText(QStringLiteral("Sólo texto"), {}, 0)), back);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Sólo texto"));

    EXPECT_EQ(FileName(QStringLiteral("12000001"), false).right(18), QStringLiteral("12000001_NOTAS.TXE"));
    EXPECT_EQ(FileName(QStringLiteral("12000001"), true).right(19), QStringLiteral("12000001_NOTAS.TXE2"));
}

