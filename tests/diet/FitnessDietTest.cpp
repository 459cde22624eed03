/*
 * Checks how a fitness plan is turned into a diet. SetUp stores training recipes and diet
 * templates whose names begin with a filter code, and CreaDietaFitness picks a template and
 * training recipes for the filled plan days, then writes the diet and its targets into vm. The
 * tests read both back, including the columns added for the three training slots and the state
 * after an error. The last test copies the training group from a second bank, where group, recipes
 * and links must be complete before anything is written.
 */
#include "diet/DietFileFixture.h"
#include "diet/FitnessDiet.h"
#include "diet/MealSlots.h"

#include "core/Errors.h"

using namespace Fitness;

namespace {

const TArrayComidas_Q11 Cinco{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11};

class FitnessDietTest : public DietFileFixture
{
protected:
    void SetUp() override
    {
        DietFileFixture::SetUp();
        // The ids follow the order of the names, so 701 is strength for 60 minutes, 703 running
        // for 60 and 704 rest. The tests rely on these numbers, so a new name belongs at the end.
        int id = 700;
        for (const char* n : {"> Fuerza 45 min", "> Fuerza 60 min", "> Carrera 45 min", "> Carrera 60 min", "> Descanso"})
            vm->PostRow(BankSchema::TagRec, {{QStringLiteral("Id"), id++}, {QStringLiteral("Nombre"), QString::fromUtf8(n)}});
        // A template is found by the start of its name: three letters for the training slots, then
        // the first part of the lunch content. The recipe number given last, 100 to 102, shows
        // later which template a cell came from.
        tipo(QStringLiteral("FDD (Carne) fuerza"), Cinco, 7, 100);
        tipo(QStringLiteral("RDD (Pesca) carrera"), Cinco, 1, 101);
        // Lunch and dinner appear twice here, which forces the builder to widen a diet started
        // from a template with single meals.
        tipo(QStringLiteral("DDD (Legumb) descanso"),
             {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11, cCena_Q11, cNoche_Q11}, 1, 102);
        // Leaves a new diet open, so the tests do not start on the last template saved.
        CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
    }

    // Fills a new diet with one recipe in each cell and saves it as a template under the given
    // name. It replaces the open diet, so a test that calls it loses what it had in vm->Dieta.
    void tipo(const QString& nombre, const TArrayComidas_Q11& comidas, int dias, int receta)
    {
        CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
        TDieta_Q11& d = vm->Dieta;
        d.Comidas = comidas;
        d.Platos.assign(size_t(dias), std::vector<tPlato>(comidas.size()));
        for (auto& dia : d.Platos)
            for (size_t j = 0; j < comidas.size(); ++j) {
                dia[j].Grupo = 10;
                dia[j].Receta = receta;
                dia[j].Gramos = 10 + int(j);
            }
        CargarGuardarDietaABS(doc, *ctx, nombre, cgGuardarComoFormato);
    }

    static Dia dia(int kind, const QString& contenido)
    {
        Dia d;
        d.Ejercicio = EjerciciosAlSoltar(kind, 0);
        d.Contenido = contenido;
        // The result is used without a check, so the kind must have a band for the value 18.
        // Weight 70 and 18 are the same for each day built here.
        const Gramos g = *GramosDe(kind, 70, 18);
        d.Protidos = g.protidos;
        d.Glucidos = g.glucidos;
        d.Lipidos = g.lipidos;
        d.Calorias = Kcal(g.protidos, g.glucidos, g.lipidos);
        d.Tipo = kind;
        return d;
    }
    static Dia fuerza() { return dia(4, QStringLiteral("Carne_I+Pescado_D")); }      // F D D (Carne, 60
    static Dia carrera() { return dia(21, QStringLiteral("Pescado_I+Carne_D")); }    // R D D (Pesca, 60 + 10kmh
    static Dia descanso() { return dia(KindDescanso, QStringLiteral("Legumbres_I+Huevos_D")); }

