#pragma once
// The creation of a new diet from the new-diet wizard's answers: the chosen
// diet type stretched to the wanted days, its energy and macronutrient
// ranges, the merged exclusions, the start date, a fixed breakfast drink and
// dish, the meal slots switched off removed and the per-meal shares. Also
// the choice of the file name the new diet is saved under.
//
// The creation works on the diet window's module; when any step stops, the
// module gets back the diet and premise rows it had, so a half-built diet
// never stays in the window.

#include "core/DateTimeTypes.h"
#include "diet/DietFile.h"
#include "diet/DietModel.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class TVM_Q11;

namespace NewDietCreation {

// The wizard's top of the energy bar: a maximum there means no upper bound.
constexpr int EnergiaSinMaximo = 5000;
constexpr int MaxDias = 42;

// Translation of a keyed message with its Spanish text as default.
using Translate = std::function<QString(const QString& key, const QString& texto)>;

struct Inputs
{
    QString Formato = QStringLiteral("Normal");
    int NewNumDias = 7;
    int kCaloriasMin = 1450;
    int kCaloriasMax = 1550;
    double PorPro = 25, PorGlu = 50, PorLip = 25;
    // Rows: energy, protein, carbohydrate, fat; columns the twelve meal slots.
    std::array<std::array<double, MealSlotCount>, 4> Repartos{};
    int IdBebidaDesayuno = 0;
    int IdPlatoDesayuno = 0;
    QString Condiciones = QStringLiteral(".");
    TDateTime Fecha = 0;
    // The ini flag "Comida." + name of a meal slot; on when never stored.
    std::function<bool(const QString& nombreComida)> comidaActiva;
};

// The stored maximum of the energy range: 999999 (no bound) for the top of the bar.
double EnergiaMaxGuardada(int kCaloriasMax);
// A macronutrient range of +-5 points around the share, rounded half to even.
std::pair<int, int> RangoMacro(double porcentaje);
// Two exclusion texts merged: each token once, first occurrence first, framed with ".".
QString UnirExclusiones(const QString& a, const QString& b);
// The diet cut or stretched to `dias` days; added days copy day 1's plates
// without alerts, premises or free-day marks.
void AjustarDias(TDieta_Q11& dieta, int dias);
// The recipe's serving: (GrMax + GrMin) div 2; 0 when the bank lacks it.
int GramosDeReceta(TVM_Q11& vm, int receta);

// Applies the answers to the diet type already loaded into the module.
// Raises message 189 or 188 when the breakfast drink or dish has no breakfast column.
void AplicarNormal(TVM_Q11& vm, const Inputs& in, const Translate& tra);

// Loads the type, applies the answers and sets the exclusions and the start
// date. Raises "E397UDD3A" / "E400UDD3A" for a missing type name or type.
// On any error the module's diet and premise rows are put back.
void CrearNormal(DietDocument& doc, DietFileContext& ctx, const Inputs& in, const Translate& tra);

// The exclusions and start date, common to both kinds of diet.
void AplicarComunes(TDieta_Q11& dieta, const QString& condiciones, TDateTime fecha);

// ---- File name

// Try i (from 0) of the name of a new diet, relative to the program folder:
// "Datos\<id>_Dieta[ i+1].VM11D" for a patient, "DietasCarpeta\<name>[ (i+1)].VM11D" without.
QString RutaDeTry(int idPaciente, const QString& nombre, int i, const QString& palabraDieta);
// The first try whose file does not exist. Without a patient the name is
// asked on every try (the last answer offered again); a cancelled question
// gives nullopt and nothing is to be saved.
std::optional<QString> ElegirRuta(int idPaciente, const QString& strFilename, const QString& palabraDieta,
                                  const std::function<bool(const QString& rutaRelativa)>& existe,
                                  const std::function<std::optional<QString>(const QString& propuesto)>& pedirNombre);

} // namespace NewDietCreation

// ---- The wizard's form values

namespace NewDietForm {

// The energy and distribution values the wizard's bars edit.
struct Valores
{
    int kCaloriasMin = 1450;
    int kCaloriasMax = 1550;
    double PorPro = 25, PorGlu = 50, PorLip = 25;
    int FinEscalaIngesta = 2000;
};

// The scale end of the energy bar for the maximum (cut to 5000): 2000 below
// 1900, 3000 below 2900, 4000 below 3900, else 5000. True when it changed.
bool AjustaFinEscalaIngesta(Valores& v);
// The energy range from the patient's newest "KcDieta": min = kcal - 100
// (1400 when below 0 or unknown), max = min + 200.
void CargaKcalDelPaciente(Valores& v, double kcDieta);
// A drag of the energy handles by dkcal (0: minimum, 1: maximum) and of the
// distribution handles by dpercent (0: protein, 1: carbohydrate).
void ArrastraMinimo(Valores& v, double dkcal);
void ArrastraMaximo(Valores& v, double dkcal);
void ArrastraProtidos(Valores& v, double dpercent);
void ArrastraGlucidos(Valores& v, double dpercent);
// The energy line: "< %s" + "kcal" with minimum 0, "> %s" + "kcal" with the
// maximum at 5000, else "Entre %s y %s kcal".
QString TextoEnergia(const Valores& v, const std::function<QString(const QString&)>& tra);
// The reference energy of the gram figures.
int kCalMedia(const Valores& v);

} // namespace NewDietForm
