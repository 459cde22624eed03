// The recipe finder's engine on a synthetic bank: states, the fit and
// nutrient orders, portion steps, the pass token, filter terms, causes.

#include "foodbank/RecipeFinder.h"

#include "diet/GeneratorBank.h"

#include "diet/DietTypedEntry.h"
#include "diet/DietWorkspace.h"
#include "diet/ModuleEvaluation.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the recipe finder over one cell of a small three-day diet and compares its rows with values
// the tests work out themselves. SetUp rebuilds the diet, the premises and the caches on a
// workspace that all the fixture's tests share; sources() then gathers them for a pass, and pass()
// runs that pass to its end on cell (1, 1). The tests read the result from Tb, whose rows keep
// their own order, and from Visibles(), which gives the indices into Tb in display order. The
// plain TEST cases at portions, terms and causes need no bank.
class RecipeFinderTest : public ::testing::Test
{
protected:
    struct Shared
    {
        GeneratorBank bank{120, 5};
    };
    // The local static is built on first use and lives until the program ends, so what a test
    // changes in the bank or its workspace is still there for the next one. SetUp therefore has to
    // overwrite the diet and the premises.
    static Shared& shared()
    {
        static Shared s;
        return s;
    }
    TVM_Q11& vm() { return *shared().bank.vm; }
    const QList<int>& groups() { return shared().bank.bank.groupIds; }

    // The order matters: the caches are built from the workspace, so they come last, when the diet
    // and premises of this test are in place.
    void SetUp() override
    {
        vm().Dieta = GeneratorBank::diet(3, {cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11},
                                         {groups()[0], groups()[1], groups()[2]});
        vm().CCA = shared().bank.premises(false);
        // A few cells filled so the day has a base.
        for (int d = 0; d < 3; ++d)
            for (int h : {0, 2}) {
                // Only columns 0 and 2 are filled, so column 1 stays empty on all three days. Cell
                // (1, 1), the one under test, starts empty and no neighbour in its column can
                // count as a repetition.
                tPlato& p = vm().Dieta.Platos[size_t(d)][size_t(h)];
                const auto& ids = recetasDe(p.Grupo);
                // The remainder keeps the index in range for a group with fewer than three
                // recipes; with three or more, each day gets a different one. The group must have
                // at least one recipe.
                p.Receta = ids[size_t(d) % ids.size()];
                p.Gramos = 150;
            }
        caches = std::make_unique<DietCaches>(vm());
    }

    // Reads the group straight from RecGru, independently of the finder, so the finder's list can
    // be checked against it. The ORDER BY makes front() and ids[0] the same recipe on each call.
    std::vector<int> recetasDe(int grupo)
    {
        std::vector<int> ids;
        db::Query q(vm().database(), QStringLiteral("SELECT IdReceta FROM RecGru WHERE IdGrupo = ? ORDER BY IdReceta"),
                    {grupo});
        while (q.next())
            ids.push_back(int(q.integer(0)));
        return ids;
    }

    // Builds new sources from the workspace and caches as they stand now, so a test calls it after
    // changing the diet or the premises, not before.
    std::shared_ptr<FinderSources> sources(bool gramosBase = false)
    {
        return FinderSources::desdeModulo(vm(), *caches, settings, gramosBase);
    }

    // A pass on cell (1, 1) of the middle column's group.
    void pass(RecipeFinder& f, bool gramosBase = false)
    {
        // The group is set before Iniciar so that the pass starts with it; it must be the group of
        // column 1, the column of the cell passed next.
        f.Grupo_Mostrar = groups()[1];
        f.Iniciar(sources(gramosBase), 1, 1);
        f.Completar();
    }

    // The id must be in the list: a negative index would turn into a huge one in the cast to
    // size_t.
    const FinderRow& row(const RecipeFinder& f, int id) { return f.Tb[size_t(f.indiceDeId(id))]; }

    DietSettings settings;
    std::unique_ptr<DietCaches> caches;
};

// The largest error of the day with recipe id at g grams in cell (1, 1).
double errorCon(const FinderSources& s, int id, int g)
{
    // Works on a copy, so trying one recipe after another leaves the diet in the sources as it was
    // and each call starts from the same day.
    TDieta_Q11 dieta = s.dieta;
    dieta.Platos[1][1].Receta = id;
    dieta.Platos[1][1].Gramos = g;
    PremiseEvaluator e;
    e.Calcula(dieta, s.cca, s.matriz, s.opciones, tafTodo, 2);
    return e.ErrorMax;
}

