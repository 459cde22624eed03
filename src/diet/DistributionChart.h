#pragma once
// The distribution chart of the diet window's lower panel ("Gráfico Reparto
// Dieta"): for every premise row that is a plain nutrient range, the share
// of each day in the nutrient's total over all days, in percent, painted as
// one line per nutrient over the days with the even share as a band. The
// fill evaluates each day on its own evaluator and a copy of the rows: the
// module's rows keep the figures the premises panel shows.

#include "core/DateTimeTypes.h"
#include "diet/DietModel.h"
#include "diet/PremiseEvaluation.h"
#include "uikit/FrameZones.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class Canvas;
class NutrientMatrix;

namespace DistributionChart {

using Translate = std::function<QString(const QString&)>;

struct Datos
{
    std::vector<int> NutInCca;             // premise rows drawn, one per series
    std::vector<std::vector<float>> Val;   // Val[series][day], percent
};

// Kind 2 (shares per day) for nDias days.
Datos Llenar(const TDieta_Q11& dieta, const tArrayCCa& cca, const NutrientMatrix& matrix,
             const EvaluationOptions& options, int nDias);

// The value range drawn: over all values, widened to 12 points around its
// middle when narrower.
std::pair<double, double> Rango(const Datos& d);
// x of column j of n in an image w pixels wide; y of a value in an image h
// pixels high for the range.
double XColumna(int j, int n, int w);
double YValor(double v, double min, double max, int h);
// The percentage grid lines (multiples of 5 inside the range).
std::vector<int> LineasGrid(double min, double max);
// The hint of a point: "Día 2: Jueves" (with a start date), a line break,
// "14,29% de " and the nutrient.
QString TextoPunto(int j, TDateTime fechaInicio, double valor, const QString& nutriente, const Translate& tra);

// Paints the whole chart and registers one zone per point (id = day +
// series × 1000); `hover` is the zone index under the pointer (-1 none).
void Pintar(Canvas& canvas, const Datos& d, const tArrayCCa& cca, TDateTime fechaInicio, int hover, tFocos& focos,
            const QColor& fondo, const Translate& tra);

} // namespace DistributionChart
