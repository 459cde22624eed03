// The element import's processing: the source elements written into the bank
// editor's working copy through its write path.

#include "ImportBanksFixture.h"

#include "core/Errors.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/ElementImport.h"
#include "foodbank/ElementImportProcess.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <memory>

using namespace AdquirirABS;

namespace {

// Tests fill a source and a destination bank, call analiza, decide on the elements and let Proceso
// copy them. The destination is then read from the editor's working copy.
class ElementImportProcess : public ::testing::Test
{
protected:
    // Declared first and so destroyed last: the analysis and the editor both work on files and
    // connections that belong to these banks.
    ImportBanks banks;
    std::unique_ptr<BankEditor::Motor> editor;
    std::unique_ptr<Analisis> a;

    // Closes the destination file and opens it in the editor; the analysis
    // of the chosen kind and ids follows.
    void analiza(tTipoElemento tipo, QList<int> ids)
    {
        // The editor is made on the first call, after the destination has been closed so that the
        // file is complete. Rows for the destination must therefore be posted before analiza is
        // called.
        if (!editor) {
            banks.dst.CloseBDA();
            editor = std::make_unique<BankEditor::Motor>(banks.root.path());
            editor->CargarBanco(banks.dstPath);
        }
        // The destination side of the analysis is the editor's working copy, the same database
        // that the process writes to.
        a = std::make_unique<Analisis>(banks.org.database(), editor->vm().database(), banks.orgPath);
        a->TipoSeleccionado = tipo;
        a->Seleccionados = ids;
        // Comes last because it works from the kind and the ids set just above.
        a->ActualizarElementos();
    }
    // Needs a previous call to analiza, since there is no editor before it.
    db::Database& dst() { return editor->vm().database(); }
    QVariant valor(const QString& sql, const QVariantList& p = {}) { return dst().scalar(sql, p); }
};

} // namespace

TEST_F(ElementImportProcess, NothingToDoWritesNothing)
{
    // The same id, name and value on both sides: the element is matched and there is nothing to
    // decide or to write.
    banks.ingredient(banks.org, 11, "Garbanzos", 10);
    banks.ingredient(banks.dst, 11, "Garbanzos", 10);
    analiza(teIngrediente, {11});
    Proceso p(*a, *editor);
    ASSERT_TRUE(p.Indecisos().isEmpty());
    const auto r = p.Copiar();
    EXPECT_FALSE(r.escrito);
    EXPECT_EQ(r.texto, QStringLiteral("No se encontrarón datos a importar."));
    EXPECT_EQ(r.titulo, QStringLiteral("Importar de \"Origen.VM11B\""));
    EXPECT_FALSE(editor->Modificado());
}

