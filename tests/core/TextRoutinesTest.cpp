#include "core/CommaLine.h"
#include "core/EmailAddress.h"
#include "core/Errors.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
std::string s(const QString& text) { return text.toStdString(); }
QString u(const char* text) { return QString::fromUtf8(text); }
}

TEST(TextRoutines, SeparatedFields)
{
    struct Case { const char* text; int n; const char* field; int count; };
    const Case cases[] = {
        {"a|b", 2, "b", 2}, {"|a|b", 1, "a", 2}, {"|a|b|", 3, "", 2}, {"", 1, "", 0}, {"|", 1, "", 0},
        {"||", 1, "", 1}, {"a||c", 2, "", 3}, {"a|b", 0, "", 2}, {"a|b", -1, "", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(PipeField(c.text, c.n)), c.field) << c.text << " field " << c.n;
        EXPECT_EQ(PipeFieldCount(c.text), c.count) << c.text;
    }
    EXPECT_EQ(SepFieldInt("7;x;-3", 3, u';'), -3);
    EXPECT_EQ(SepFieldInt("7;x;-3", 2, u';'), 0);

    struct SetCase { const char* text; int n; const char* value; char sep; const char* result; };
    const SetCase sets[] = {
        {".a.b.", 2, "x", '.', ".a.x."}, {".a.b.", 3, "x", '.', ".a.b.x."}, {"", 1, "x", '.', ".x."},
        {".a.b", 2, "x", '.', ".a.x"}, {"L:1:2:", 2, "5", ':', "L:1:5:"}, {".a", 4, "x", '.', ".a...x."},
        {".a.b.", 0, "x", '.', ".a.b."},
    };
    for (const SetCase& c : sets)
        EXPECT_EQ(s(SepFieldSet(c.text, c.n, c.value, QChar(c.sep))), c.result) << c.text << " set " << c.n;
    EXPECT_EQ(s(SepFieldAppend(".1.2.", "3", u'.')), ".1.2.3.");
    EXPECT_EQ(s(SepFieldAppend("", "3", u'.')), ".3.");
}

TEST(TextRoutines, SearchAndCompare)
{
    EXPECT_TRUE(StartsText("", "abc"));
    EXPECT_TRUE(StartsText("AB", "abc"));
    EXPECT_FALSE(StartsText(u("Á"), u("ábaco"))); // ASCII case only
    EXPECT_TRUE(EndsText(".TXT", "nota.txt"));
    EXPECT_FALSE(EndsText("longer.txt", "a.txt"));
    EXPECT_EQ(PosText(u("ÁRBOL"), u("el árbol")), 4);
    EXPECT_EQ(PosText("", "abc"), 0);
    EXPECT_EQ(PosFrom("a", "banana", 3, false), 4);
    EXPECT_EQ(PosFrom("A", "banana", 0, true), 2);
    EXPECT_EQ(PosFrom("A", "banana", 1, false), 0);
    EXPECT_EQ(LastPosText("AN", "banana"), 4);
    EXPECT_EQ(LastPosText("an", "banana", 3), 2);
    EXPECT_EQ(LastPosText("x", "banana"), 0);
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("aaa", ""), 0);
    EXPECT_EQ(PosOutsideQuotes(",;", "'a,b';c,d"), 6);
    EXPECT_EQ(PosOutsideQuotes("", "a,b"), -1);
    EXPECT_EQ(PosOutsideQuotes(",", "'a,b'"), -1);
    EXPECT_TRUE(IsHexText("09afAF"));
    EXPECT_FALSE(IsHexText(""));
    EXPECT_FALSE(IsHexText("0x1F"));
    EXPECT_EQ(s(TaggedValue("|Nombre:Ana|Edad:30|", "nombre")), "Ana");
    EXPECT_EQ(s(TaggedValue("Nombre:Ana|Edad:30", "EDAD")), "30");
    EXPECT_EQ(s(TaggedValue("|ApellidoNombre:X|Nombre:Ana|", "Nombre")), "Ana");
    EXPECT_EQ(s(TaggedValue("|Nombre:Ana|", "Edad")), "");
    EXPECT_EQ(s(ValueFromText("a=1\r\nClave=x=y\nb=2", "clave")), "x=y");
    EXPECT_EQ(s(ValueFromText("a=1", "b")), "");
}

