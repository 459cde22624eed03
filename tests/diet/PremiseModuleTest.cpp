// The evaluation and the premise rows as the diet module offers them: its own
// settings reach the evaluation, its rows show the figures, and its rows load
// their nutrients by the catalogue's rules.
#include "diet/UnitVelmora_Q11.h"

#include "diet/NutrientTestBank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = TVM_Q11::Valores;

constexpr int Mixta1 = 1000001;
constexpr int Mixta2 = 1000002;

} // namespace

TEST(PremiseModuleTest, ModuleRowsShowTheFiguresAndFollowTheBank)
{
    NutrientTestBank bank;
    TVM_Q11& vm = *bank.vm;
    bank.recipe(1000001, V{{"Calcio", 60.0}, {"kcalorias", 100.0}});
    vm.Dieta.Comidas = {cAlmuerzo_Q11};
    vm.Dieta.Platos.assign(2, std::vector<tPlato>(1));
    vm.Dieta.Platos[0][0].Receta = 1000001;
    vm.Dieta.Platos[0][0].Gramos = 200;
    vm.Dieta.Platos[0][0].PremisasPlato[0].Objetivo = 100;
    vm.CcaAdd(20, -1, 0, 50);

    vm.FrmMain_EsModoDeportivo = true;
    vm.Calcula(tafTodo, 0);
    EXPECT_DOUBLE_EQ(vm.CCA[0].Real, 60); // 120 mg over two days
    EXPECT_DOUBLE_EQ(vm.CCA[0].Error, 20);
    EXPECT_FLOAT_EQ(vm.Dieta.Platos[0][0].PremisasPlato[0].Obtenido, 200);
    EXPECT_FLOAT_EQ(vm.Dieta.Platos[0][0].PremisasPlato[0].Desvio, 90);
    EXPECT_EQ(vm.Dieta.Platos[0][0].RN_Rec, 1);
    EXPECT_DOUBLE_EQ(vm.UltErrorMax(), 2 * std::sqrt(40.0) + 50);

    // A change of the bank reaches the next evaluation.
    bank.recipe(1000001, V{{"Calcio", 30.0}});
    vm.Calcula(tafTodo, 0);
    EXPECT_DOUBLE_EQ(vm.CCA[0].Real, 30);
    EXPECT_DOUBLE_EQ(vm.CCA[0].Error, 0);

    // A base alone leaves the rows as they were.
    vm.CCA[0].Real = -1;
    vm.Calcula(tafBase, 1, 0, 0);
    EXPECT_EQ(vm.CCA[0].Real, -1);
}

