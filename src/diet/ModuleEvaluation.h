#pragma once
// The evaluation as the diet module runs it on its own diet and premise rows:
// the bank's nutrient matrix kept current, one evaluator, and the figures
// copied onto the module's rows and cells for the panels that show them.
// Charts and the generator keep evaluators of their own (PremiseEvaluator)
// and read their results there, leaving the module's rows alone.

#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"

class TVM_Q11;

// What the evaluation reads of the module's settings (HayQueCalcularTotalesDias,
// CalculaGrasaPMSxKcal, FrmMain_EsModoDeportivo, ToleranciaDesvio, ComidasEnUso).
EvaluationOptions opcionesDeEvaluacion(const TVM_Q11& vm);

class ModuleEvaluation
{
public:
    // TVM_Q11.Calcula: evaluates vm.Dieta against vm.CCA with the module's
    // settings. Every mode but tafCell first brings the matrix up to date
    // (matrizActual); tafCell reads memory only. The results go to vm.CCA
    // (Real, Error, EnGramos) and to the per-meal macro targets of vm.Dieta's
    // cells.
    void Calcula(TVM_Q11& vm, tafAction a, int Dia, int d = -1, int h = -1);

    // The matrix of the module's open bank, loaded again when the bank changed
    // (none when the module is closed); the diet's cached record numbers
    // follow a reload.
    const NutrientMatrix& matrizActual(TVM_Q11& vm);

    NutrientMatrix matrix;
    PremiseEvaluator evaluator;
};
