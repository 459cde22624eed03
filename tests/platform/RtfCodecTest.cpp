#include "platform/richtext/RtfCodec.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The run of the document holding the text `piece`.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& piece)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(piece))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no run holds " << piece.toStdString();
    return {};
}

QTextBlock BlockOf(const QTextDocument& doc, const QString& piece)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(piece))
            return b;
    ADD_FAILURE() << "no paragraph holds " << piece.toStdString();
    return {};
}

} // namespace

TEST(RtfCodec, RoundTripKeepsStylesSizesFontsColoursAlignmentAndCharacters)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setFontItalic(true);
    QTextCharFormat under = plain;
    under.setFontUnderline(true);
    under.setFontStrikeOut(true);
    under.setFontPointSize(18);
    QTextCharFormat coloured = plain;
    coloured.setForeground(QColor(200, 10, 30));
    coloured.setFontFamilies({QStringLiteral("Courier New")});
    c.insertText(QStringLiteral("uno "), plain);
    c.insertText(QStringLiteral("negrita"), bold);
    c.insertText(QStringLiteral(" sub"), under);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("áéñ€ {x}\\y\tz"), coloured);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("Ωμέγα 日本"), plain);
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b"), plain);

    const QString rtf = RichText::DocumentToRtf(doc);
    for (const QChar ch : rtf)
        ASSERT_LT(ch.unicode(), 128) << "the written text is 8-bit ASCII";
    QTextDocument back;
    RichText::RtfToDocument(rtf, back);

    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(back.blockCount(), 4);
    const QTextCharFormat b = FormatOf(back, QStringLiteral("negrita"));
    EXPECT_GE(b.fontWeight(), QFont::Bold);
    EXPECT_TRUE(b.fontItalic());
    EXPECT_FALSE(b.fontUnderline());
    const QTextCharFormat u = FormatOf(back, QStringLiteral("sub"));
    EXPECT_TRUE(u.fontUnderline());
    EXPECT_TRUE(u.fontStrikeOut());
    EXPECT_EQ(u.fontPointSize(), 18);
    EXPECT_LT(u.fontWeight(), QFont::DemiBold);
    const QTextCharFormat col = FormatOf(back, QStringLiteral("€"));
    EXPECT_EQ(col.foreground().color(), QColor(200, 10, 30));
    EXPECT_EQ(col.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_EQ(FormatOf(back, QStringLiteral("uno")).fontPointSize(), 10);
    EXPECT_EQ(BlockOf(back, QStringLiteral("€")).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(BlockOf(back, QStringLiteral("日本")).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(BlockOf(back, QStringLiteral("uno")).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Written once more, the same text comes out.
    EXPECT_EQ(RichText::DocumentToRtf(back), rtf);
}

TEST(RtfCodec, ReadsARichEditSample)
{
    // As a RichEdit control writes it, with a style sheet, a generator
    // destination, \uc1 with its replacement character and Windows-1252 bytes.
    const QString sample = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang3082{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
        "{\\stylesheet{ Normal;}}{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang10 >>> Lunes, 5 Mayo 2025\\b0\\par\r\n"
        "\\cf1\\i Ni\\'f1o\\i0  con \\ul fiebre\\ulnone\\cf0  \\u8364?\\par\r\n"
        "\\pard\\qc\\cf2\\f1\\fs32 Centro\\tab fin\\line otra\\par\r\n}\r\n");
    QTextDocument doc;
    RichText::RtfToDocument(sample, doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral(">>> Lunes, 5 Mayo 2025\nNiño con fiebre €\nCentro\tfin\notra"));
    EXPECT_EQ(doc.blockCount(), 3);
    EXPECT_GE(FormatOf(doc, QStringLiteral(">>>")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(doc, QStringLiteral(">>>")).fontPointSize(), 11);
    EXPECT_EQ(FormatOf(doc, QStringLiteral(">>>")).fontFamilies().toStringList().value(0), QStringLiteral("Calibri"));
    const QTextCharFormat nino = FormatOf(doc, QStringLiteral("Niño"));
    EXPECT_TRUE(nino.fontItalic());
    EXPECT_LT(nino.fontWeight(), QFont::DemiBold);
    EXPECT_EQ(nino.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(FormatOf(doc, QStringLiteral("fiebre")).fontUnderline());
    const QTextCharFormat centro = FormatOf(doc, QStringLiteral("Centro"));
    EXPECT_EQ(centro.foreground().color(), QColor(0, 77, 187));
    EXPECT_EQ(centro.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    EXPECT_EQ(centro.fontPointSize(), 16);
    EXPECT_EQ(BlockOf(doc, QStringLiteral("Centro")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(BlockOf(doc, QStringLiteral("Niño")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST(RtfCodec, UnbalancedBracesLoseNoText)
{
    struct Case
    {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi uno\\par dos", "uno\ndos"},                  // never closed
        {"{\\rtf1\\ansi {\\b uno\\par dos\\par", "uno\ndos"},        // inner group open
        {"{\\rtf1\\ansi uno}} dos}\\par tres}", "uno dos\ntres"},     // extra closing braces
        {"{\\rtf1\\ansi a\\'e", "a"},                                  // cut inside an escape
        {"{\\rtf1\\ansi a\\", "a"},                                    // cut after a backslash
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        RichText::RtfToDocument(QString::fromLatin1(c.rtf), doc);
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text)) << c.rtf;
    }
}

TEST(RtfCodec, StoredTextOfEveryFormLoads)
{
    QTextDocument doc;
    RichText::LoadStoredText(QStringLiteral("<html><body><p><b>hola</b></p></body></html>"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("hola"));
    EXPECT_GE(FormatOf(doc, QStringLiteral("hola")).fontWeight(), QFont::Bold);
    RichText::LoadStoredText(QStringLiteral("texto <b> sin marcas"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("texto <b> sin marcas"));
    RichText::LoadStoredText(QStringLiteral("  {\\rtf1 {\\b uno}}"), doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("uno"));
    EXPECT_TRUE(RichText::IsRtf(QStringLiteral("\r\n{\\rtf1}")));
    EXPECT_FALSE(RichText::IsRtf(QStringLiteral("{\\rtx")));
}

TEST(RtfCodec, WrittenFileReadsAsTextInAnOfficeSuite)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "no office suite installed";
    // Read by the spreadsheet's RTF import (the one installed everywhere the
    // suite is), one row per paragraph.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Niño con ñandú"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("precio 5 € {ok}"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("notas.rtf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(RichText::DocumentToRtf(doc).toLatin1());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--infilter=Rich Text Format (StarCalc)"),
                      QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                      QStringLiteral("--outdir"), dir.path(), f.fileName()});
    ASSERT_TRUE(p.waitForFinished(120000));
    QFile txt(dir.filePath(QStringLiteral("notas.csv")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    QString text = QString::fromUtf8(txt.readAll());
    text.remove(QChar(0xFEFF));
    EXPECT_EQ(text.trimmed(), QStringLiteral("Niño con ñandú\nprecio 5 € {ok}"));
}
