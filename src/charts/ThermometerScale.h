#pragma once
// The scale description of a thermometer and the set-ups that fill it: each
// set-up is a pure function of the patient state, the settings and the
// element's label, named by the label's "Escala=" value (compared without
// regard to case; a value starting with "17" is a control value).

#include "charts/ChartContext.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct PatientPageState;

// Colours the scales use ($BBGGRR).
namespace ScaleColour {
constexpr int Red = 255;
constexpr int Green = 0x8000;
constexpr int Orange = 0x0080FF;
int DarkOrange(); // orange blended 20 % towards black
constexpr int Grey = 0x808080;
constexpr int Black = 0;
constexpr int Navy = 0x800000;
constexpr int Purple = 0x800080;
} // namespace ScaleColour

struct ScaleDescription
{
    QString Escala;       // the scale's own name ("Imc", "%MG", ... or "17" for control values)
    double Value = 0;
    double Min = 0;
    double Max = 0;       // 0: nothing is drawn
    QString Zonas;        // "bound:label:colour|" per zone
    QString Hints;        // "|"-separated, item i is the hint of zone i
    QString ValueText;
    QString StatusText;
    QString Subtitle;
    QString TitleNote;    // a short text after the element's title, empty for none
    // The objective of the objectives-plan elements ("IncluirObjetivo=Si").
    bool IncluirObjetivo = false;
    double Objetivo = 0;
    QString ObjetivoText;
};

struct ScaleInputs
{
    const PatientPageState* state = nullptr;
    ChartSettings settings;
    QString escala;        // the label's "Escala="
    QString imc;           // the label's "Imc="
    bool incluirObjetivo = false;
    bool pintarZonas = false;
    bool modoCompacto = true; // the layout drawn is the compact one
    QString elementName;
    QString helpKeyword;
    double alturaMasReciente = 0; // the newest height among the patient's records (cm)
    std::function<QString(const QString&)> tra; // null: texts as they are
};

// The inputs of the element painted through the context.
ScaleInputs ScaleInputsFrom(ChartContext& context);

// The description of the element's scale; none when no scale matches or
// the scale finds no measurement.
std::optional<ScaleDescription> SetUpScale(const ScaleInputs& in);

// One zone of a zone list.
struct ScaleZone
{
    double upper = 0;   // 0 when the bound is not a number
    QString label;
    int colour = 0;     // 0 (black) when the colour is not an integer
};
std::vector<ScaleZone> ParseZoneList(const QString& zonas);

// The tick step of a scale range and the ticks from Min to Max.
double TickStep(double range);
std::vector<double> TickValues(double min, double max);
