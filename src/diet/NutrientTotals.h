#pragma once
// Totals of a diet that the reports and the pyramid chart show: the listed
// nutrients' daily averages, the macro shares of a day, a nutrient's intake in
// a day and a meal, the food pyramid; and the catalogue additions of newer
// nutrients.

#include "diet/DietModel.h"

#include <array>
#include <vector>

namespace db {
class Database;
}
class NutrientMatrix;
class TVM_Q11;

// A nutrient listed in totals with its daily average.
struct tTotBroReg
{
    tRegNut Nut;
    double Total = 0;
};

// The catalogue nutrients marked for totals ("S"), in their order, each with
// its amount in the diet divided by the number of days.
std::vector<tTotBroReg> CalculaTotBro(db::Database& database, const TDieta_Q11& dieta, const NutrientMatrix& matrix);

// Energy of a day and the shares of protein, carbohydrate and fat in it.
struct TotalesDia
{
    double p = 0; // percent of the macro energy from protein
    double g = 0; // from carbohydrate
    double l = 0; // from fat
    double k = 0; // kcal of the recipes
};
// Day d (0-based), over its cells with a recipe and grams.
TotalesDia CalculaTotalesDia(const TDieta_Q11& dieta, const NutrientMatrix& matrix, int d);

// Adds to TotDia the amount of the nutrient column Campo in day nDia (0-based)
// and to TotHora its amount in the columns of meal slot nHora.
void CalculaIngestaDiaHora(const TDieta_Q11& dieta, const NutrientMatrix& matrix, const QString& Campo, int nDia,
                           int nHora, double& TotDia, double& TotHora);

// The food pyramid of a diet.
constexpr int NivelesPiramide = 7;
struct PiramideDieta
{
    // Share in percent of each level (1..7 at indexes 0..6) in the grams of the diet.
    std::array<double, NivelesPiramide> Piramide{};
    // Grams per ingredient, indexed by the ingredient's record number in `Ing`
    // (in id order) minus one; ingredients the diet lacks keep zeroed entries.
    std::vector<tPirDes> PirDes;
};
PiramideDieta Piramide_Llenar(db::Database& database, const TDieta_Q11& dieta);

// Adds nutrient 997 "Yodo" to the catalogue when no nutrient has that name.
void CrearNutrientesNuevosTRV(TVM_Q11& vm);

// Adds a nutrient of that name (case ignored) with a new id when the
// catalogue has none; returns 0.
int AgregarNutriente(TVM_Q11& vm, const QString& Nombre);