TEST_F(ElementImportProcess, AddedElementsTakeIdsAndLinks)
{
    // Sal can keep its id 41, which is free in the destination. Alubias cannot keep 42, because
    // Quinoa has it there.
    banks.ingredient(banks.org, 41, "Sal", 0);
    banks.ingredient(banks.org, 42, "Alubias", 21);
    banks.ingredient(banks.dst, 42, "Quinoa", 14);
    banks.recipe(banks.org, 101, "Fabada", {{41, 0.4}, {42, 120}});
    banks.row(banks.org, "Ale", {{"ID", 3}, {"Nombre", "Sulfitos"}});
    banks.link(banks.org, "IngAle", {{"IdIngrediente", 42}, {"IdAlergenico", 3}});
    // Only the recipe is chosen; its ingredients and the allergen of one of them are brought in by
    // the analysis.
    analiza(teReceta, {101});
    Proceso p(*a, *editor);
    // Alubias: no match, its id used by Quinoa: undecided.
    ASSERT_EQ(p.Indecisos().size(), 1);
    EXPECT_EQ(p.MensajeIndecisos(), QStringLiteral("ANTES DE PROCESAR ES NECESARIO QUE DECIDA QUE DESEA HACER CON "
                                                   "ALGUNOS DE LOS ELEMENTOS DE LA LISTA, COMO POR EJEMPLO CON "
                                                   "\"ALUBIAS\"."));
    // Choice 2 adds each undecided element as a new one, here Alubias under a new id.
    p.DecidirTodos(2);
    ASSERT_TRUE(p.Indecisos().isEmpty());
    ASSERT_FALSE(p.CompruebaDependencias());
    const auto r = p.Copiar();
    EXPECT_TRUE(r.escrito);
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Receta, Añadir x 1\r\nIngrediente, Añadir x 2\r\nAlérgenos, Añadir x 1\r\n")))
        << r.texto.toStdString();

    // IdFinal is the id under which the element was written. Lines and links must use it in place
    // of the source's 42, or they would point at Quinoa.
    const int alubias = a->Elemento(teIngrediente, 42)->Accion.IdFinal;
    EXPECT_NE(alubias, 42);
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Ing WHERE Id = ?"), {alubias}).toString(), QStringLiteral("Alubias"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Ing WHERE Id = 42")).toString(), QStringLiteral("Quinoa"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Ing WHERE Id = 41")).toString(), QStringLiteral("Sal"));
    // Lines with the new id and the grams as they were.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Gramos FROM RecIng WHERE IdReceta = 101 AND IdIngrediente = 41")).toDouble(), 0.4);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Gramos FROM RecIng WHERE IdReceta = 101 AND IdIngrediente = ?"), {alubias}).toDouble(), 120);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM IngAle WHERE IdAlergenico = 3 AND IdIngrediente = ?"), {alubias}).toInt(), 1);
    // Imported recipes are collected in a group and imported ingredients in a family, both with
    // the id 2999999 and created during the import.
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Gru WHERE Id = 2999999")).toString(), QStringLiteral("> Recetas Importadas"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM RecGru WHERE IdGrupo = 2999999 AND IdReceta = 101")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Fam WHERE Id = 2999999")).toString(), QStringLiteral("> Ingredientes Importados"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM IngFam WHERE IdFamilia = 2999999")).toInt(), 2);
    EXPECT_TRUE(editor->Modificado());

    // The saved bank is sound.
    editor->GuardarCopiaDeTrabajo();
    // Opens the saved file with a separate connection, so the result does not depend on the
    // editor's working copy.
    TVM_Q11 check(QStringLiteral("Check"));
    check.OpenBDA(banks.dstPath, false);
    EXPECT_EQ(check.database().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(check.database().scalar(QStringLiteral("SELECT count(*) FROM RecIng WHERE IdReceta = 101")).toInt(), 2);
}

TEST_F(ElementImportProcess, UncoveredIngredientStopsBeforeWriting)
{
    banks.ingredient(banks.org, 41, "Sal", 0);
    banks.recipe(banks.org, 101, "Fabada", {{41, 1}});
    analiza(teReceta, {101});
    Proceso p(*a, *editor);
    // Leaves out the ingredient that the recipe needs and the destination lacks. Elegir returns
    // whether the choice was accepted.
    ASSERT_TRUE(a->Elementos[a->IndiceElemento(teIngrediente, 41)].Elegir(taNoHacerNada));
    const auto f = p.CompruebaDependencias();
    ASSERT_TRUE(f);
    // The failure carries the position of the left-out ingredient, not of the recipe that needs
    // it.
    EXPECT_EQ(f->indice, a->IndiceElemento(teIngrediente, 41));
    EXPECT_EQ(f->mensaje, QStringLiteral("Para procesar la receta \"Fabada\" es necesario que el ingrediente \"Sal\" este en el banco de alimentos."));
}

TEST_F(ElementImportProcess, SixUndecidedNameFourAndTheRest)
{
    const char* nombres[] = {"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis"};
    QList<int> ids;
    // Each id is taken in the destination by an ingredient with another name and protein value, so
    // all six are undecided.
    for (int i = 0; i < 6; ++i) {
        banks.ingredient(banks.org, 50 + i, nombres[i], i + 1);
        banks.ingredient(banks.dst, 50 + i, "Otro", 100 + i);
        ids << 50 + i;
    }
    analiza(teIngrediente, ids);
    Proceso p(*a, *editor);
    EXPECT_EQ(p.Indecisos().size(), 6);
    // Four names are written in capitals and the remaining 6 - 4 = 2 are given as a number.
    EXPECT_TRUE(p.MensajeIndecisos().endsWith(QStringLiteral("\"UNO, DOS, TRES, CUATRO ... Y 2 MAS.\".")))
        << p.MensajeIndecisos().toStdString();
}