TEST_F(RecipeFinderTest, FitOrderKeepsTheStepWithTheLowestErrorAndNeverTouchesTheDiet)
{
    // Taken before the diet is copied below, because building the sources fills row numbers cached
    // in the cells; a copy made earlier would differ from the diet for that reason alone.
    auto s = sources();
    const TDieta_Q11 antes = vm().Dieta;
    const tArrayCCa ccaAntes = vm().CCA;
    RecipeFinder f;
    // The same 2000 goes into RacionMaximaSegunKcal below; with another target the expected steps
    // would end at a different top portion.
    f.KcObjetivo = 2000;
    f.Grupo_Mostrar = groups()[1];
    f.Iniciar(s, 1, 1);
    // The diet stays the same after every step of the pass.
    while (f.Paso(3)) {
        // The pass is driven in slices instead of with Completar, so that a trial recipe left in
        // the diet between two slices would show up here.
        ASSERT_EQ(vm().Dieta, antes);
    }
    EXPECT_EQ(vm().CCA, ccaAntes);
    EXPECT_TRUE(f.completa());
    ASSERT_EQ(f.Tb.size(), recetasDe(groups()[1]).size());
    // Only the first six rows are recomputed step by step; the order check further down runs over
    // the whole visible list.
    int comparadas = 0;
    for (const FinderRow& r : f.Tb) {
        const RecipeFact& fact = s->recetas.at(s->recetas.indexOf(r.Id));
        const int top = RacionMaximaSegunKcal(fact.grMin, fact.grMax, 2000);
        // Starting at 100 means a step counts only when its error is below 100. If none is, the
        // expected row keeps 100 and 0 grams.
        double best = 100;
        int bestG = 0;
        for (int i = 0; i < 16; ++i) {
            // Sixteen steps make fifteen equal intervals, both ends included, each cut down to
            // whole grams. From 100 to 200 the steps are 100, 106, 113 and so on up to 200.
            const int g = int(std::trunc(double(top - fact.grMin) / 15 * i + fact.grMin));
            const double e = errorCon(*s, r.Id, g);
            // The strict comparison keeps the first of several equal errors, which is the smallest
            // portion.
            if (e < best) {
                best = e;
                bestG = g;
            }
        }
        EXPECT_NEAR(r.Acierto, std::clamp(best, 0.0, 100.0), 1e-9) << r.Id;
        EXPECT_EQ(r.Gramos, bestG) << r.Id;
        if (++comparadas == 6)
            break;
    }
    // Fit order: ascending Acierto.
    const std::vector<int> v = f.Visibles();
    // Visibles() holds positions in Tb, so neighbours are compared through it; Tb itself is not
    // expected to be sorted.
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_LE(f.Tb[size_t(v[i - 1])].Acierto, f.Tb[size_t(v[i])].Acierto);
    EXPECT_EQ(f.SesionGlobal, QString());
    EXPECT_EQ(f.NumRecGrupo, int(f.Tb.size()));
}

TEST_F(RecipeFinderTest, TheCellsRecipeIsTriedOnceAtTheCellsGramsAndAlwaysWritten)
{
    const int id = recetasDe(groups()[1]).front();
    vm().Dieta.Platos[1][1].Receta = id;
    vm().Dieta.Platos[1][1].Gramos = 1; // a poor portion: its error is still written
    RecipeFinder f;
    // Receta_Mostrar and the cell hold the same recipe, which is the case that gets a single trial
    // at the cell's own grams instead of the sixteen steps.
    f.Receta_Mostrar = id;
    pass(f);
    EXPECT_EQ(row(f, id).Gramos, 1);
    auto s = sources();
    EXPECT_NEAR(row(f, id).Acierto, std::clamp(errorCon(*s, id, 1), 0.0, 100.0), 1e-9);
    // Every other row costs sixteen evaluations and the cell's recipe one: a group of 10 recipes
    // gives 16 * 9 + 1 = 145.
    EXPECT_EQ(f.evaluaciones(), 16 * (long long)(f.Tb.size() - 1) + 1);
}

TEST_F(RecipeFinderTest, BaseGramsGiveOneStepAtTheBaseGrams)
{
    RecipeFinder f;
    pass(f, true);
    // One evaluation per row, since the base grams replace the sixteen steps.
    EXPECT_EQ(f.evaluaciones(), (long long)f.Tb.size());
    auto s = sources(true);
    // A row still at 100 had no step that improved it and does not hold its base grams, so it is
    // left out.
    for (const FinderRow& r : f.Tb)
        if (r.Acierto < 100) {
            EXPECT_EQ(r.Gramos, s->recetas.at(s->recetas.indexOf(r.Id)).gramosBase);
        }
}

