/*
 * Checks tPx, an ordered list of items that each hold a name (Campo) and a value (Valor). Text is
 * split into items, which are then read or changed by name or by position and joined into text or
 * bytes again. A list can hold bare values or named ones, and that kind decides how entries
 * without a name are taken and how the text is written. Each test builds its own lists, so the
 * order of the tests does not matter.
 */
#include "core/Errors.h"
#include "core/FieldList.h"

#include <gtest/gtest.h>

namespace {

// Writes the items as [name=value], which makes empty names, empty values and the number of items
// visible in one comparison.
QString joined(tPx& px)
{
    QString text;
    for (const tPxItem& item : std::as_const(px.Lista))
        text += u'[' + item.Campo + u'=' + item.Valor + u']';
    return text;
}

} // namespace

TEST(FieldList, Parsing)
{
    struct Case { const char* text; const char* separator; const char* valueSeparator; const char* items; };
    const Case cases[] = {
        {"Peso:70|Talla:170|", "|", ":", "[Peso=70][Talla=170]"},
        {"a|b|c", "", "", "[=a][=b][=c]"},
        {"abc", "", "", "[=abc]"},
        {"a||b", "", "", "[=a]"},
        {"|x:1|y:2", "|", ":", "[x=1][y=2]"},
        {"x:1|noval|y:2", "|", ":", "[x=1][y=2]"},
        {"u:http://a|v:2", "|", ":", "[u=http://a][v=2]"},
        {"l1\nl2\n", "\n", "", "[=l1][=l2]"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        tPx px;
        px.SetList(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), QString::fromUtf8(c.valueSeparator));
        EXPECT_EQ(joined(px), QString::fromUtf8(c.items)) << c.text;
    }
}

TEST(FieldList, LookupAndJoin)
{
    tPx px;
    px.SetList(QStringLiteral("Peso:70|Talla:170|"), QStringLiteral("|"), QStringLiteral(":"));
    EXPECT_EQ(px.Get(QStringLiteral("talla")), QString());
    // The flag acts at lookup time, so it also works on a list that is already filled.
    px.CaseInsensitive = true;
    EXPECT_EQ(px.Get(QStringLiteral("talla")), QStringLiteral("170"));
    EXPECT_EQ(px.GetInt(QStringLiteral("TALLA"), -1), 170);
    EXPECT_EQ(px.GetInt(QStringLiteral("Falta"), -1), -1);
    // The search by value returns a position counted from zero: 170 is in the second item, hence
    // 1.
    EXPECT_EQ(px.FindValor(QStringLiteral("170")), 1);
    EXPECT_EQ(px.ToText(QString(), true), QStringLiteral("|Peso:70|Talla:170|"));
    EXPECT_EQ(px.ToText(QString(), false), QStringLiteral("Peso:70|Talla:170"));
    // GetList puts the separator after each item, the last one included, while ToText with true
    // also puts one in front.
    EXPECT_EQ(px.GetList(QStringLiteral(";")), QStringLiteral("Peso:70;Talla:170;"));
    // The name matches apart from case, so the value is replaced in place and the item keeps its
    // first spelling, Peso.
    px.Bed(QStringLiteral("PESO"), QStringLiteral("71"));
    px.Kill(QStringLiteral("talla"));
    EXPECT_EQ(px.ToText(QString(), true), QStringLiteral("|Peso:71|"));

    tPx bare;
    bare.SetList(QStringLiteral("a|b|c"), QString(), QString());
    EXPECT_EQ(bare.ToText(QString(), false), QStringLiteral("a|b|c"));
    EXPECT_EQ(bare.ToText(QString(), true), QStringLiteral("|a|b|c|"));
    bare.Bed(QStringLiteral("a"), QStringLiteral("d")); // bare values: always appends
    EXPECT_EQ(bare.Count(), 4);
    EXPECT_EQ(bare.Get(QStringLiteral("x")), QString()); // a lookup by name makes it a named list
    // Once the list is a named one, bare items are written with an empty name, as ":a", and the
    // entry added by Bed shows the name it had kept, "a:d". GetList still writes the bare ones
    // without the colon.
    EXPECT_EQ(bare.ToText(QString(), true), QStringLiteral("|:a|:b|:c|a:d|"));
    EXPECT_EQ(bare.GetList(QString()), QStringLiteral("a|b|c|a:d|"));

    tPx empty;
    EXPECT_EQ(empty.ToText(QString(), true), QString());
    EXPECT_EQ(empty.ToText(QString(), false), QString());
}