    // The row must already be in CCA, because the position found is used as an index at once.
    double minimo(int nut) const { return vm->CCA[size_t(vm->CcaFind(nut, tcRangoNutriente_Q11))].Min; }
    double porDia(int nut, int d) const { return vm->CCA[size_t(vm->CcaFind(nut, tcRepartoDias_Q11))].RepDia[size_t(d)]; }
    int receta(int d, int col) const { return vm->Dieta.Platos[size_t(d)][size_t(col)].Receta; }
};

// The plan mixes one strength day and two running days, so the first template, with seven days,
// has to be cut to three, and the later days must be laid from a one-day template of their own.
TEST_F(FitnessDietTest, ThreeFilledDaysWithTrainingColumnsTargetsAndMinimums)
{
    Plan p;
    p.dias[0] = fuerza();
    p.dias[1] = carrera();
    p.dias[2] = carrera();
    FitnessDiet::CreaDietaFitness(doc, *ctx, p, {QStringLiteral("Mañana"), {}, {}}, true);
    const TDieta_Q11& d = vm->Dieta;
    ASSERT_EQ(d.GetNumDias(), 3) << "the 7-day first template is cut to the filled days";
    // The five meals become eight columns: the training slots go after breakfast, after the
    // mid-morning meal and after the afternoon snack, at columns 1, 3 and 6.
    EXPECT_EQ(d.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, c8_Q11, cMediaManana_Q11, c9_Q11, cAlmuerzo_Q11,
                                            cMediaTarde_Q11, c10_Q11, cCena_Q11}));
    // Slot 1 of each day: strength 60, running 60 (the speed is not used).
    EXPECT_EQ(receta(0, 1), 701);
    EXPECT_EQ(receta(1, 1), 703);
    EXPECT_EQ(receta(2, 1), 703);
    EXPECT_EQ(receta(0, 3), 704) << "an empty slot takes the first rest recipe";
    EXPECT_EQ(d.Platos[0][1].Grupo, FitnessDiet::GrupoFitness);
    // Training cells are locked and carry the fitness group, which sets them apart from the
    // template cells of group 10.
    EXPECT_EQ(d.Platos[0][1].Bloqueado, 1);
    EXPECT_EQ(MealSlots::GetNombreComida(d.ComidasTextos, 7, [](const QString& s) { return s; }), QStringLiteral("Mañana"));
    EXPECT_EQ(receta(0, 0), 100) << "day 1 is its template's first day";
    EXPECT_EQ(receta(1, 0), 101) << "day 2 laid from its own template";
    // The daily targets are taken from the plan: nutrient 1 gets the calories, 2 the protein and 4
    // the fat of the matching day.
    EXPECT_EQ(porDia(1, 0), p.dias[0].Calorias);
    EXPECT_EQ(porDia(2, 1), p.dias[1].Protidos);
    EXPECT_EQ(porDia(4, 2), p.dias[2].Lipidos);
    EXPECT_EQ(minimo(26), 1000);
    EXPECT_EQ(minimo(28), 8);
    EXPECT_EQ(minimo(23), 20);

    // Only the last argument matters for the minimum of nutrient 28: 8 with true, 18 with false.
    FitnessDiet::CreaDietaFitness(doc, *ctx, p, {}, false);
    EXPECT_EQ(minimo(28), 18) << "a woman";
}

// An empty day in the middle is passed over and the diet closes the gap, although
// CompruebaDiasCompletos would refuse such a plan. The targets must move with the day, or diet day
// 2 would show those of the empty plan day.
TEST_F(FitnessDietTest, SkippedPlanDayAndOneDayPlan)
{
    Plan p;
    p.dias[0] = fuerza();
    p.dias[2] = carrera();
    FitnessDiet::CreaDietaFitness(doc, *ctx, p, {}, true);
    ASSERT_EQ(vm->Dieta.GetNumDias(), 2);
    EXPECT_EQ(porDia(1, 1), p.dias[2].Calorias) << "diet day 2 is plan day 3";
    EXPECT_EQ(receta(1, 1), 703);

    // The strength template has seven days, so a plan of one day must cut it to one.
    Plan uno;
    uno.dias[0] = fuerza();
    FitnessDiet::CreaDietaFitness(doc, *ctx, uno, {}, true);
    EXPECT_EQ(vm->Dieta.GetNumDias(), 1);
}

TEST_F(FitnessDietTest, ColumnsInsertedForRepeatedEntriesAndAppendedPastTheEnd)
{
    TDieta_Q11 d;
    d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11};
    d.Platos.assign(2, std::vector<tPlato>(3));
    for (auto& dia : d.Platos)
        for (auto& c : dia)
            c.Receta = 5;
    tArrayCCa cca;
    // The fourth argument counts repeats of the same meal, from 0, and the last is the place for a
    // new column. The first lunch exists, so its column comes back and nothing is inserted.
    EXPECT_EQ(FitnessDiet::BuscaColumnaDeComida(d, cca, cAlmuerzo_Q11, 0, 1), 1);
    EXPECT_EQ(FitnessDiet::BuscaColumnaDeComida(d, cca, cAlmuerzo_Q11, 1, 2), 2) << "second lunch inserted after the first";
    EXPECT_EQ(d.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11}));
    EXPECT_EQ(d.Platos[0][2].Receta, 0) << "the inserted column is empty";
    EXPECT_EQ(FitnessDiet::BuscaColumnaDeComida(d, cca, cNoche_Q11, 0, 4), 4) << "past the columns: appended";
    EXPECT_EQ(d.Comidas.back(), cNoche_Q11);
    // Three columns plus one inserted and one appended make five, and the rows of both days must
    // grow along with Comidas.
    EXPECT_EQ(d.Platos[1].size(), 5u);

    // A later rest day whose template has two lunches and two dinners.
    Plan p;
    // The diet starts from the strength template with one lunch and one dinner, and the rest day
    // then needs a second of each.
    p.dias[0] = fuerza();
    p.dias[1] = descanso();
    FitnessDiet::CreaDietaFitness(doc, *ctx, p, {}, true);
    int almuerzos = 0;
    for (tComidaQ11 k : vm->Dieta.Comidas)
        almuerzos += k == cAlmuerzo_Q11;
    EXPECT_EQ(almuerzos, 2);
    // The second lunch pushes the third training slot from column 6 to column 7.
    for (int s : {1, 3, 7})
        EXPECT_EQ(receta(1, s), 704) << "a rest day trains \"> Descanso\" in every slot";
}