TEST(RecipeFinderPortions, TopStepAndEnergyTarget)
{
    // The expected values follow GrMin + (GrMax - GrMin) * kcal / 3500, cut to whole grams: 1000
    // kcal gives 100 + 28 = 128 and 5000 gives 100 + 142, past GrMax. A target of 0 is a case of
    // its own and gives GrMax, where the formula would give 100.
    EXPECT_EQ(RacionMaximaSegunKcal(100, 200, 3500), 200);
    EXPECT_EQ(RacionMaximaSegunKcal(100, 200, 5000), 100 + 142); // beyond GrMax
    EXPECT_EQ(RacionMaximaSegunKcal(100, 200, 1000), 128);
    EXPECT_EQ(RacionMaximaSegunKcal(100, 200, 0), 200);
    // Without premises the target is 3500, the value at which the top portion is exactly GrMax.
    // With a premise from 1800 to 2200 it is the middle, 2000.
    EXPECT_EQ(TypedEntry::KcObjetivo({}), 3500);
    tArrayCCa cca(1);
    cca[0].Min = 1800;
    cca[0].Max = 2200;
    EXPECT_EQ(TypedEntry::KcObjetivo(cca), 2000);
}

TEST_F(RecipeFinderTest, NutrientOrderGivesTheAmountInTheStandardPortionDescending)
{
    RecipeFinder f;
    f.modos.BtnOrden = 2;
    f.modos.TxtNutriente = 1;
    pass(f);
    auto s = sources();
    // The nutrient number chosen above leads to a field name, and the name to a matrix column. The
    // assertion stops the test before a missing column is used as an index.
    const int col = s->matriz.columnOf(s->nutrientes.value(1).Campo);
    ASSERT_GE(col, 0);
    for (const FinderRow& r : f.Tb) {
        const RecipeFact& fact = s->recetas.at(s->recetas.indexOf(r.Id));
        EXPECT_EQ(r.Gramos, fact.grMax);
        // The matrix holds amounts per 100 g, so 8 per 100 g in a portion of 250 g is expected as
        // 20. A value the matrix lacks counts as zero.
        EXPECT_NEAR(r.Nutriente, s->matriz.valueOrZero(s->matriz.rowOf(r.Id), col) / 100 * fact.grMax, 1e-9);
    }
    const std::vector<int> v = f.Visibles();
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_GE(f.Tb[size_t(v[i - 1])].Nutriente, f.Tb[size_t(v[i])].Nutriente);
}

TEST_F(RecipeFinderTest, AllGroupsModeListsEveryRecipeAt100GramsByName)
{
    RecipeFinder f;
    // pass() still sets Grupo_Mostrar, but in this mode the group does not narrow the list: its
    // size is that of all the recipe ids in the sources.
    f.modos.BtnGrupo = 0;
    pass(f);
    EXPECT_EQ(f.Tb.size(), sources()->idsRecetas.size());
    EXPECT_EQ(f.evaluaciones(), 0);
    for (const FinderRow& r : f.Tb)
        EXPECT_EQ(r.Gramos, 100);
    const std::vector<int> v = f.Visibles();
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_LE(QString::compare(f.Tb[size_t(v[i - 1])].Nombre, f.Tb[size_t(v[i])].Nombre, Qt::CaseInsensitive), 0);
}

TEST_F(RecipeFinderTest, StatesFromExclusionsRepetitionAndNoExcluidasCount)
{
    const std::vector<int> ids = recetasDe(groups()[1]);
    // One recipe of the group out, another already in the same column the day before.
    vm().Dieta.Exclusiones = QStringLiteral(".R%1.").arg(ids[0]);
    // Day 0 in the same column is the day before cell (1, 1), which makes ids[1] a repetition
    // there. The group needs at least two recipes.
    vm().Dieta.Platos[0][1].Receta = ids[1];
    vm().Dieta.Platos[0][1].Gramos = 100;
    RecipeFinder f;
    pass(f);
    EXPECT_EQ(row(f, ids[0]).Estado, RecipeFinderIds::Excluida);
    EXPECT_EQ(row(f, ids[1]).Estado, RecipeFinderIds::Repetida);
    auto s = sources();
    RepetitionRules rules(s->recetas, s->repeticiones);
    for (const FinderRow& r : f.Tb)
        if (r.Id != ids[0]) {
            // The state is worked out again with the repetition rules for each row except the
            // excluded one, as its exclusion shows instead of any repetition.
            EXPECT_EQ(r.Estado, rules.PlatoRepetido(s->dieta, 1, 1, r.Id) ? 1 : 0) << r.Id;
        }
    f.modos.BtnVisibles = 1;
    // Only the excluded row is hidden; repeated ones stay visible. Switching the button needs no
    // new pass, because Visibles() filters the rows already there.
    EXPECT_EQ(f.Visibles().size(), f.Tb.size() - 1);
    f.modos.BtnVisibles = 0;
    EXPECT_EQ(f.Visibles().size(), f.Tb.size());
    // The check button off: no repetition state.
    f.modos.BtnChkRecetaRepetida = false;
    // The repetition state is stored in the rows during a pass, so turning the check off shows
    // only after another one.
    pass(f);
    EXPECT_EQ(row(f, ids[1]).Estado, RecipeFinderIds::Util);
}

