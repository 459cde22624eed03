#include "diet/BankCheck.h"

#include "diet/NutrientTestBank.h"
#include "diet/SyntheticBankWriter.h"

#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

using V = TVM_Q11::Valores;
using namespace BankSchema;

QString text(TVM_Q11& vm, const QString& sql)
{
    return vm.database().scalar(sql).toString();
}

int count(TVM_Q11& vm, const QString& table)
{
    return vm.database().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::quoteIdent(table))).toInt();
}

} // namespace

TEST(RevisarTest, ConsistentBankGivesNothingAndStaysUnmodified)
{
    QTemporaryDir dir;
    TVM_Q11 vm(QStringLiteral("Limpio"), dir.path());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Limpio.VM11B"));
    vm.OpenBDA(path, true);
    SyntheticBankSpec spec = syntheticSpec(40);
    spec.nutrientColumns = QStringList{QStringLiteral("kcalorias")};
    writeSyntheticBank(vm, makeSyntheticBank(spec));
    vm.OpenBDA(path, false);
    ASSERT_FALSE(vm.Modificado);
    const QString before = text(vm, QStringLiteral("SELECT group_concat(\"Exclusiones\", '|') FROM \"Sit\""));
    EXPECT_EQ(Revisar(vm), QString());
    EXPECT_FALSE(vm.Modificado);
    EXPECT_EQ(text(vm, QStringLiteral("SELECT group_concat(\"Exclusiones\", '|') FROM \"Sit\"")), before);
}

