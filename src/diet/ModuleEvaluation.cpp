#include "diet/ModuleEvaluation.h"

#include "diet/PremiseRows.h"
#include "diet/UnitVelmora_Q11.h"

#include <cmath>

void ModuleEvaluation::Calcula(TVM_Q11& vm, tafAction a, int Dia, int d, int h)
{
    if (a != tafCell) {
        bool reloaded = false;
        if (vm.estaAbierta()) {
            reloaded = matrix.refreshIfChanged(vm.database());
        } else if (matrix.recipeCount() > 0) {
            matrix.clear();
            reloaded = true;
        }
        if (reloaded)
            refreshRecipeRows(vm.Dieta, matrix);
    }
    options.HayQueCalcularTotalesDias = vm.HayQueCalcularTotalesDias;
    options.ToleranciaDesvio = int(std::lround(vm.ToleranciaDesvio));
    evaluator.Calcula(vm.Dieta, vm.CCA, matrix, options, a, Dia, d, h);
    if (a == tafCell || a == tafTodo) {
        applyToRows(evaluator, vm.CCA);
        applyMacroTargets(evaluator, vm.Dieta);
    }
}