TEST_F(RecipeFinderTest, NewerPassCancelAndEscapeStopAPass)
{
    RecipeFinder f;
    f.Grupo_Mostrar = groups()[1];
    f.Iniciar(sources(), 1, 1);
    ASSERT_TRUE(f.Paso(1));
    f.NuevoToken(); // Cancel, or CboChange starting a newer pass
    // Paso returns false both when a pass has finished and when it was stopped; completa() tells
    // the two apart.
    EXPECT_FALSE(f.Paso(1));
    EXPECT_FALSE(f.completa());
    EXPECT_FALSE(f.enCurso());

    f.Iniciar(sources(), 1, 1);
    int llamadas = 0;
    EXPECT_FALSE(f.Paso(1000, [&] { return ++llamadas == 3; })); // Escape held at the third row
    EXPECT_FALSE(f.completa());
    // A pass stopped by the callback leaves its token set, while one that reaches the end clears
    // it.
    EXPECT_FALSE(f.SesionGlobal.isEmpty());
    // A pass on a list kept open only re-evaluates; one that ends clears the token.
    pass(f);
    EXPECT_TRUE(f.completa());
    EXPECT_TRUE(f.SesionGlobal.isEmpty());
}

TEST_F(RecipeFinderTest, RowsThatNoStepImprovesAreResetEachPass)
{
    RecipeFinder f;
    f.Grupo_Mostrar = groups()[1];
    f.Iniciar(sources(), 1, 1);
    f.Completar();
    const std::vector<FinderRow> primera = f.Tb;
    // Impossible premises: every step errs by 100 or more.
    vm().CCA = shared().bank.premises(false, 0, 1);
    // The caches were built for the earlier premises, so they are replaced before sources() draws
    // on them again.
    caches = std::make_unique<DietCaches>(vm());
    // The same finder runs again over a list that already has results, so an error or portion left
    // from the first pass would show in the checks below.
    f.Iniciar(sources(), 1, 1);
    f.Completar();
    for (const FinderRow& r : f.Tb) {
        EXPECT_EQ(r.Acierto, 100);
        EXPECT_EQ(r.Gramos, 0);
    }
    // Proves that the first pass had found something; otherwise the loop above would hold without
    // any reset.
    EXPECT_NE(primera, f.Tb);
}

