// The element import's analysis on two small bank files: a source and a
// destination written through the bank module.

#include "ImportBanksFixture.h"

#include "core/Errors.h"
#include "foodbank/ElementImport.h"

#include <gtest/gtest.h>

using namespace AdquirirABS;

namespace {

QList<tTipoAccion> acciones(const tElemento& e)
{
    QList<tTipoAccion> l;
    for (const tAccion& s : e.Sugerencias)
        l << s.TipoAccion;
    return l;
}

class ElementImportAnalysis : public ::testing::Test
{
protected:
    ImportBanks banks;

    Analisis analiza(tTipoElemento tipo, QList<int> ids)
    {
        Analisis a(banks.org.database(), banks.dst.database(), banks.orgPath);
        a.TipoSeleccionado = tipo;
        a.Seleccionados = ids;
        a.ActualizarElementos();
        return a;
    }
};

} // namespace

TEST_F(ElementImportAnalysis, IdenticalRecipeSuggestsNothingAndNextFreeNames)
{
    // Source 101 "Potaje" equals destination 101; source 201 "POTAJE" is
    // matched by name. Its "Añadir como" skips (2), proposed to 101, and (3),
    // taken in the destination.
    banks.recipe(banks.org, 101, "Potaje", {{11, 50}});
    banks.recipe(banks.dst, 101, "Potaje", {{11, 50}});
    banks.recipe(banks.org, 201, "POTAJE", {{11, 50}});
    banks.recipe(banks.dst, 301, "Potaje (3)", {{11, 70}});

    Analisis a = analiza(teReceta, {101, 201});
    const tElemento* e = a.Elemento(teReceta, 101);
    ASSERT_TRUE(e);
    EXPECT_EQ(acciones(*e), (QList<tTipoAccion>{taNoHacerNada, taAnadirConOtroNombre}));
    EXPECT_EQ(e->Accion.TipoAccion, taNoHacerNada);
    EXPECT_EQ(e->Sugerencias[0].Hint, QStringLiteral("No hacer nada porque existe un\r\nelemento identico."));
    EXPECT_EQ(e->Sugerencias[1].NombreFinal, QStringLiteral("Potaje (2)"));
    EXPECT_FALSE(e->Sugerencias[1].Seleccionada);

    const tElemento* e2 = a.Elemento(teReceta, 201);
    ASSERT_TRUE(e2);
    EXPECT_EQ(e2->Sugerencias.last().NombreFinal, QStringLiteral("POTAJE (4)"));
    // Identical recipes pull nothing in.
    EXPECT_EQ(a.Elementos.size(), 2);

    // Re-analysing the same choice gives the same list.
    a.ActualizarElementos();
    EXPECT_EQ(a.Elementos.size(), 2);
    EXPECT_EQ(a.Elemento(teReceta, 201)->Sugerencias.last().NombreFinal, QStringLiteral("POTAJE (4)"));
}