TEST(RevisarTest, CraftedBankReportsAndRepairsEachFinding)
{
    NutrientTestBank bank;
    TVM_Q11& vm = *bank.vm;
    {
        db::Database::Transaction tx(vm.database());
        vm.PostRow(TagIng, V{{"Id", 11}, {"Nombre", "Arroz"}});
        vm.PostRow(TagFam, V{{"ID", 21}, {"Nombre", "Cereales"}});
        vm.PostRow(TagGru, V{{"ID", 31}, {"Nombre", "Primeros"}});
        vm.PostRow(TagPal, V{{"ID", 41}, {"Nombre", "Guiso"}});
        vm.PostRow(TagEqu, V{{"ID", 51}, {"Nombre", "Taza"}});
        vm.PostRow(TagAle, V{{"ID", 61}, {"Nombre", "Gluten"}});
        vm.PostRow(TagRec, V{{"Id", 71}, {"Nombre", "Paella"}});
        vm.PostRow(TagSit, V{{"ID", 81}, {"Nombre", "Otra"}});
        vm.PostRow(TagSit, V{{"ID", 80}, {"Nombre", "Celiaquía"},
                             {"Exclusiones", ".F21.F999.S80.S81.I11.AEG12.GEN7.X5.R1234567890123.A61.G31.P41.R71.F999."},
                             {"Condiciones", "N1~100~200.N4242~1~2.N20|5|6.N99<124>1<124>2."}});
        // Link rows: good ones, and ones pointing at missing rows.
        vm.PostRow(TagIngFam, V{{"IdIngrediente", 11}, {"IdFamilia", 21}});
        vm.PostRow(TagIngFam, V{{"IdIngrediente", 55}, {"IdFamilia", 66}});
        vm.PostRow(TagRecGru, V{{"IdReceta", 71}, {"IdGrupo", 32}});
        vm.PostRow(TagRecPal, V{{"IdReceta", 72}, {"IdPalabra", 41}});
        vm.PostRow(TagRecIng, V{{"IdReceta", 71}, {"IdIngrediente", 11}, {"Gramos", 10.0}});
        vm.PostRow(TagRecIng, V{{"IdReceta", 73}, {"IdIngrediente", 12}, {"Gramos", 10.0}});
        vm.PostRow(TagIngEqu, V{{"IdIngrediente", 11}, {"IdEquivalencia", 52}, {"Gramos", 10.0}});
        vm.PostRow(TagIngAle, V{{"IdIngrediente", 13}, {"IdAlergenico", 61}});
        vm.PostRow(TagIngAle, V{{"IdIngrediente", 11}, {"IdAlergenico", 62}});
        bank.nutrient(5, "Retirado", "Agua");
        tx.commit();
    }
    // A damaged link row whose id is text, not a number.
    vm.database().exec(QStringLiteral("INSERT INTO \"RecGru\" (\"IdReceta\", \"IdGrupo\") VALUES (71, 'x')"));
    vm.Modificado = false;

    const QString expected = QStringLiteral(
        "Se elimina el parametro \"999\" de la SIT \"Celiaquía\" por ID desconocido.\r\n"
        "Se elimina el parametro \"80\" de la SIT \"Celiaquía\" por referencia circular al mismo.\r\n"
        "Se elimina el parametro \"5\" de la SIT \"Celiaquía\" por ID desconocido.\r\n"
        "Se elimina el parametro \"34567890123\" de la SIT \"Celiaquía\" por ID desconocido.\r\n"
        "Se elimina el parametro \"4242\" de la SIT \"Celiaquía\" por ID desconocido.\r\n"
        "Se elimina el parametro \"99\" de la SIT \"Celiaquía\" por ID desconocido.\r\n"
        "En INGFAM se elimina un registro por hacer referencia al ingrediente desconocido \"55\".\r\n"
        "En INGFAM se elimina un registro por hacer referencia a la familia con ID desconocido \"66\".\r\n"
        "En RECGRU se borra reg por ID Grupo \"32\".\r\n"
        "En RECGRU se borra reg por ID Grupo \"x\".\r\n"
        "En RECPAL se borra reg por ID Receta \"72\".\r\n"
        "En RECING se borra reg por ID Receta \"73\".\r\n"
        "En RECING se borra reg por ID Ingrediente \"12\".\r\n"
        "En INGEQU se elimina un registro por hacer referencia a la equivalencia con ID desconocido \"52\".\r\n"
        "En INGALE se elimina un registro por hacer referencia a la alergéneco con ID desconocido \"62\".\r\n"
        "En INGALE se elimina un registro por hacer referencia al ingrediente desconocido \"13\".\r\n"
        "Se borro nutriente con ID \"5\".\r\n"
        "Se borro nutriente con ID \"21\".\r\n");
    EXPECT_EQ(Revisar(vm), expected);
    EXPECT_TRUE(vm.Modificado);

    // Every occurrence of a bad token goes; the interaction tokens and the
    // tokens that name existing rows stay, and so do the conditions.
    EXPECT_EQ(text(vm, QStringLiteral("SELECT \"Exclusiones\" FROM \"Sit\" WHERE \"ID\" = 80")),
              QStringLiteral(".F21.S81.I11.AEG12.GEN7.A61.G31.P41.R71."));
    EXPECT_EQ(text(vm, QStringLiteral("SELECT \"Condiciones\" FROM \"Sit\" WHERE \"ID\" = 80")),
              QStringLiteral("N1~100~200.N20|5|6."));
    EXPECT_EQ(count(vm, QStringLiteral("IngFam")), 1);
    EXPECT_EQ(count(vm, QStringLiteral("RecGru")), 0);
    EXPECT_EQ(count(vm, QStringLiteral("RecPal")), 0);
    EXPECT_EQ(count(vm, QStringLiteral("RecIng")), 1);
    EXPECT_EQ(count(vm, QStringLiteral("IngEqu")), 0);
    EXPECT_EQ(count(vm, QStringLiteral("IngAle")), 0);
    EXPECT_TRUE(vm.GetRow(TagNut, 21).isEmpty());
    EXPECT_FALSE(vm.GetRow(TagNut, 20).isEmpty());
    // The removed rows are recorded as deletions, so copies of the bank follow.
    EXPECT_GT(vm.GetFruWithTags(TagSit, 80, 0), 40000);
    EXPECT_EQ(vm.database().scalar(QStringLiteral("SELECT COUNT(*) FROM \"Borrados\" WHERE \"TagTabla\" = ?"), {TagIngAle}).toInt(), 2);

    vm.Modificado = false;
    EXPECT_EQ(Revisar(vm), QString());
    EXPECT_FALSE(vm.Modificado);
}
