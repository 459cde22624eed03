#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/RecordTextLib.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(RecordText, LookupCurrentAndOlderSet)
{
    struct Case { const char* reg; const char* name; const char* def; const char* current; const char* older; };
    const Case cases[] = {
        // case, whole names only, first match
        {"|Peso:70|", "peso", "", "70", "70"},
        {"|Peso:70|", "Pes", "x", "x", "x"},
        {"|PesoIdeal:60|Peso:70|", "Peso", "", "70", "70"},
        {"|Nota:Peso:3|", "Peso", "x", "x", "x"},
        {"|Nota:Peso:3|", "Nota", "", "Peso:3", "Peso:3"},
        {"|A:1|a:2|", "A", "", "1", "1"},
        {"|A:1|a:2|", "a", "", "1", "2"},          // the older set prefers the exact case
        {"|A:1|B:2", "B", "", "2", "2"},            // unterminated last item
        // empty value versus default
        {"|A:|", "A", "d", "", "d"},
        {"|B:1|", "A", "d", "d", "d"},
        // accented letters match their capitals, as the ANSI upper-casing does
        {"|\xC3\x8D" "ndiceMuscular:8|", "\xC3\xAD" "NDICEMUSCULAR", "", "8", "8"},
        {"|A\xC3\xB1o:2020|", "A\xC3\x91O", "", "2020", "2020"},
        {"|\xC5\xB8:1|\xC5\x92:2|\xC5\xA0:3|\xC5\xBD:4|", "\xC5\xBE", "", "4", "4"},  // ž finds Ž
        {"|\xC5\xB8:1|", "\xC3\xBF", "", "1", "1"},                                     // ÿ finds Ÿ
        {"|\xC3\x97:1|", "\xC3\xB7", "x", "x", "x"},                                    // ÷ is not ×
        {"|SS:1|", "\xC3\x9F", "x", "x", "x"},                                          // ß stays ß
        {"|\xCE\x9C:1|", "\xC2\xB5", "x", "x", "x"},                                    // µ is not Greek M
        // aliases
        {"|MasaGrasa:20,5|", "MG", "", "20,5", "20,5"},
        {"|MasaGrasa:20,5|", "mg", "", "", ""},
        {"|MasaGrasa:20,5|", "MG", "0", "0", "0"},
        {"|MG:|MasaGrasa:20|", "MG", "0", "20", "20"},
        {"|MasaMagra:50|", "MLG", "", "50", "50"},
        {"|BMI:22|", "IMC", "", "22", "22"},
        {"|TBW:41|AguaTotal:40|", "ACT", "", "41", "41"},
        {"|AguaTotal:40|", "ACT", "", "40", "40"},
        {"|\xC3\x8D" "ndiceMuscular:8|", "IndiceMuscular", "", "8", ""},
        // unescaping
        {"|Nota:a<13><10>b<124>c|", "Nota", "", "a\r\nb|c", "a\r\nb|c"},
        {"", "A", "d", "d", "d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetRegStr(q(c.reg), q(c.name), q(c.def)), q(c.current)) << c.reg << " " << c.name;
        EXPECT_EQ(GetRegStrLib(q(c.reg), q(c.name), q(c.def)), q(c.older)) << c.reg << " " << c.name;
    }
}

TEST(RecordText, SeveralItemsFoundInOnePassAsOneByOne)
{
    const char* texts[] = {
        "|Ref:12000001|Fecha:44000|Cita:0|FechaRecUtc:46000,5|TipoEquipo:BC-601|",
        "|ref:1|REF:2|fecha:3|",
        "|Nota:Ref:3|Ref|Fecha:|Cita",
        "Ref:9|Cita:1|a:b:c|",
        "|A\xC3\xB1o:2020|x:y|",
        "",
    };
    const QString names[] = {q("Ref"), q("Fecha"), q("Cita"), q("FechaRecUtc"), q("TipoEquipo"),
                             q("A\xC3\x91O"), q("a:b"), q(""), q("Nota:Ref")};
    QList<QStringView> views;
    for (const QString& name : names)
        views << name;
    for (const char* text : texts) {
        const QString reg = q(text);
        QList<qsizetype> positions(views.size());
        RecordTextDetail::findItems(reg, views.constData(), views.size(), positions.data());
        for (qsizetype n = 0; n < views.size(); ++n)
            EXPECT_EQ(positions[n], RecordTextDetail::findItem(reg, views[n], Qt::CaseInsensitive))
                << text << " " << names[n].toStdString();
    }
}

TEST(RecordText, SetCurrentAndOlderSet)
{
    struct Case { const char* reg; const char* name; const char* value; const char* current; const char* older; };
    const Case cases[] = {
        {"", "A", "1", "|A:1|", "|A:1|"},
        {"|A:1|", "B", "x", "|B:x|A:1|", "|B:x|A:1|"},
        {"A:1", "B", "x", "|B:x|A:1|", "|B:x|A:1|"},
        {"|A:1|B:3|", "a", "2", "|a:2|B:3|", "||a:2|B:3|"},
        {"|A:1|B:2|C:3|", "b", "9", "|A:1|b:9|C:3|", "|A:1|b:9|C:3|"},
        {"|Peso:70|Talla:170|", "Peso", "71", "|Peso:71|Talla:170|", "||Peso:71|Talla:170|"},
        {"|Peso:70|Talla:170|", "Talla", "171", "|Peso:70|Talla:171|", "|Peso:70|Talla:171||"},
        {"|A:1|B:2", "B", "5", "|A:1|B:5|", "|A:1|B:5||"},
        {"|A:1||B:2|", "C", "3", "|C:3|A:1|B:2|", "|C:3|A:1|B:2|"},
        // a run of five bars keeps two after two passes, three after one
        {"|A:1|||||B:2|", "C", "3", "|C:3|A:1||B:2|", "|C:3|A:1|||B:2|"},
        {"|A:1|", "A", "", "|A:|", "||A:||"},
        {"|Nota:x|", "Nota", "a|b\r\nc", "|Nota:a<124>b<13><10>c|", "||Nota:a<124>b<13><10>c||"},
    };
    for (const Case& c : cases) {
        QString current = q(c.reg);
        SetRegStr(current, q(c.name), q(c.value));
        EXPECT_EQ(current, q(c.current)) << c.reg << " " << c.name;
        EXPECT_EQ(GetRegStr(current, q(c.name)), q(c.value)) << c.reg << " " << c.name;
        QString older = q(c.reg);
        SetRegStrLib(older, q(c.name), q(c.value));
        EXPECT_EQ(older, q(c.older)) << c.reg << " " << c.name;
        EXPECT_EQ(GetRegStrLib(older, q(c.name)), q(c.value)) << c.reg << " " << c.name;
    }
}

TEST(RecordText, Removal)
{
    struct Case { const char* reg; const char* name; const char* kept; const char* normalised; };
    const Case cases[] = {
        {"|A:1|B:2|C:3|", "B", "|A:1|C:3|", "|A:1|C:3|"},
        {"|A:1|B:2|", "a", "|B:2|", "|B:2|"},
        {"|A:1|A:2|", "A", "|A:2|", "|A:2|"},
        {"|A:1|B:2", "B", "|A:1|B:2", "|A:1|"},
        {"|A:1|", "X", "|A:1|", "|A:1|"},
        {"A:1|B:2", "X", "A:1|B:2", "|A:1|B:2|"},
        {"", "X", "", "|"},
    };
    for (const Case& c : cases) {
        QString kept = q(c.reg);
        DelRegKey(kept, q(c.name));
        EXPECT_EQ(kept, q(c.kept)) << c.reg << " " << c.name;
        QString older = q(c.reg);
        DelRegKeyLib(older, q(c.name));
        EXPECT_EQ(older, q(c.kept)) << c.reg << " " << c.name;
        QString normalised = q(c.reg);
        DelRegKeyNorm(normalised, q(c.name));
        EXPECT_EQ(normalised, q(c.normalised)) << c.reg << " " << c.name;
    }
}

TEST(RecordText, NumberReaders)
{
    struct Case { const char* value; int asInt; double importe; double asFloat; };
    const int d = -9;
    const Case cases[] = {
        {"12,5", 12, 12.5, 12.5},
        {"12.5", 125, 125, 12.5},
        {"12,7", 12, 12.7, 12.7},
        {"-12,7", -12, -12.7, -12.7},
        {"1.234,56 \xE2\x82\xAC", 1234, 1234.56, 0},
        {"12,5%", 12, 12.5, 0},
        {"1.234,5", 1234, 1234.5, 0},
        {"abc", d, 0, 0},
        {"", d, 0, 0},
        {"99999999999", d, 99999999999.0, 99999999999.0},
    };
    for (const Case& c : cases) {
        QString reg;
        SetRegStr(reg, QStringLiteral("X"), q(c.value));
        EXPECT_EQ(GetRegInt(reg, QStringLiteral("X"), d), c.asInt) << c.value;
        EXPECT_DOUBLE_EQ(GetRegImporte(reg, QStringLiteral("X")), c.importe) << c.value;
        EXPECT_DOUBLE_EQ(GetRegFloat(reg, QStringLiteral("X")), c.asFloat) << c.value;
        EXPECT_EQ(GetRegIntLib(reg, QStringLiteral("X"), d), c.asInt) << c.value;
        EXPECT_DOUBLE_EQ(GetRegImporteLib(reg, QStringLiteral("X")), c.importe) << c.value;
        EXPECT_DOUBLE_EQ(GetRegFloatLib(reg, QStringLiteral("X")), c.asFloat) << c.value;
    }
    EXPECT_EQ(GetRegInt(QString(), QStringLiteral("X"), 7), 7);
    EXPECT_DOUBLE_EQ(GetRegFloat(QStringLiteral("|MasaGrasa:20,5|"), QStringLiteral("MG")), 20.5);
}

TEST(RecordText, BoolReader)
{
    struct Case { const char* reg; bool withFalse; bool withTrue; };
    const Case cases[] = {
        {"|X:True|", true, true},   {"|X:fALSE|", false, false}, {"|X:1|", true, true},
        {"|X:0|", false, false},    {"|X:2,5|", true, true},     {"|X:yes|", false, true},
        {"|X:|", false, true},      {"|Y:1|", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetRegBool(q(c.reg), QStringLiteral("X"), false), c.withFalse) << c.reg;
        EXPECT_EQ(GetRegBool(q(c.reg), QStringLiteral("X"), true), c.withTrue) << c.reg;
        EXPECT_EQ(GetRegBoolLib(q(c.reg), QStringLiteral("X"), true), c.withTrue) << c.reg;
    }
}

TEST(RecordText, DateReader)
{
    struct Case { const char* reg; double date; };
    const Case cases[] = {
        {"|F:2.5|", 2.5}, {"|F:2,5|", 2.5}, {"|G:1|", 0}, {"|F:|", 0},
        {"|F:9999999|", 2958465.99999}, {"|F:-9999999|", -657434},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetRegDate(q(c.reg), QStringLiteral("F")), c.date) << c.reg;
    try {
        GetRegDate(QStringLiteral("|F:abc|"), QStringLiteral("F"));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
}

TEST(RecordText, TypedWritersUseTheDecimalComma)
{
    QString reg;
    SetRegFloat(reg, QStringLiteral("Peso"), 12.5);
    SetRegFloat(reg, QStringLiteral("Tercio"), 1.0 / 3);
    SetRegDate(reg, QStringLiteral("Fecha"), 2.5);
    SetRegBool(reg, QStringLiteral("Si"), true);
    SetRegBool(reg, QStringLiteral("No"), false);
    EXPECT_EQ(reg, QStringLiteral("|No:False|Si:True|Fecha:2,5|Tercio:0,333333333333333|Peso:12,5|"));
    EXPECT_DOUBLE_EQ(GetRegFloat(reg, QStringLiteral("Peso")), 12.5);
    EXPECT_EQ(GetRegInt(reg, QStringLiteral("Peso"), 0), 12);
    EXPECT_DOUBLE_EQ(GetRegDate(reg, QStringLiteral("Fecha")), 2.5);
    EXPECT_TRUE(GetRegBool(reg, QStringLiteral("Si"), false));
    EXPECT_FALSE(GetRegBool(reg, QStringLiteral("No"), true));

    QString older;
    SetRegFloatLib(older, QStringLiteral("Peso"), 12.5);
    SetRegBoolLib(older, QStringLiteral("Si"), true);
    EXPECT_EQ(older, QStringLiteral("|Si:True|Peso:12,5|"));
}

TEST(RecordText, LocalOnlyIds)
{
    struct Case { const char* id; bool local; };
    const Case cases[] = {
        {"", true},          {"0", true},         {"16000123", true},  {"25004567", true},
        {"14000005", true},  {"14000007", true},  {"14000008", true},  {"19000000", true},
        {"20000000", true},  {"14000003", false}, {"14000006", false}, {"12000001", false},
        {"28000001", false}, {"13160000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLocalOnlyId(q(c.id)), c.local) << c.id;
}

TEST(PipeList, CountAndItems)
{
    struct Case { const char* list; int count; const char* first; const char* second; const char* third; };
    const Case cases[] = {
        {"", 0, "", "", ""},
        {"|", 0, "", "", ""},
        {"||", 1, "", "", ""},
        {"a", 1, "a", "", ""},
        {"12000001|12000002|", 2, "12000001", "12000002", ""},
        {"a|b", 2, "a", "b", ""},
        {"|a|b|", 2, "a", "b", ""},
        {"|a||b|", 3, "a", "", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PipeCount(q(c.list)), c.count) << c.list;
        EXPECT_EQ(PipeCountLib(q(c.list)), c.count) << c.list;
        EXPECT_EQ(PipeItem(q(c.list), 1), q(c.first)) << c.list;
        EXPECT_EQ(PipeItem(q(c.list), 2), q(c.second)) << c.list;
        EXPECT_EQ(PipeItemLib(q(c.list), 3), q(c.third)) << c.list;
        EXPECT_EQ(PipeItem(q(c.list), 0), QString()) << c.list;
    }
    const QString numbers = QStringLiteral("7|x|12,5|12.5");
    EXPECT_EQ(PipeItemInt(numbers, 1), 7);
    EXPECT_EQ(PipeItemInt(numbers, 2), 0);
    EXPECT_EQ(PipeItemIntLib(numbers, 9), 0);
    EXPECT_DOUBLE_EQ(PipeItemFloat(numbers, 3), 12.5);
    EXPECT_DOUBLE_EQ(PipeItemFloat(numbers, 4), 12.5);
    EXPECT_DOUBLE_EQ(PipeItemFloat(numbers, 2), 0);
}

TEST(PipeList, SetUniqueIndexReverse)
{
    struct SetCase { const char* list; int n; const char* result; };
    const SetCase sets[] = {
        {"|a|b|", 4, "|a|b||x|"}, {"a|b", 0, "|a|b|x|"}, {"a|b|c", 2, "|a|x|c|"},
        {"", 1, "|x|"},           {"", -1, "|x|"},       {"||", 1, "|x|"},
    };
    for (const SetCase& c : sets)
        EXPECT_EQ(PipeSetItem(q(c.list), c.n, QStringLiteral("x")), q(c.result)) << c.list << " " << c.n;

    struct UniqueCase { const char* list; const char* result; };
    const UniqueCase uniques[] = {{"b||a|b|", "|b|a|"}, {"", "|"}, {"A|a|A", "|A|a|"}};
    for (const UniqueCase& c : uniques)
        EXPECT_EQ(PipeUnique(q(c.list)), q(c.result)) << c.list;

    struct IndexCase { const char* value; const char* list; bool prefix; int index; };
    const IndexCase indexes[] = {
        {"b", "a|b|b", false, 2}, {"B", "a|b", false, 0},  {"ab", "x|abc", true, 2},
        {"ab", "x|abc", false, 0}, {"abcd", "abc", true, 0}, {"", "a||b", false, 2},
    };
    for (const IndexCase& c : indexes)
        EXPECT_EQ(PipeIndexOf(q(c.value), q(c.list), c.prefix), c.index) << c.value << " in " << c.list;

    EXPECT_EQ(SepListReverse(u"a,b,c", u','), QStringLiteral(",c,b,a,"));
    EXPECT_EQ(SepListReverse(u"|1||2|", u'|'), QStringLiteral("|2||1|"));
    EXPECT_EQ(SepListReverse(u"", u';'), QStringLiteral(";"));
}