TEST(TextRoutines, ReplaceAndEdit)
{
    EXPECT_EQ(s(ReplaceAll("aaa", "a", "aa")), "aaaaaa");
    EXPECT_EQ(s(ReplaceAll("abc", "", "x")), "abc");
    EXPECT_EQ(s(ReplaceAll("aAa", "a", "b")), "bAb");
    EXPECT_EQ(s(ReplaceAllText(u("Árbol árbol"), u("ÁRBOL"), "x")), "x x");
    EXPECT_EQ(s(ReplaceLastText("a-b-c", "-", "+")), "a-b+c");
    EXPECT_EQ(s(ReplaceLastText("abc", "x", "+")), "abc");
    EXPECT_EQ(s(ReplaceCharInQuotes("a<b \"c<d\" e<f", u'<', u'_')), "a<b \"c_d\" e<f");
    EXPECT_EQ(s(ReplaceCharInQuotes("\"a<b\"", QChar(0), u'_')), "\"a<b\"");
    EXPECT_EQ(s(StripAccents(u("Pingüino ÁRBOL ïé"))), "Pinguino ARBOL ie");
    EXPECT_EQ(s(StripAccents(u("ñÑç àÒ"))), s(u("ñÑç aO")));
    EXPECT_EQ(s(CapitalizeWords(u("JUAN (pepe) garcía"))), s(u("Juan (Pepe) García")));
    EXPECT_EQ(s(UpperStr(u("ñandú"))), s(u("ÑANDÚ")));
    EXPECT_EQ(s(ReverseText("abc")), "cba");
    EXPECT_EQ(s(RightText("abcdef", 2)), "ef");
    EXPECT_EQ(s(RightText("abc", 9)), "abc");
    EXPECT_EQ(s(RightText("abc", -1)), "abc");
    EXPECT_EQ(s(DropLastChars("abcdef", 2)), "abcd");
    EXPECT_EQ(s(DropLastChars("ab", 5)), "");
    EXPECT_EQ(s(TruncateText("abcdef", 3, "...")), "abc...");
    EXPECT_EQ(s(TruncateText("abc", 3, "...")), "abc");
    EXPECT_EQ(s(TextBetween("x[1]y", "[", "]")), "1");
    EXPECT_EQ(s(TextBetween("x1]y", "[", "]")), "");
    EXPECT_EQ(s(TextBetween("x[1y", "[", "]")), "");
    EXPECT_EQ(s(TextBetween("x[1]y", "", "]")), "x[1");
    EXPECT_EQ(s(TextBetween("x[1]y", "[", "")), "1]y");
    EXPECT_EQ(s(RemoveChars("a-b.c", ".-")), "abc");
    EXPECT_EQ(s(RemoveDashes("12-34-5")), "12345");
    EXPECT_EQ(s(RemoveSuffix("file.BAK.bak", ".bak", false)), "file.BAK");
    EXPECT_EQ(s(RemoveSuffix("file.BAK.bak", ".bak", true)), "file");
    EXPECT_EQ(s(RemoveSuffix("abc", "", true)), "abc");
    EXPECT_EQ(StrLength(u("ñá")), 2);
}

TEST(TextRoutines, EscapeLineBreaksInPieces)
{
    int consumed = -1;
    const QString plain(50, u'x');
    EXPECT_EQ(EscapeLineBreaksMax(plain, 10, consumed), plain);
    EXPECT_EQ(consumed, 50);

    const QString text = QStringLiteral("ab\r\ncd\nefgh");
    EXPECT_EQ(s(EscapeLineBreaksMax(text, 100, consumed)), "ab<KXR13><KXR10>cd<KXR10>efgh");
    EXPECT_GE(consumed, text.size());
    // Sent in pieces, the pieces join to the whole escaped text.
    QString rest = text, joined;
    while (!rest.isEmpty()) {
        joined += EscapeLineBreaksMax(rest, 5, consumed);
        ASSERT_GT(consumed, 0);
        rest.remove(0, consumed);
    }
    EXPECT_EQ(s(joined), "ab<KXR13><KXR10>cd<KXR10>efgh");
}

