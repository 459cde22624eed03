#include "diet/ModuleEvaluation.h"

#include "diet/PremiseRows.h"

#include "diet/NutrientTestBank.h"

#include <gtest/gtest.h>

using V = TVM_Q11::Valores;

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
    CcaAdd(vm.database(), vm.CCA, 20, -1, 0, 50);

    ModuleEvaluation module;
    module.options.FrmMain_EsModoDeportivo = true;
    module.Calcula(vm, tafTodo, 0);
    EXPECT_DOUBLE_EQ(vm.CCA[0].Real, 60); // 120 mg over two days
    EXPECT_DOUBLE_EQ(vm.CCA[0].Error, 20);
    EXPECT_FLOAT_EQ(vm.Dieta.Platos[0][0].PremisasPlato[0].Obtenido, 200);
    EXPECT_FLOAT_EQ(vm.Dieta.Platos[0][0].PremisasPlato[0].Desvio, 90);
    EXPECT_EQ(vm.Dieta.Platos[0][0].RN_Rec, 1);
    EXPECT_DOUBLE_EQ(module.evaluator.UltErrorMax, 2 * std::sqrt(40.0) + 50);

    // A change of the bank reaches the next evaluation.
    bank.recipe(1000001, V{{"Calcio", 30.0}});
    module.Calcula(vm, tafTodo, 0);
    EXPECT_DOUBLE_EQ(vm.CCA[0].Real, 30);
    EXPECT_DOUBLE_EQ(vm.CCA[0].Error, 0);

    // A base alone leaves the rows as they were.
    vm.CCA[0].Real = -1;
    module.Calcula(vm, tafBase, 1, 0, 0);
    EXPECT_EQ(vm.CCA[0].Real, -1);
}
