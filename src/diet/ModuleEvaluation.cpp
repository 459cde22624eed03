#include "diet/ModuleEvaluation.h"

#include "diet/PremiseRows.h"
#include "diet/UnitVelmora_Q11.h"

EvaluationOptions opcionesDeEvaluacion(const TVM_Q11& vm)
{
    EvaluationOptions options;
    options.HayQueCalcularTotalesDias = vm.HayQueCalcularTotalesDias;
    options.CalculaGrasaPMSxKcal = vm.CalculaGrasaPMSxKcal;
    options.FrmMain_EsModoDeportivo = vm.FrmMain_EsModoDeportivo;
    options.ToleranciaDesvio = vm.ToleranciaDesvio;
    options.ComidasEnUso = vm.ComidasEnUso;
    return options;
}

const NutrientMatrix& ModuleEvaluation::matrizActual(TVM_Q11& vm)
{
    bool reloaded = false;
    if (vm.estaAbierta()) {
        reloaded = matrix.refreshIfChanged(vm.database());
    } else if (matrix.recipeCount() > 0) {
        matrix.clear();
        reloaded = true;
    }
    if (reloaded)
        refreshRecipeRows(vm.Dieta, matrix);
    return matrix;
}

void ModuleEvaluation::Calcula(TVM_Q11& vm, tafAction a, int Dia, int d, int h)
{
    if (a != tafCell)
        matrizActual(vm);
    evaluator.Calcula(vm.Dieta, vm.CCA, matrix, opcionesDeEvaluacion(vm), a, Dia, d, h);
    if (a == tafCell || a == tafTodo) {
        applyToRows(evaluator, vm.CCA);
        applyMacroTargets(evaluator, vm.Dieta);
    }
}
