#pragma once
// The body compartments chart ("Clase=Compo"): five silhouettes side by
// side, each filled from the feet up in proportion to body weight with a
// lower compartment and, stacked on it, an upper one; a box under the
// silhouette names the lower compartment and its mass, one above the upper.

#include "core/ColourGeometry.h"

#include <QString>

#include <array>

class Canvas;
class ChartContext;

struct CompoColumna
{
    QString lowerLabel;
    double lower = 0;
    TColor lowerColour = 0;
    QString upperLabel; // empty: the column has no upper compartment
    double upper = 0;
    TColor upperColour = 0;
};

// The five columns for a body-composition record: weight; lean and fat
// mass; muscle and bone mass; total water and proteins; intra- and
// extracellular water.
std::array<CompoColumna, 5> ColumnasCompo(const QString& reg);

// The fill of a silhouette, in per cent of its height, for a mass: the mass
// over the body weight; 0 when the weight is 0.
double CompoPorcentaje(double kg, double peso);

// Paints the chart. It reads the page state only: the selected date stays
// as the page keeps it.
void PintarGraficoCompo(ChartContext& context, Canvas& canvas);