TEST_F(ElementImportProcess, SinOverwriteMergesItsLists)
{
    banks.row(banks.org, "Fam", {{"ID", 4}, {"Nombre", "Lácteos"}});
    banks.row(banks.org, "Pal", {{"ID", 7}, {"Nombre", "Frito"}});
    banks.row(banks.dst, "Pal", {{"ID", 7}, {"Nombre", "Hervido"}});
    banks.row(banks.dst, "Ale", {{"ID", 2}, {"Nombre", "Gluten"}});
    banks.row(banks.org, "Ale", {{"ID", 2}, {"Nombre", "Gluten"}});
    // The lists of both banks are merged. Sodio is in both and takes the source's 200 in its old
    // place, Grasa stays, and Azucar is appended.
    banks.row(banks.org, "Sit", {{"ID", 9}, {"Nombre", "Celiaquía"},
                                 {"Exclusiones", ".F4.P7.A2."}, {"Condiciones", ".Sodio~<~200.Azucar~<~10."}});
    banks.row(banks.dst, "Sit", {{"ID", 9}, {"Nombre", "Celiaquía"},
                                 {"Exclusiones", ".I500."}, {"Condiciones", ".Sodio~<~500.Grasa~<~30."}});
    banks.ingredient(banks.dst, 500, "Pan", 8);
    banks.recipe(banks.dst, 300, "Sopa", {});
    // Gives the destination's typology 7 a recipe, so it differs from the source's in use as well
    // as in name.
    banks.link(banks.dst, "RecPal", {{"IdReceta", 300}, {"IdPalabra", 7}});
    analiza(teSit, {9});
    // The family is added; the typology 7 is not the destination's 7 (another
    // name and other recipes), so it is undecided: added as a new one.
    Proceso p(*a, *editor);
    p.DecidirTodos(2);
    ASSERT_TRUE(p.Indecisos().isEmpty());
    // The situation is matched with the existing one, so the general choice of adding does not
    // turn it into a second Celiaquía.
    ASSERT_EQ(a->Elemento(teSit, 9)->Accion.TipoAccion, taSobreescribirExistente);
    p.Copiar();
    const int pal = a->Elemento(tePalabra, 7)->Accion.IdFinal;
    ASSERT_NE(pal, 7);
    EXPECT_EQ(valor(QStringLiteral("SELECT Condiciones FROM Sit WHERE Id = 9")).toString(),
              QStringLiteral(".Sodio~<~200.Grasa~<~30.Azucar~<~10."));
    // The destination's own exclusion stays first and the source's follow in their order, with
    // typology 7 rewritten to its new id.
    EXPECT_EQ(valor(QStringLiteral("SELECT Exclusiones FROM Sit WHERE Id = 9")).toString(),
              QStringLiteral(".I500.F4.P%1.A2.").arg(pal));
}

// Two banks number their allergens each its own way: an excluded allergen
// travels by name. Source: 2 is gluten; destination: 2 is egg.
struct AllergenCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // If set, the destination knows gluten as number 5.
    bool destinationHasGluten;
    // If set, the test chooses to do nothing with the missing gluten, and the import must refuse.
    bool glutenLeftOut;
};

class ExcludedAllergenImport : public ElementImportProcess, public ::testing::WithParamInterface<AllergenCase>
{
};