TEST_F(ElementImportAnalysis, MatchesAndTheirSuggestions)
{
    struct Case
    {
        const char* what;
        std::function<void()> setup;
        tTipoElemento tipo;
        int id;
        QList<tTipoAccion> sugerencias;
        tTipoAccion elegida;
    };
    const QList<Case> cases{
        {"unmatched, id free: add",
         [&] { banks.ingredient(banks.org, 41, "Lentejas", 9); },
         teIngrediente, 41, {taNoHacerNada, taAnadir}, taAnadir},
        {"unmatched, id used by another ingredient: undecided",
         [&] {
             banks.ingredient(banks.org, 42, "Alubias", 9);
             banks.ingredient(banks.dst, 42, "Quinoa", 14);
         },
         teIngrediente, 42, {taNoHacerNada, taAnadir, taSobreescribirExistente}, taCero},
        {"same id, name differing in accents and case only: matched, different content",
         [&] {
             banks.ingredient(banks.org, 43, "Limón", 1);
             banks.ingredient(banks.dst, 43, "LIMON", 2);
         },
         teIngrediente, 43, {taNoHacerNada, taSobreescribirExistente, taAnadirConOtroNombre},
         taSobreescribirExistente},
        {"similar content under another name: rename",
         [&] {
             banks.ingredient(banks.org, 44, "Nuez", 15);
             banks.ingredient(banks.dst, 944, "Nueces", 15);
         },
         teIngrediente, 44, {taNoHacerNada, taCambiarNombre, taAnadir}, taCambiarNombre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        Analisis a = analiza(c.tipo, {c.id});
        const tElemento* e = a.Elemento(c.tipo, c.id);
        ASSERT_TRUE(e);
        EXPECT_EQ(acciones(*e), c.sugerencias);
        EXPECT_EQ(e->Accion.TipoAccion, c.elegida);
    }
}

TEST_F(ElementImportAnalysis, DifferenceReasonAndRenameTarget)
{
    banks.ingredient(banks.org, 43, "Limón", 1.5);
    banks.ingredient(banks.dst, 43, "LIMON", 2);
    banks.ingredient(banks.org, 44, "Nuez", 15);
    banks.ingredient(banks.dst, 944, "Nueces", 15);
    Analisis a = analiza(teIngrediente, {43, 44});
    const tElemento* e = a.Elemento(teIngrediente, 43);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Sugerencias[1].IdFinal, 43);
    EXPECT_EQ(e->Sugerencias[1].NombreFinal, QStringLiteral("LIMON"));
    EXPECT_TRUE(e->Sugerencias[1].Hint.endsWith(QStringLiteral("\r\nMotivo: Protidos (1.5 <> 2).. (y posiblemente otros)")))
        << e->Sugerencias[1].Hint.toStdString();
    const tElemento* r = a.Elemento(teIngrediente, 44);
    EXPECT_EQ(r->Accion.IdFinal, 944);
    EXPECT_EQ(r->Accion.NombreFinal, QStringLiteral("Nuez"));

    // The row comparison: a tolerance of 1e-12 relative, long texts cut.
    banks.dst.database().exec(QStringLiteral("UPDATE Ing SET Protidos = ? WHERE Id = 43"), {1.5 * (1 + 1e-13)});
    EXPECT_TRUE(a.MismoContenido(QStringLiteral("Ing"), 43, 43));
    banks.org.database().exec(QStringLiteral("UPDATE Ing SET Referencia = ? WHERE Id = 43"),
                              {QStringLiteral("REF-2024-000123456789")});
    EXPECT_FALSE(a.MismoContenido(QStringLiteral("Ing"), 43, 43));
    EXPECT_EQ(a.MotivoDiferencia, QStringLiteral("Referencia (REF-2024-0001234567... <> )."));
}

TEST_F(ElementImportAnalysis, NewOnlyModeMatchesByIdAndNeverOverwrites)
{
    banks.recipe(banks.org, 101, "Otra cosa", {{11, 80}});
    banks.recipe(banks.dst, 101, "Potaje", {{11, 50}});
    Analisis a(banks.org.database(), banks.dst.database(), banks.orgPath);
    a.AdquirirTodo(true, true);
    EXPECT_EQ(a.TipoSeleccionado, teNovedades);
    const tElemento* e = a.Elemento(teReceta, 101);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Accion.TipoAccion, taNoHacerNada);
    EXPECT_FALSE(e->Sugerencia(taSobreescribirExistente));
}