TEST(RecipeFinderTerms, SignsAccentsAndCase)
{
    // A name passes when it contains every plus term and no minus term: "Arroz con setas y pollo"
    // has ARROZ and SETAS but fails on POLLO. "crème" does not find "CREMA", because even without
    // its accent CREME does not occur in it.
    struct Case
    {
        const char* filtro;
        const char* nombre;
        bool pasa;
    } cases[] = {
        {"-pollo", "Arroz con pollo", false},
        {"-pollo", "Arroz con setas", true},
        {"arroz -pollo +setas", "Arroz con setas", true},
        {"arroz -pollo +setas", "Arroz con setas y pollo", false},
        {"arroz -pollo +setas", "Arroz con pollo y setas", false},
        {"arroz -pollo +setas", "Arroz blanco", false},
        {"ÁRROZ", "arroz con leche", true},
        {"crème", "CREMA", false},
        {"creme", "Crème brûlée", true},
        {"+arroz con", "Arroz con leche", true},
        {"", "Cualquiera", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasaTerminos(QString::fromUtf8(c.nombre), TerminosDeFiltro(QString::fromUtf8(c.filtro))), c.pasa)
            << c.filtro << " / " << c.nombre;
    // A first term without a sign is taken as a plus term, and the terms come out in capitals.
    EXPECT_EQ(TerminosDeFiltro(QStringLiteral("arroz -pollo +setas")),
              QStringList({QStringLiteral("+ARROZ"), QStringLiteral("-POLLO"), QStringLiteral("+SETAS")}));
}

TEST(RecipeFinderCauses, PartsPositionsAndMissingNames)
{
    // Stands in for the table lookup. It answers with the table's name and the id, so the expected
    // text also shows which table was asked; id 99 has no name.
    const NombreDeTabla nombre = [](const QString& tabla, int id) -> std::optional<QString> {
        if (id == 99)
            return std::nullopt;
        return tabla + QString::number(id);
    };
    const QString cab = QStringLiteral("Causas de Exclusión:\n\r");
    EXPECT_EQ(TextoDeCausas(QStringLiteral(".I12/I12"), 2, 5, nombre, {}),
              cab + QStringLiteral("1.- Ingrediente excluido: \"Ing12\".\n\r"));
    // A dot starts a new numbered cause, while slashes link the steps of a single one, which are
    // joined with ">>" under one number.
    EXPECT_EQ(TextoDeCausas(QStringLiteral(".S3/A5/I12"), 2, 5, nombre, {}),
              cab + QStringLiteral("1.- S.I.N.\"Sit3\"  >> Alérgeno excluido: \"Ale5\" >> Ingrediente excluido: \"Ing12\".\n\r"));
    const QString e = TextoDeCausas(QStringLiteral(".E.RI.G99"), 2, 3, nombre, {});
    EXPECT_TRUE(e.contains(QStringLiteral("1.- Excluido por estacionalidad")));
    EXPECT_TRUE(e.contains(QStringLiteral("en el mes de marzo,")));
    EXPECT_TRUE(e.contains(QStringLiteral("2.- Receta inactiva.\n\r")));
    // When the lookup finds no name, the text falls back to the id itself.
    EXPECT_TRUE(e.contains(QStringLiteral("3.- Grupo excluido: \"ID99\".\n\r")));
    EXPECT_EQ(TextoDeCausas(QStringLiteral(".GI4.FN7.X2"), 2, 1, nombre, {}),
              cab + QStringLiteral("1.- Grupo inactivo: \"Gru4\".\n\r2.- Falta información del Nutriente: \"Nut7\" .\n\r")
                  + QStringLiteral("3.-  (X2) .\n\r"));
    // Without a cause string the second argument alone chooses the message: 0 gives none, 3 the
    // missing group and 1 the nearby recipe.
    EXPECT_EQ(TextoDeCausas(std::nullopt, 0, 1, nombre, {}), cab + QStringLiteral("Ninguna."));
    EXPECT_TRUE(TextoDeCausas(std::nullopt, 3, 1, nombre, {}).contains(QStringLiteral("no pertenecer a ningún grupo")));
    EXPECT_TRUE(TextoDeCausas(std::nullopt, 1, 1, nombre, {}).contains(QStringLiteral("receta cercana")));

    // The numbered messages are looked up by their key, so a translated
    // dictionary finds them whatever its Spanish text says.
    const Traduce porTexto = [](const QString& s) { return s; };
    // Ignores the Spanish text and returns the key, so the results below show which key each
    // message was looked up by.
    const TraduceClave porClave = [](const QString& clave, const QString&) { return QStringLiteral("#") + clave; };
    EXPECT_EQ(TextoDeCausas(std::nullopt, 1, 1, nombre, porTexto, porClave), cab + QStringLiteral("#252"));
    EXPECT_EQ(TextoDeCausas(std::nullopt, 3, 1, nombre, porTexto, porClave), cab + QStringLiteral("#253"));
    EXPECT_EQ(TextoDeCausas(QStringLiteral(".E"), 2, 3, nombre, porTexto, porClave),
              cab + QStringLiteral("1.- #251.\n\r"));
}

TEST_F(RecipeFinderTest, DifferencesCompareTheDayBeforeAndAfterWithoutChangingTheDiet)
{
    // The sources fill the cells' cached row numbers: the diet is taken after them.
    auto s = sources();
    const TDieta_Q11 antes = vm().Dieta;
    const int id = recetasDe(groups()[1]).front();
    const std::vector<FilaDeDiferencia> filas = Diferencias(*s, 1, 1, id, 200, {});
    // One row per premise, so the rows can be read with the same index as the premises.
    ASSERT_EQ(filas.size(), vm().CCA.size());
    EXPECT_EQ(vm().Dieta, antes);
    // The cell was empty: energy can only grow.
    EXPECT_TRUE(filas[0].dif.startsWith(u'+'));
    EXPECT_NE(filas[0].antes, filas[0].despues);
}

} // namespace