TEST_P(ExcludedAllergenImport, KeepsItsIdentity)
{
    const AllergenCase& c = GetParam();
    banks.row(banks.org, "Ale", {{"ID", 2}, {"Nombre", "Gluten"}});
    // The destination spells this one without the accent. It still counts as the same allergen:
    // its token stays A7 and no row is added.
    banks.row(banks.org, "Ale", {{"ID", 7}, {"Nombre", "Sésamo"}});
    banks.row(banks.dst, "Ale", {{"ID", 2}, {"Nombre", "Huevo"}});
    banks.row(banks.dst, "Ale", {{"ID", 7}, {"Nombre", "Sesamo"}});
    if (c.destinationHasGluten)
        banks.row(banks.dst, "Ale", {{"ID", 5}, {"Nombre", "Gluten"}});
    // A token of an allergen the source lacks (9) excluded nothing there.
    banks.row(banks.org, "Sit", {{"ID", 9}, {"Nombre", "Celiaquía"}, {"Exclusiones", ".A2.A7.A9."}});
    analiza(teSit, {9});
    Proceso p(*a, *editor);
    // Only the situation was chosen; the allergen is in the analysis because an exclusion names
    // it.
    ASSERT_NE(a->Elemento(teAlergenico, 2), nullptr);
    // A missing gluten takes the id of the destination's egg: undecided, added.
    p.DecidirTodos(2);
    ASSERT_TRUE(p.Indecisos().isEmpty());
    if (c.glutenLeftOut) {
        ASSERT_TRUE(a->Elementos[a->IndiceElemento(teAlergenico, 2)].Elegir(taNoHacerNada));
        const auto f = p.CompruebaDependencias();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->indice, a->IndiceElemento(teAlergenico, 2));
        EXPECT_EQ(f->mensaje, QStringLiteral("Para procesar \"Celiaquía\" es necesario que el alérgeno \"Gluten\" "
                                             "este en el banco de alimentos."));
        // Copying checks the dependencies again by itself, so skipping the check beforehand does
        // not let a situation through without its allergen.
        EXPECT_THROW(p.Copiar(), AppError);
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Sit WHERE Id = 9")).toInt(), 0);
        return;
    }
    const auto fallo = p.CompruebaDependencias();
    ASSERT_FALSE(fallo) << fallo->mensaje.toStdString();
    p.Copiar();
    // Looked up by name, since the number given to an added gluten is not fixed by the test.
    const int gluten = valor(QStringLiteral("SELECT Id FROM Ale WHERE Nombre = 'Gluten'")).toInt();
    if (c.destinationHasGluten) {
        EXPECT_EQ(gluten, 5);
    }
    EXPECT_NE(gluten, 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT Nombre FROM Ale WHERE Id = 2")).toString(), QStringLiteral("Huevo"));
    // Three in both remaining cases: either gluten was already the third, or it has just been
    // added to the other two.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Ale")).toInt(), 3);
    // Gluten is written with the destination's number, while the token 9, unknown to the source,
    // is dropped.
    EXPECT_EQ(valor(QStringLiteral("SELECT Exclusiones FROM Sit WHERE Id = 9")).toString(),
              QStringLiteral(".A%1.A7.").arg(gluten));
}