TEST_F(FitnessDietTest, ErrorsLeaveTheDietAsItWas)
{
    const TDieta_Q11 antes = vm->Dieta;
    const tArrayCCa ccaAntes = vm->CCA;
    // Returns the message of the error, or an empty text when the diet was created, so a missing
    // error also fails the comparison.
    const auto mensaje = [&](const Plan& p) {
        try {
            FitnessDiet::CreaDietaFitness(doc, *ctx, p, {}, true);
        } catch (const AppError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(mensaje(Plan{}), QStringLiteral("E690: Empty Template. Plantilla Vacia"));
    Plan sinPlantilla;
    // The code FDD (Pesca matches no stored template: strength goes with Carne there and Pesca
    // with RDD.
    sinPlantilla.dias[0] = dia(3, QStringLiteral("Pescado_I+Carne_D"));
    EXPECT_EQ(mensaje(sinPlantilla), QStringLiteral("E676: Filtro no encontrado \"FDD (Pesca\""));
    Plan sinReceta;
    // Day 1 could be laid out and only day 2 fails, so the comparison with the saved diet and
    // targets shows that no part of the work is kept.
    sinReceta.dias[0] = fuerza();
    sinReceta.dias[1] = dia(0, QStringLiteral("Pescado_I+Carne_D")); // endurance: no "> Resistencia" recipe
    EXPECT_EQ(mensaje(sinReceta), QStringLiteral("E831: No se encontró receta para \"Resistencia\" ... \"45\""));
    EXPECT_EQ(vm->Dieta, antes);
    EXPECT_EQ(vm->CCA, ccaAntes);
}

} // namespace

namespace {

TEST_F(FitnessDietTest, TrainingGroupTakenFromTheReferenceBank)
{
    // The reference bank has its own TVM_Q11 and file, so rows posted to ref do not reach the bank
    // being updated until ActualizaGrupoFitness copies them.
    TVM_Q11 ref(QStringLiteral("VmFitnessQ11"), root.path());
    ref.OpenBDA(bankPath(QStringLiteral("Ref.VM11B")), true);
    try {
        FitnessDiet::ActualizaGrupoFitness(*vm, ref);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E471: Group Fitness not found."));
    }
    ref.PostRow(BankSchema::TagGru, {{QStringLiteral("ID"), FitnessDiet::GrupoFitness}, {QStringLiteral("Nombre"), QStringLiteral("Fitness")}});
    ref.PostRow(BankSchema::TagRec, {{QStringLiteral("Id"), 1500001}, {QStringLiteral("Nombre"), QStringLiteral("> Fuerza 45")}});
    ref.PostRow(BankSchema::TagRecGru, {{QStringLiteral("IdReceta"), 1500001}, {QStringLiteral("IdGrupo"), FitnessDiet::GrupoFitness}});
    // This link points to recipe 1500002, which has no row in the reference bank. One such gap
    // must stop the copy, even though 1500001 is complete.
    ref.PostRow(BankSchema::TagRecGru, {{QStringLiteral("IdReceta"), 1500002}, {QStringLiteral("IdGrupo"), FitnessDiet::GrupoFitness}});
    try {
        FitnessDiet::ActualizaGrupoFitness(*vm, ref);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E496: Rec Fitness not found."));
    }
    EXPECT_FALSE(FitnessDiet::TieneGrupoFitness(*vm)) << "nothing written";
    // With the broken link gone the copy succeeds and returns true. The next call finds the group
    // already there and returns false.
    ref.database().exec(QStringLiteral("DELETE FROM \"RecGru\" WHERE \"IdReceta\" = 1500002"));
    EXPECT_TRUE(FitnessDiet::ActualizaGrupoFitness(*vm, ref));
    EXPECT_EQ(vm->GetRtlName(QStringLiteral("Rec"), 1500001), QStringLiteral("> Fuerza 45"));
    EXPECT_FALSE(FitnessDiet::ActualizaGrupoFitness(*vm, ref)) << "once";
    ref.CloseBDA();
}

} // namespace