TEST(FieldList, NumbersUseTheDecimalComma)
{
    tPx px;
    px.Bed(QStringLiteral("Peso"), 70.5);
    EXPECT_EQ(px.Lista[0].Valor, QStringLiteral("70,5"));
    EXPECT_DOUBLE_EQ(px.GetFloat(QStringLiteral("Peso"), -1), 70.5);
    px.Bed(QStringLiteral("Talla"), QStringLiteral("170.5"));
    // Numbers are written with a comma, but a point is accepted when reading. Text that is not a
    // number gives the default, just as a missing name does.
    EXPECT_DOUBLE_EQ(px.GetFloat(QStringLiteral("Talla"), -1), 170.5);
    px.Bed(QStringLiteral("Nota"), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(px.GetFloat(QStringLiteral("Nota"), -1), -1);
    EXPECT_DOUBLE_EQ(px.GetFloat(QStringLiteral("Falta"), -2), -2);
    // Position 0 is Peso, so its 70,5 is overwritten.
    px.BedN(0, 1.25);
    EXPECT_EQ(px.GetN(0), QStringLiteral("1,25"));
    EXPECT_DOUBLE_EQ(px.GetNFloat(0, 0), 1.25);
    EXPECT_EQ(px.GetNInt(2, -1), -1);
    EXPECT_EQ(px.GetN(99), QString());
}

TEST(FieldList, IndexOperations)
{
    tPx px;
    // Writing past the end fills the gap with empty items: position 5 in an empty list makes six.
    // Position -1 appends.
    px.BedN(5, QStringLiteral("f"));
    EXPECT_EQ(joined(px), QStringLiteral("[=][=][=][=][=][=f]"));
    px.BedN(-1, QStringLiteral("g"));
    EXPECT_EQ(px.Count(), 7);

    tPx two;
    two.SetList(QStringLiteral("a|b"), QString(), QString());
    // Positions out of range are moved to the nearest end: 99 inserts last and -3 first. Removing
    // at 99 does nothing.
    two.InsertN(99, QStringLiteral("end"));
    two.InsertN(-3, QStringLiteral("start"));
    two.InsertN(1, 2.5);
    EXPECT_EQ(joined(two), QStringLiteral("[=start][=2,5][=a][=b][=end]"));
    two.KillN(0);
    two.KillN(99);
    EXPECT_EQ(joined(two), QStringLiteral("[=2,5][=a][=b][=end]"));
}

TEST(FieldList, BedWithoutName)
{
    tPx named;
    named.RequiereNombresDeCampo = true;
    try {
        // A name made only of spaces counts as missing.
        named.Bed(QStringLiteral("  "), QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field Name is required In Bed Procedure Line:LF6644"));
    }
    // With this flag the unnamed entry is dropped silently instead of raising the error.
    named.IgnoraFaltasDeCampos = true;
    named.Bed(QString(), QStringLiteral("x"));
    EXPECT_EQ(named.Count(), 0);

    tPx bare; // a list of bare values takes unnamed entries
    bare.Bed(QString(), QStringLiteral("x"));
    EXPECT_EQ(bare.Count(), 1);
}

TEST(FieldList, AppendListKeepsCounting)
{
    tPx px;
    px.SetListSinCampos(QStringLiteral("a;b"), QStringLiteral(";"));
    px.AppendList(QStringLiteral(";c;d;"), QString());
    EXPECT_EQ(joined(px), QStringLiteral("[=a][=b][=c][=d]"));
    // Text without a separator adds nothing here, so the count stays at four.
    px.AppendList(QStringLiteral("nosep"), QString());
    EXPECT_EQ(px.Count(), 4);
}

TEST(FieldList, BytesAreWindows1252AndRoundTrip)
{
    tPx px;
    px.RequiereNombresDeCampo = true;
    px.Bed(QStringLiteral("Nombre"), QString::fromUtf8("Íñigo"));
    px.Bed(QStringLiteral("Peso"), QStringLiteral("70"));
    const QByteArray bytes = px.ToBytes();
    EXPECT_TRUE(bytes.contains("\xCD\xF1igo")); // Í and ñ as single ANSI bytes
    EXPECT_EQ(bytes.front(), '|');
    tPx back;
    back.RequiereNombresDeCampo = true; // FromBytes keeps the list's kind
    back.FromBytes(bytes);
    EXPECT_EQ(back.Get(QStringLiteral("Nombre")), QString::fromUtf8("Íñigo"));
    EXPECT_EQ(back.Get(QStringLiteral("Peso")), QStringLiteral("70"));
}
