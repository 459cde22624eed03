#pragma once
// The two-sector pie ("Clase=Pastel") and the recommended-fat vessel
// ("Clase=GrasaIdeal") of the file page.

#include "core/ColourGeometry.h"

#include <QString>

class Canvas;
class ChartContext;
struct ChartFrame;

// The two shares of a pie by the label's "Modo=" line: "MGS"/"MMS" the upper
// body against the legs (fat percentage, muscle mass), "EES"/"EEI" left
// against right limbs, anything else the frame's two values over its sum.
struct RepartoPastel
{
    double A = 0;
    double B = 0;
    double T = 0;
    TColor colourA = 0;
    TColor colourB = 0;
};
RepartoPastel CalcularRepartoPastel(const QString& modo, const QString& reg, const ChartFrame& frame);

void PintarPastel(ChartContext& context, Canvas& canvas, const ChartFrame& frame);

// The vessel: the patient's fat mass in the lower part and, above it, the
// kilograms above the recommended maximum or missing below the minimum.
struct VasoGrasa
{
    bool pintar = false;  // weight, fat mass and the ideal all known
    TColor status = 0;    // maroon above, green below, red within the range
    double upper = 0;     // kg
    double lower = 0;     // kg
    QString upperText[2]; // two lines each
    QString lowerText[2];
    double lowerPct = 0;
    double upperPct = 0;
};
// `porcentaje`: the body fat in percent of `peso`; `low` and `healthy`: the
// fat cut-offs in whole percent of body weight. The case follows the fat
// class of the percentage (a value equal to a cut-off in the lower class).
VasoGrasa CalcularVasoGrasa(ChartContext& context, double peso, double porcentaje, double ideal, int low, int healthy);

void PintarGrasaIdeal(ChartContext& context, Canvas& canvas, const ChartFrame& frame);
