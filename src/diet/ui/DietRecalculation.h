#pragma once
// The diet window's recalculation cycle, on its own so that what measures or
// drives the evaluation needs no window.

#include "diet/PremiseEvaluation.h"
#include "diet/RepetitionRules.h"

#include <QObject>

class TVM_Q11;

// The one cycle "the diet changed -> recalculate -> repaint what shows it":
// panels and charts connect to its signals and never call the evaluation
// themselves.
class DietRecalculation : public QObject
{
    Q_OBJECT
public:
    DietRecalculation(TVM_Q11& vm, QObject* parent = nullptr) : QObject(parent), m_vm(vm) {}

    bool CalculaGrasaPMSxKcal = false;
    // `CalculaYRepinta`: Dia 0 for the whole diet.
    void CalculaYRepinta(int Dia = 0, bool PintaFbt = true, bool PintaTotal = true, bool PintaDias = true,
                         bool PintaFgr = true);
    // The repeated-recipe marks, emptied by every recalculation.
    RepeatedRecipeMarks marcas;
    int calculos() const { return m_calculos; }

signals:
    void premisesChanged();   // the premises panel and the totals
    void daysChanged();       // alerts and the grid's bars
    void chartsChanged();     // the distribution chart

private:
    TVM_Q11& m_vm;
    PremiseEvaluator m_dias;
    int m_calculos = 0;
};
