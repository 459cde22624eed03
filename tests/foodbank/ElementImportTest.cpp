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
    // Numbers with the decimal comma, as the program writes them.
    EXPECT_TRUE(e->Sugerencias[1].Hint.endsWith(QStringLiteral("\r\nMotivo: Protidos (1,5 <> 2).. (y posiblemente otros)")))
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

TEST_F(ElementImportAnalysis, NumberedHintsAreTranslatedByTheirKey)
{
    banks.ingredient(banks.org, 43, "Limón", 1.5);
    banks.ingredient(banks.dst, 43, "LIMON", 2);     // same name, other content
    banks.ingredient(banks.org, 44, "Nuez", 15);
    banks.ingredient(banks.dst, 944, "Nueces", 15);  // a similar one
    banks.ingredient(banks.org, 45, "Higo", 3);      // none like it
    banks.ingredient(banks.org, 46, "Dátil", 3);
    banks.ingredient(banks.dst, 46, "Otra cosa", 9); // its id taken
    Analisis a(banks.org.database(), banks.dst.database(), banks.orgPath);
    a.traClave = [](const QString& clave, const QString& texto) {
        return QStringLiteral("#") + clave + (texto.contains(QStringLiteral("%s")) ? QStringLiteral(" %s") : QString());
    };
    a.TipoSeleccionado = teIngrediente;
    a.Seleccionados = {43, 44, 45, 46};
    a.ActualizarElementos();
    const auto hints = [&](int id) {
        QStringList h;
        if (const tElemento* e = a.Elemento(teIngrediente, id))
            for (const tAccion& s : e->Sugerencias)
                h << s.Hint;
        return h;
    };
    EXPECT_EQ(hints(43), (QStringList{QStringLiteral("#318"), QStringLiteral("#319\r\n#320 Protidos (1,5 <> 2)."),
                                      QStringLiteral("#321")}));
    EXPECT_EQ(hints(44), (QStringList{QStringLiteral("#325 Nueces"), QStringLiteral("#323 Nueces"),
                                      QStringLiteral("#324")}));
    EXPECT_EQ(hints(45), (QStringList{QStringLiteral("#318"), QStringLiteral("#322")}));
    EXPECT_EQ(hints(46), (QStringList{QStringLiteral("#318"), QStringLiteral("#322"), QStringLiteral("#326")}));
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
    // A situation takes its families, typologies and excluded allergens along.
    EXPECT_EQ(claves(analiza(teSit, {9})), QStringLiteral("S9 F4 T7 L2"));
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

TEST_F(ElementImportAnalysis, IndexedSimilarSearchAgreesWithTheWalkOverEveryRow)
{
    // Destination rows the source rows below may resemble; several equal ones,
    // so the first in id order must win.
    auto ing = [&](TVM_Q11& vm, int id, const char* name, const QVariant& prot, const QVariant& lip, const char* ref) {
        banks.row(vm, "Ing", {{"Id", id}, {"Nombre", QString::fromUtf8(name)}, {"Protidos", prot}, {"Lipidos", lip},
                              {"Referencia", QString::fromUtf8(ref)}, {"Activo", "S"}});
    };
    ing(banks.dst, 905, "Uno b", 10.0, 2.0, "abc");
    ing(banks.dst, 902, "Uno a", 10.0, 2.0, "ABC");
    ing(banks.dst, 903, "Grande", 1e6, 1.0, "");
    ing(banks.dst, 904, "Casi cero", 1e-13, QVariant(), "");
    ing(banks.dst, 906, "Cero", 0.0, QVariant(), "");
    ing(banks.dst, 907, "Vacío", QVariant(), QVariant(), "");
    ing(banks.dst, 908, "Otro texto", 10.0, 2.0, "abd");

    const struct
    {
        int id;
        QVariant prot, lip;
        const char* ref;
        int parecido; // what the walk over every row finds
    } fuentes[] = {
        {1, 10.0, 2.0, "Abc", 902},                 // text case ignored, lowest id
        {2, 10.0 * (1 + 1e-13), 2.0, "abc", 902},   // within the relative tolerance
        {3, 10.0 * (1 + 1e-11), 2.0, "abc", 0},     // outside it
        {4, 1e6 * (1 + 5e-13), 1.0, "", 903},       // large values, relative
        {5, 1e6 + 1e-3, 1.0, "", 0},
        {6, 0.0, QVariant(), "", 904},              // below 1 the tolerance is absolute
        {7, QVariant(), QVariant(), "", 907},       // empty equals only empty
        {8, 10.0, QVariant(), "abc", 0},            // an empty field against a value
        {9, 10.0, 2.0, "abd", 908},
        {10, 11.0, 2.0, "abc", 0},
    };
    for (const auto& f : fuentes)
        ing(banks.org, f.id, "Fuente", f.prot, f.lip, f.ref);

    // Recipes: contents are their own fields, lines aside.
    banks.recipe(banks.dst, 601, "Plato b", {});
    banks.recipe(banks.dst, 600, "Plato a", {});
    banks.row(banks.dst, "Rec", {{"Id", 602}, {"Nombre", "Con pasos"}, {"IdActivo", 1}, {"Elaboracion", "Hervir"}});
    banks.recipe(banks.org, 101, "Receta", {});
    banks.row(banks.org, "Rec", {{"Id", 102}, {"Nombre", "R2"}, {"IdActivo", 1}, {"Elaboracion", "HERVIR"}});
    banks.row(banks.org, "Rec", {{"Id", 103}, {"Nombre", "R3"}, {"IdActivo", 1}, {"Elaboracion", "Freír"}});

    // Memberships: groups by recipes, families by ingredients, with
    // repeated links and empty sets.
    banks.group(banks.dst, 52, "G b", {600, 601});
    banks.group(banks.dst, 51, "G a", {601, 600});
    banks.group(banks.dst, 53, "G vacío", {});
    banks.group(banks.org, 1, "Origen 1", {600, 601});
    banks.group(banks.org, 2, "Origen 2", {600});
    banks.group(banks.org, 3, "Origen 3", {});
    banks.group(banks.org, 4, "Origen 4", {601, 600});
    for (const auto& [fam, ings] : QList<QPair<int, QList<int>>>{{71, {902, 903}}, {70, {903, 902}}, {72, {}}})
    {
        banks.row(banks.dst, "Fam", {{"ID", fam}, {"Nombre", "F"}});
        for (int i : ings)
            banks.link(banks.dst, "IngFam", {{"IdIngrediente", i}, {"IdFamilia", fam}});
    }
    for (const auto& [fam, ings] : QList<QPair<int, QList<int>>>{{1, {902, 903}}, {2, {902}}, {3, {}}}) {
        banks.row(banks.org, "Fam", {{"ID", fam}, {"Nombre", "F"}});
        for (int i : ings)
            banks.link(banks.org, "IngFam", {{"IdIngrediente", i}, {"IdFamilia", fam}});
    }

    Analisis a(banks.org.database(), banks.dst.database(), banks.orgPath);
    for (const auto& f : fuentes) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(a.BuscaParecidoLineal(teIngrediente, f.id), f.parecido);
        EXPECT_EQ(a.BuscaParecido(teIngrediente, f.id), f.parecido);
    }
    const struct
    {
        tTipoElemento tipo;
        QList<int> ids;
    } resto[] = {{teReceta, {101, 102, 103}}, {teGrupo, {1, 2, 3, 4}}, {teFamilia, {1, 2, 3}}, {teSit, {1}}};
    for (const auto& r : resto)
        for (int id : r.ids) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(LetraDeTipo(r.tipo)).arg(id).toStdString());
            EXPECT_EQ(a.BuscaParecido(r.tipo, id), a.BuscaParecidoLineal(r.tipo, id));
        }
    EXPECT_EQ(a.BuscaParecido(teReceta, 101), 600);
    EXPECT_EQ(a.BuscaParecido(teReceta, 102), 602);
    EXPECT_EQ(a.BuscaParecido(teGrupo, 1), 51);
    EXPECT_EQ(a.BuscaParecido(teGrupo, 4), 51);
    EXPECT_EQ(a.BuscaParecido(teFamilia, 1), 70);

    // A group member that is a recipe being added stands for it: the group no
    // longer matches, as in the walk.
    tAccion anadir;
    anadir.TipoAccion = taAnadir;
    a.Elementos << tElemento{teReceta, 600, QStringLiteral("Plato a"), anadir, {}, -999};
    EXPECT_EQ(a.BuscaParecido(teGrupo, 1), a.BuscaParecidoLineal(teGrupo, 1));
    EXPECT_EQ(a.BuscaParecido(teGrupo, 1), 0);

    // The indexes follow changes of the destination.
    ing(banks.dst, 901, "Nuevo", 11.0, 2.0, "abc");
    EXPECT_EQ(a.BuscaParecido(teIngrediente, 10), 901);
    EXPECT_EQ(a.BuscaPorNombre(QStringLiteral("Ing"), QStringLiteral("NUEVO")), 901);
    EXPECT_EQ(a.BuscaPorNombre(QStringLiteral("Ing"), QStringLiteral("uno A")), 902);
}
