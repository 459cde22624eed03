#pragma once
// The evaluation as the diet module runs it on its own diet and premise rows:
// the bank's nutrient matrix kept current, one evaluator, and the figures
// copied onto the module's rows and cells for the panels that show them.
// Charts and the generator keep evaluators of their own (PremiseEvaluator)
// and read their results there, leaving the module's rows alone.

#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"

class TVM_Q11;

class ModuleEvaluation
{
public:
    // TVM_Q11.Calcula: evaluates vm.Dieta against vm.CCA. Every mode but
    // tafCell first reloads the matrix when the bank changed; tafCell reads
    // memory only. The results go to vm.CCA (Real, Error, EnGramos) and to the
    // per-meal macro targets of vm.Dieta's cells.
    void Calcula(TVM_Q11& vm, tafAction a, int Dia, int d = -1, int h = -1);

    // What the module's own flags do not hold: the fat-fraction mode, the
    // sports mode and the meal slots in use. HayQueCalcularTotalesDias and
    // ToleranciaDesvio are read from the module on every evaluation.
    EvaluationOptions options;
    NutrientMatrix matrix;
    PremiseEvaluator evaluator;
};