TEST_F(ElementImportAnalysis, GroupMembership)
{
    banks.recipe(banks.org, 101, "Potaje", {{11, 50}});
    banks.recipe(banks.dst, 101, "Potaje", {{11, 50}});
    banks.recipe(banks.dst, 102, "Cocido", {{11, 60}});
    banks.group(banks.org, 5, "Legumbres", {101});
    banks.group(banks.dst, 5, "Legumbres", {101, 102});
    banks.group(banks.org, 6, "Vacío", {});
    banks.group(banks.dst, 6, "Vacío", {});
    Analisis a = analiza(teGrupo, {5, 6});
    EXPECT_EQ(a.Elemento(teGrupo, 5)->Accion.TipoAccion, taNoHacerNada);
    EXPECT_EQ(a.Elemento(teGrupo, 6)->Accion.TipoAccion, taSobreescribirExistente);

    // Both ways: the destination's extra member is the difference.
    a.IgualesBidireccional = true;
    EXPECT_FALSE(a.MismosMiembros(teGrupo, 5, 5));
    EXPECT_EQ(a.MotivoDiferencia, QStringLiteral("102 << .101...."));
    banks.group(banks.org, 7, "Otros", {101, 103});
    banks.recipe(banks.org, 103, "Gazpacho", {{11, 5}});
    a.IgualesBidireccional = false;
    EXPECT_FALSE(a.MismosMiembros(teGrupo, 5, 7));
    EXPECT_EQ(a.MotivoDiferencia, QStringLiteral("\"Gazpacho\" no está"));
}

TEST_F(ElementImportAnalysis, DependenciesFollowTheChosenKind)
{
    banks.ingredient(banks.org, 11, "Garbanzos", 10);
    banks.recipe(banks.org, 101, "Potaje", {{11, 50}});
    banks.group(banks.org, 5, "Legumbres", {101});
    banks.link(banks.org, "RecPal", {{"IdReceta", 101}, {"IdPalabra", 7}});
    banks.row(banks.org, "Pal", {{"ID", 7}, {"Nombre", "Caliente"}});
    banks.link(banks.org, "IngFam", {{"IdIngrediente", 11}, {"IdFamilia", 4}});
    banks.row(banks.org, "Fam", {{"ID", 4}, {"Nombre", "Legumbres"}});
    banks.link(banks.org, "IngEqu", {{"IdIngrediente", 11}, {"IdEquivalencia", 3}, {"Gramos", 30}});
    banks.row(banks.org, "Equ", {{"ID", 3}, {"Nombre", "Cucharada"}});
    banks.link(banks.org, "IngAle", {{"IdIngrediente", 11}, {"IdAlergenico", 2}});
    banks.row(banks.org, "Ale", {{"ID", 2}, {"Nombre", "Sulfitos"}});
    banks.row(banks.org, "Sit", {{"ID", 9}, {"Nombre", "Celiaquía"}, {"Exclusiones", ".F4.P7.R101.I11.L2."}});

    auto claves = [](const Analisis& a) {
        QStringList l;
        for (const tElemento& e : a.Elementos)
            l << LetraDeTipo(e.TipoElemento) + QString::number(e.IdO);
        return l.join(u' ');
    };
    // Recipes first, then groups, families, ingredients, equivalences, typologies, allergens.
    EXPECT_EQ(claves(analiza(teReceta, {101})), QStringLiteral("R101 G5 F4 I11 E3 T7 L2"));
    EXPECT_EQ(claves(analiza(teIngrediente, {11})), QStringLiteral("I11 E3 L2"));
    EXPECT_EQ(claves(analiza(teSit, {9})), QStringLiteral("S9 F4 T7"));
}

TEST_F(ElementImportAnalysis, EscapeStopsTheAnalysis)
{
    banks.ingredient(banks.org, 41, "Lentejas", 9);
    banks.ingredient(banks.org, 42, "Alubias", 9);
    Analisis a(banks.org.database(), banks.dst.database(), banks.orgPath);
    a.progreso = [](const QString&) { return true; };
    a.TipoSeleccionado = teIngrediente;
    a.Seleccionados = {41, 42};
    try {
        a.ActualizarElementos();
        FAIL() << "not stopped";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cancelado por el usuario"));
    }
    EXPECT_EQ(a.Elementos.size(), 1);
}