// Every setting of the module that changes a figure, set away from its
// default: the module's evaluation gives what an evaluator given the same
// settings gives, for the whole diet and for a cell tried after a row was
// added through the module.
TEST(PremiseModuleTest, ModuleSettingsReachTheEvaluation)
{
    NutrientTestBank bank;
    TVM_Q11& vm = *bank.vm;
    bank.recipe(Mixta1, V{{"kcalorias", 250.0}, {"Protidos", 12.5}, {"Glucidos", 30.0}, {"Lipidos", 8.25},
                          {"GrasasSatur", 2.5}, {"GrasasPoliInSatur", 1.75}, {"GrasasMonoInSatur", 3.0},
                          {"Calcio", 45.0}});
    bank.recipe(Mixta2, V{{"kcalorias", 90.0}, {"Protidos", 3.1}, {"Glucidos", 15.7}, {"Lipidos", 0.9},
                          {"GrasasSatur", 0.2}, {"GrasasPoliInSatur", 0.3}, {"GrasasMonoInSatur", 0.1},
                          {"Calcio", 120.0}});
    vm.Dieta.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11};
    vm.Dieta.Platos.assign(3, std::vector<tPlato>(3));
    for (int d = 0; d < 3; ++d)
        for (int c = 0; c < 3; ++c) {
            tPlato& p = vm.Dieta.Platos[size_t(d)][size_t(c)];
            p.Receta = (d + c) % 2 ? Mixta1 : Mixta2;
            p.Gramos = 80 + 40 * c + 10 * d;
            p.PremisasPlato[1].Objetivo = 20;
        }
    vm.CcaAdd(7, -1, 20, 30);
    vm.CcaAdd(20, -1, 300, 400);
    const int perMeal = vm.CcaFindOrCreate(20, tcRepartoComidas_Q11);
    vm.CCA[size_t(perMeal)].RepCom[size_t(cAlmuerzo_Q11)] = 60;
    const int perDay = vm.CcaFindOrCreate(1, tcRepartoDias_Q11);
    vm.CCA[size_t(perDay)].RepDia = {900, 900, 900};

    vm.HayQueCalcularTotalesDias = true;
    vm.CalculaGrasaPMSxKcal = true;
    vm.FrmMain_EsModoDeportivo = true;
    vm.ToleranciaDesvio = 5;
    vm.ComidasEnUso[size_t(cAlmuerzo_Q11)] = true;
    const EvaluationOptions options = opcionesDeEvaluacion(vm);
    EXPECT_TRUE(options.HayQueCalcularTotalesDias && options.CalculaGrasaPMSxKcal && options.FrmMain_EsModoDeportivo);
    EXPECT_EQ(options.ToleranciaDesvio, 5);
    EXPECT_EQ(options.ComidasEnUso, vm.ComidasEnUso);

    auto expectSame = [&](const PremiseEvaluator& fresh) {
        ASSERT_EQ(fresh.filas().size(), vm.CCA.size());
        for (size_t r = 0; r < vm.CCA.size(); ++r) {
            EXPECT_EQ(vm.CCA[r].Real, fresh.filas()[r].Real) << r;
            EXPECT_EQ(vm.CCA[r].Error, fresh.filas()[r].Error) << r;
        }
        EXPECT_EQ(vm.ErrorMax(), fresh.ErrorMax);
        EXPECT_EQ(vm.evaluador().objetivosPorComida(), fresh.objetivosPorComida());
    };

    vm.Calcula(tafTodo, 0);
    PremiseEvaluator whole;
    whole.Calcula(vm.Dieta, vm.CCA, vm.matrizNutrientes(), options, tafTodo, 0);
    expectSame(whole);
    EXPECT_GT(vm.ErrorMax(), 0);

    // A cell tried on a new base after a row was added through the module.
    vm.Calcula(tafTodo, 2, 1, 1);
    vm.CcaAdd(4, -1, 10, 20);
    vm.Calcula(tafTodo, 2, 1, 1);
    vm.Dieta.Platos[1][1].Receta = Mixta2;
    vm.Dieta.Platos[1][1].Gramos = 300;
    vm.Calcula(tafCell, 2, 1, 1);
    PremiseEvaluator cell;
    cell.Calcula(vm.Dieta, vm.CCA, vm.matrizNutrientes(), options, tafTodo, 2, 1, 1);
    expectSame(cell);
}

// The module's rows load their nutrients by the catalogue's rules: the fixed
// scale ends, the nutrient's own or the default one, and a nutrient the
// catalogue lacks is emptied rather than left with what it had.
TEST(PremiseModuleTest, CcaRefreshAppliesTheCatalogueRules)
{
    NutrientTestBank bank;
    TVM_Q11& vm = *bank.vm;
    struct Case { int id; double finEscala; const char* campo; };
    const Case cases[] = {
        {1, 5000, "kcalorias"}, {2, 100, "Protidos"}, {20, 1200, "Calcio"}, {21, 1000, "Hierro"}, {4242, 0, ""},
    };
    for (const Case& c : cases) {
        tCcaRegQ11 row;
        row.Nut.Id = c.id;
        row.Nut.Campo = QStringLiteral("viejo");
        row.Nut.Nombre = QStringLiteral("viejo");
        row.Nut.FinEscala = 7;
        vm.CCA.push_back(row);
    }
    vm.CcaRefresh();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(vm.CCA[i].Nut.FinEscala, cases[i].finEscala) << cases[i].id;
        EXPECT_EQ(vm.CCA[i].Nut.Campo, QString::fromUtf8(cases[i].campo)) << cases[i].id;
        EXPECT_EQ(vm.CCA[i].Nut.Nombre.isEmpty(), cases[i].finEscala == 0) << cases[i].id;
    }
}
