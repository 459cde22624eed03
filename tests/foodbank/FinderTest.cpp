// The generic finder's filter grammar and its table: filling from a table, a
// cursor on a bank table or a "|"-list, the 50-character names, the count
// label.
#include "foodbank/FinderTable.h"

#include "diet/SmallBank.h"
#include "platform/dataset/DataSetError.h"
#include "platform/db/Cursor.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

const QString kNames = QStringLiteral(
    "Leche entera|Leche desnatada|Leche semidesnatada|Yogur de leche desnatada|Camión de helados|"
    "Camion pequeño|Pan d'Alsace|Arroz 100% integral|Té_verde|Zumo de naranja|leche-desnatada|Pasta");

QStringList shown(FinderTable& t)
{
    QStringList out;
    for (int i = 0; i < t.Tb.recordCount(); ++i)
        out << t.Tb.rowAt(i).at(1).toString();
    return out;
}

struct FilterCase
{
    const char* typed;
    QStringList expected;  // names shown, in NombreSA order
};

class FinderFilterTable : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(FinderFilterTable, ShowsTheRowsTheTextSelects)
{
    FinderTable t;
    t.LlenarTablaDesdeString(kNames);
    t.TxtFiltroChange(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(shown(t), GetParam().expected) << GetParam().typed;
    EXPECT_EQ(t.CountText(), QStringLiteral("%1 de 12").arg(GetParam().expected.size()));
}

const QStringList kAll = {"Arroz 100% integral", "Camión de helados", "Camion pequeño", "Leche desnatada",
                          "Leche entera", "Leche semidesnatada", "leche-desnatada", "Pan d'Alsace", "Pasta",
                          "Té_verde", "Yogur de leche desnatada", "Zumo de naranja"};

const QStringList kFiveTerms = {"Camión de helados", "Leche desnatada", "Leche semidesnatada", "leche-desnatada",
                                "Pan d'Alsace", "Yogur de leche desnatada"};

INSTANTIATE_TEST_SUITE_P(
    Grammar, FinderFilterTable,
    ::testing::Values(
        FilterCase{"", kAll},
        // One "+" term is assumed; case is ignored.
        FilterCase{"LECHE", {"Leche desnatada", "Leche entera", "Leche semidesnatada", "leche-desnatada",
                             "Yogur de leche desnatada"}},
        // "-" excludes; a name equal to the whole text still passes.
        FilterCase{"leche-desnatada", {"Leche entera", "leche-desnatada"}},
        FilterCase{"-leche+de", {"Camión de helados", "Té_verde", "Zumo de naranja"}},
        // Only five terms count: a sixth ("+zzz") would leave nothing.
        FilterCase{"e+a+n+d+l+zzz", kFiveTerms},
        FilterCase{"e+a+n+d+l", kFiveTerms},
        FilterCase{"-", kAll},
        FilterCase{"+", kAll},
        FilterCase{"+-+", kAll},
        // Accented text searches the accented names; plain text the names without accents.
        FilterCase{"camión", {"Camión de helados"}},
        FilterCase{"camion", {"Camión de helados", "Camion pequeño"}},
        FilterCase{"CAMIÓN", {"Camión de helados"}},
        // Apostrophes, and "%" and "_" as wildcards inside a term.
        FilterCase{"d'al", {"Pan d'Alsace"}},
        FilterCase{"'", {"Pan d'Alsace"}},
        FilterCase{"le%des", {"Leche desnatada", "Leche semidesnatada", "leche-desnatada",
                              "Yogur de leche desnatada"}},
        FilterCase{"p_sta", {"Pasta"}},
        FilterCase{"100%", {"Arroz 100% integral"}},
        FilterCase{"t_v", {}},
        FilterCase{"te_v", {"Té_verde"}},
        FilterCase{"%", kAll},
        FilterCase{"ñ", {"Camion pequeño"}}));

TEST(FinderFilter, WildcardsMatchRunsAndSingleCharacters)
{
    EXPECT_TRUE(ContainsLike(u"leche desnatada", u"le%na"));
    EXPECT_TRUE(ContainsLike(u"leche desnatada", u"d_s"));
    EXPECT_FALSE(ContainsLike(u"leche desnatada", u"d__s"));
    EXPECT_TRUE(ContainsLike(u"abc", u"%%"));
    EXPECT_TRUE(ContainsLike(u"aaab", u"a%a%b"));
    EXPECT_FALSE(ContainsLike(u"ab", u"a%a%b"));
    EXPECT_TRUE(ContainsLike(u"xay", u"_"));
    EXPECT_FALSE(ContainsLike(u"", u"_"));
}

TEST(FinderTable, FillsFromAListWithPositionsAsIds)
{
    FinderTable t;
    t.LlenarTablaDesdeString(QStringLiteral("Cena|Árbol|comida"));
    EXPECT_EQ(t.NumRec, 3);
    // Sorted by the name without accents, ignoring case; the first row is current.
    EXPECT_EQ(shown(t), QStringList({"Árbol", "Cena", "comida"}));
    EXPECT_EQ(t.TbID(), 2);
    EXPECT_EQ(t.TbNombreSA(), "Arbol");
    EXPECT_EQ(t.CountText(), "3 de 3");
    // A caller may sort by Id.
    t.Tb.setIndexName(QStringLiteral("Id"));
    EXPECT_EQ(shown(t), QStringList({"Cena", "Árbol", "comida"}));
}

TEST(FinderTable, NamesAreCutToFiftyCharacters)
{
    FinderTable t;
    const QString longName = QStringLiteral("Ensalada templada de quinoa con aguacate, tomate seco y piñones tostados");
    t.LlenarTablaDesdeString(longName);
    EXPECT_EQ(t.TbNombre(), longName.left(50));
    EXPECT_EQ(t.TbNombreSA().size(), 50);
}

TEST(FinderTable, CountLabelGroupsThousands)
{
    dataset::DataSet source;
    source.addFieldDef(QStringLiteral("Id"), dataset::FieldType::Integer);
    source.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 60);
    source.createDataSet();
    for (int i = 1; i <= 1345; ++i) {
        source.append();
        source.field(0).setAsInteger(i);
        source.field(1).setAsString(QStringLiteral("Receta %1").arg(i));
        source.post();
    }
    FinderTable t;
    t.LlenarTabla(source);
    EXPECT_EQ(t.CountText(), "1.345 de 1.345");
    t.TxtFiltroChange(QStringLiteral("receta 1_"));
    EXPECT_EQ(t.CountText(), "456 de 1.345"); // "receta 1" and one more character somewhere after
    t.TxtFiltroChange(QStringLiteral("receta 134"));
    EXPECT_EQ(t.CountText(), "7 de 1.345");
    EXPECT_EQ(t.TbID(), 134);
}

TEST(FinderTable, FillsFromABankTableAndRefusesOneWithoutTheFields)
{
    SmallBank bank;
    bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 7}, {QStringLiteral("Nombre"), QStringLiteral("Garbanzo")}});
    bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 3}, {QStringLiteral("Nombre"), QStringLiteral("Ajo")}});
    db::Cursor ing(bank.vm->database(), QStringLiteral("Ing"));
    FinderTable t;
    int lastMaximum = -1;
    t.progress = [&lastMaximum](int, int maximum) { lastMaximum = maximum; };
    t.LlenarTabla(ing);
    EXPECT_EQ(shown(t), QStringList({"Ajo", "Garbanzo"}));
    EXPECT_EQ(t.TbID(), 3);
    EXPECT_EQ(lastMaximum, 4);

    db::Cursor lines(bank.vm->database(), QStringLiteral("RecIng"));
    EXPECT_ANY_THROW(t.LlenarTabla(lines));
    EXPECT_EQ(t.Tb.recordCount(), 0);
    EXPECT_EQ(t.CountText(), "0 de 0");
}

} // namespace