TEST(TextRoutines, TokenCutters)
{
    auto cutAll = [](QString text, QString (*cut)(QString&, const QString&), const QString& delimiters) {
        QStringList tokens;
        for (int guard = 0; !text.isEmpty() && guard < 100; ++guard)
            tokens << cut(text, delimiters);
        return tokens.join(u'/').toStdString();
    };
    EXPECT_EQ(cutAll("una casa-cuna ya", CutToken, " -"), "una /casa-/-cuna /ya");
    EXPECT_EQ(cutAll("una casa-cuna ya", CutTokenPlain, " -"), "una /casa-/cuna /ya");
    EXPECT_EQ(cutAll("ab-", CutToken, " -"), "ab-");
    EXPECT_EQ(cutAll("-a -", CutToken, " -"), "-a /-"); // a leading dash is not repeated forever
    EXPECT_EQ(cutAll("-", CutToken, " -"), "-");
    EXPECT_EQ(cutAll("-", CutTokenOrTag, " -"), "-");
    EXPECT_EQ(cutAll("x <b>negrita</b> y", CutTokenOrTag, " "), "x /<b>/negrita/</b>/ /y");
    EXPECT_EQ(cutAll("ab-", CutTokenOrTag, " -"), "ab-/-");
    EXPECT_EQ(cutAll("a <b", CutTokenOrTag, " "), "a /<b");
}

TEST(TextRoutines, Conversions)
{
    EXPECT_EQ(s(StrToHex(u("Añ€"))), "41F180");
    EXPECT_EQ(s(AnsiToHex("\r\n")), "0D0A");
    EXPECT_EQ(s(BytesToHexText(QByteArray("\x00\xff", 2))), "00FF");
    EXPECT_EQ(s(HexToStr("41f180")), s(u("Añ€")));
    EXPECT_EQ(s(HexToStr("414G42")), "A");
    EXPECT_EQ(s(HexToBinStr("$1F")), "00011111");
    EXPECT_EQ(s(HexToBinStr("a")), "1010");
    EXPECT_THROW(HexToBinStr("1G"), AppError);
    EXPECT_EQ(BinToInt("101"), 5);
    EXPECT_EQ(BinToInt(""), 0);
    EXPECT_EQ(BinToInt(QString(32, u'1')), 4294967295LL);
    try {
        BinToInt(QString(33, u'0'));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(s(e.message()), "Str too long (BinToInt)");
    }
    try {
        BinToInt("102");
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(s(e.message()), "Is not a valid BIN string character (BinToInt)");
    }
    EXPECT_EQ(s(ControlCharsToHex(QByteArray("A\r\x00\x1b" "B", 5))), "A$D$0$1BB");
    const QByteArray raw("\x00" "ab\x00\xf1 ", 6);
    EXPECT_EQ(s(BytesToStr(raw, 0)), s(QString(QChar(0)) + u("ab") + QChar(0) + u("ñ ")));
    EXPECT_EQ(s(BytesToStr(raw, 1)), s(u(" ab ñ ")));
    EXPECT_EQ(s(BytesToStr(raw, 2)), s(u("ab ñ")));
    EXPECT_EQ(s(BytesToStr(raw, 3)), s(u("$0ab$0ñ ")));
    EXPECT_EQ(StrToBytes(u("ñ€")), QByteArray("\xf1\x80"));
}

TEST(TextRoutines, ChecksumsAgainstFixedVectors)
{
    struct Case { const char* text; int checksum6; int checksum; int hash; };
    const Case cases[] = {
        {"", 104729, 13, 0},
        {"a", 127022, 967, 97},
        {"Hola", 552219, 2545, 3803068},
        {"Español ñ €", 760075, 91325, 1499805038},
        {"http://host:9006/?SW=abc", 805975, 1265, -974237569},
        {"abcdefghijklmnopqrstuvwxyz0123456789", -1, -1, 1402463385},
    };
    for (const Case& c : cases) {
        const QString text = u(c.text);
        if (c.checksum6 >= 0) {
            EXPECT_EQ(StrChecksum6(text), c.checksum6) << c.text;
            EXPECT_EQ(StrChecksum(text), c.checksum) << c.text;
        }
        EXPECT_EQ(TextHash(text), c.hash) << c.text;
    }
    EXPECT_EQ(TextHash(QString(15, u'x')), -881148568);
    EXPECT_EQ(TextHash(QString(16, u'x')), 385565440);
    EXPECT_EQ(BytesChecksum(QByteArray()), 13);
    EXPECT_EQ(BytesChecksum(QByteArray("\x00\x01\x02\x03\x04\x05\xff", 7)), 2339);
    // Six digits always, leading zeros included, over many texts.
    for (int i = 0; i < 2000; ++i) {
        const QString check = ChecksumText6(QString::number(i * 7919));
        ASSERT_EQ(check.size(), 6);
        ASSERT_EQ(check.toInt(), StrChecksum6(QString::number(i * 7919)));
    }
}