INSTANTIATE_TEST_SUITE_P(Banks, ExcludedAllergenImport,
                         ::testing::Values(AllergenCase{"GlutenUnderAnotherNumber", true, false},
                                           AllergenCase{"GlutenMissingIsAdded", false, false},
                                           AllergenCase{"GlutenMissingAndLeftOutIsRefused", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A template's exclusions name the destination's allergens too.
TEST_F(ElementImportProcess, TemplateExclusionsNameTheDestinationsAllergens)
{
    banks.row(banks.org, "Ale", {{"ID", 2}, {"Nombre", "Gluten"}});
    banks.row(banks.dst, "Ale", {{"ID", 2}, {"Nombre", "Huevo"}});
    // Gluten is found by name under 5, so nothing is undecided even though the number 2 belongs to
    // egg here.
    banks.row(banks.dst, "Ale", {{"ID", 5}, {"Nombre", "Gluten"}});
    banks.row(banks.org, "Formatos", {{"ID", 4}, {"Nombre", "Sin gluten"}, {"Exclusiones", ".A2.I30."}});
    analiza(teFormato, {4});
    Proceso p(*a, *editor);
    ASSERT_TRUE(p.Indecisos().isEmpty());
    ASSERT_FALSE(p.CompruebaDependencias());
    p.Copiar();
    // Only the allergen token is renumbered; the ingredient token passes through as it was.
    EXPECT_EQ(valor(QStringLiteral("SELECT Exclusiones FROM Formatos WHERE Id = 4")).toString(), QStringLiteral(".A5.I30."));
}

TEST_F(ElementImportProcess, FailureHalfWayLeavesTheBankAsItWas)
{
    banks.ingredient(banks.org, 41, "Sal", 0);
    banks.recipe(banks.org, 101, "Fabada", {{41, 1}});
    banks.row(banks.dst, "Rec", {{"Id", 101}, {"Nombre", "Fabada"}, {"Elaboracion", "Cocer"}});
    analiza(teReceta, {101});
    Proceso p(*a, *editor);
    // The recipe's overwrite names a row that has gone meanwhile.
    a->Elementos[a->IndiceElemento(teReceta, 101)].Accion.IdFinal = 777;
    EXPECT_THROW(p.Copiar(), AppError);
    // Neither the ingredient nor the family for imported ingredients may remain in the working
    // copy.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Fam WHERE Id = 2999999")).toInt(), 0);
    // The analysis must not keep an id for a row that does not exist, so the final id of Sal is 0.
    EXPECT_EQ(a->Elemento(teIngrediente, 41)->Accion.IdFinal, 0);
}

TEST_F(ElementImportProcess, OverwriteCopiesNullsAndKeepsWhatTheSourceLacks)
{
    // The source gives no value for Lipidos and Referencia, which the destination has filled in.
    banks.row(banks.org, "Ing", {{"Id", 42}, {"Nombre", "Alubias"}, {"Protidos", 21}, {"Activo", "S"}});
    banks.row(banks.dst, "Ing", {{"Id", 42}, {"Nombre", "Alubias"}, {"Protidos", 14}, {"Lipidos", 3},
                                 {"Referencia", "R1"}, {"Colina", 5}, {"Activo", "S"}});
    // An older source file without the choline column.
    banks.org.database().exec(QStringLiteral("ALTER TABLE Ing DROP COLUMN Colina"));
    analiza(teIngrediente, {42});
    Proceso p(*a, *editor);
    // Choice 3 overwrites the matching element of the destination.
    p.DecidirTodos(3);
    ASSERT_EQ(a->Elemento(teIngrediente, 42)->Accion.TipoAccion, taSobreescribirExistente);
    p.Copiar();
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Protidos FROM Ing WHERE Id = 42")).toDouble(), 21);
    // A column that the source has but left empty overwrites the old value with null, so the
    // ingredient becomes a true copy.
    EXPECT_TRUE(valor(QStringLiteral("SELECT Lipidos IS NULL AND Referencia IS NULL FROM Ing WHERE Id = 42")).toBool());
    // A column that the source does not have at all says nothing about the value, so the 5 is
    // kept.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT Colina FROM Ing WHERE Id = 42")).toDouble(), 5);
}

TEST_F(ElementImportProcess, RecipesAreComputedFromTheIngredientsAsWritten)
{
    // The source's chickpeas, with other values, overwrite the destination's.
    banks.ingredient(banks.org, 41, "Garbanzos", 20);
    banks.ingredient(banks.org, 42, "Arroz", 7);
    banks.recipe(banks.org, 101, "Cocido", {{41, 100}});
    banks.recipe(banks.org, 102, "Arroz con garbanzos", {{41, 50}, {42, 50}});
    banks.ingredient(banks.dst, 41, "Garbanzos", 10);
    // The nutrient row ties a nutrient to the column Protidos, the one that the recipes are
    // checked on.
    banks.row(banks.dst, "Nut", {{"Id", 1}, {"Nombre", "Proteínas"}, {"Campo", "Protidos"}, {"Orden", 1}});
    analiza(teReceta, {101, 102});
    Proceso p(*a, *editor);
    p.DecidirTodos(3);
    ASSERT_TRUE(p.Indecisos().isEmpty());
    ASSERT_TRUE(a->Elemento(teIngrediente, 41));
    ASSERT_EQ(a->Elemento(teIngrediente, 41)->Accion.TipoAccion, taSobreescribirExistente);
    p.Copiar();
    const auto protidos = [this](int receta) {
        return valor(QStringLiteral("SELECT Protidos FROM Rec WHERE Id = ?"), {receta}).toDouble();
    };
    // 100 g at the new 20 gives 20; computed before the overwrite it would be 10.
    EXPECT_DOUBLE_EQ(protidos(101), 20);
    // 50 g at 20 and 50 g at 7 give 13.5 g in 100 g; the old value of 10 would lead to 8.5.
    EXPECT_DOUBLE_EQ(protidos(102), 13.5);
}