TEST(CommaLine, RoundTripOfEveryKind)
{
    const QString awkward = QStringLiteral("a,b\r\nc\td,,");
    QString line;
    CsvPutStr(line, awkward);
    CsvPutStr(line, QString());
    CsvPutBool(line, true);
    CsvPutBool(line, false);
    CsvPutInt(line, -42);
    CsvPutFloat(line, 1234.5);
    CsvPutFloat(line, 1e-7);
    EXPECT_EQ(s(line), "a<44>b<13><10>c<9>d<44><44>,,S,N,-42,1234.5,1E-7,");
    EXPECT_EQ(CsvGetStr(line), awkward);
    EXPECT_EQ(CsvGetStr(line), QString());
    EXPECT_TRUE(CsvGetBool(line));
    EXPECT_FALSE(CsvGetBool(line));
    EXPECT_EQ(CsvGetInt(line), -42);
    EXPECT_DOUBLE_EQ(CsvGetFloat(line), 1234.5);
    EXPECT_DOUBLE_EQ(CsvGetFloat(line), 1e-7);
    EXPECT_TRUE(line.isEmpty());
}

TEST(CommaLine, DamagedLines)
{
    QString line = QStringLiteral("sin coma");
    EXPECT_EQ(CsvGetStr(line), QString());
    EXPECT_EQ(CsvGetInt(line), 0);
    EXPECT_DOUBLE_EQ(CsvGetFloat(line), 0);
    EXPECT_EQ(s(line), "sin coma");

    line = QStringLiteral("x1,2,");
    EXPECT_THROW(CsvGetInt(line), AppError);
    EXPECT_EQ(s(line), "x1,2,");
    line = QStringLiteral("abc,2,");
    EXPECT_THROW(CsvGetFloat(line), AppError);
    EXPECT_EQ(s(line), "2,");

    QString field;
    line = QStringLiteral(" 12.5 ,rest");
    CsvTakeNumText(line, field);
    EXPECT_EQ(s(field), "12,5");
    EXPECT_EQ(s(line), "rest");
    line = QStringLiteral("7,") + QString(2000, u'x');
    CsvTakeNumText(line, field);
    EXPECT_EQ(line.size(), 999);
    line = QStringLiteral("9");
    CsvTakeNumText(line, field);
    EXPECT_EQ(s(field), "9");
    EXPECT_TRUE(line.isEmpty());
}

TEST(EmailAddress, ReasonsOfTheCheck)
{
    struct Case { const char* address; bool ok; const char* reason; };
    const Case cases[] = {
        {"ana@example.com", true, "Desconocido"},
        {"  Ana.Perez+dieta@Example.co.uk ", true, "Desconocido"},
        {"\"Ana <casa>\" <ana@example.com>", true, "Desconocido"},
        {"Ana Perez <ana@example.com>", false, "El nombre no está entre comillas"},
        {"<ana@example.com>", true, "Desconocido"},
        {"Ana ana@example.com", false, "Faltan Corchetes en el email"},
        {"", false, "Email en Blanco"},
        {"\"Ana\" <>", false, "Email en Blanco"},
        {"@example.com", false, "Parte A inexistente"},
        {"anaexample.com", false, "Parte A inexistente"},
        {"ana@.com", false, "Parte B inexistente"},
        {"ana@example", false, "Parte C inexistente"},
        {"ana@b@c.com", false, "Total <> A@B.C\r\nana\r\nbc\r\ncom"},
        {"anà@example.com", false, "Caracter Inválido: \"à\" ASC(224)."},
        {"ana,b@example.com", false, "Caracter Inválido: \",\" ASC(44)."},
        {"toño@example.es", true, "Desconocido"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_EQ(CheckEmailAddress(u(c.address), &reason), c.ok) << c.address;
        EXPECT_EQ(s(reason), c.reason) << c.address;
        EXPECT_EQ(s(EmailCheckReason()), c.reason) << c.address;
    }
}
