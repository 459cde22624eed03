#pragma once
// The diet's technical sheet ("[FichaTecnica]"): the bank, the patient's
// exercise plan, the exclusions in force (situations, families, allergens,
// ingredients, recipes and typologies), the conditions with their
// distributions and how far the diet meets them, the dishes' own premises in
// sport mode, and the heading of the nutrient values.

#include "diet/DietModel.h"
#include "reports/FamilyDiet.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace dietreport {

using Traductor = std::function<QString(const QString&)>;

// The exclusions in force: the diet's, the patient's and those that always
// apply, each token once, in that order.
QString ExclusionesEnVigor(const QString& dieta, const QString& paciente, const QString& siempre);

// The names of one kind's exclusions ("Paella y Gazpacho."), or the italic
// "Ninguna." when there are none. `nombre` looks an id up in the kind's table.
QString ObtenerTextoExclusiones(const QString& exclusiones, QChar kind,
                                const std::function<std::optional<QString>(QChar kind, const QString& id)>& nombre,
                                const Traductor& traVM);

struct EjercicioFicha
{
    QString nombre;
    int minutos = 0;
    QString dias;
    double kcal = 0;
};

// One condition row with the totals it is measured against.
struct CondicionFicha
{
    tCcaRegQ11 cca;
    std::array<double, MealSlotCount> totalComida{}; // the meal slots' totals
    double totalDia = 0;
    std::vector<double> totalPorDia;                // one per diet day
};

struct FichaTecnicaEntrada
{
    QString banco; // the bank's file name
    std::optional<std::vector<EjercicioFicha>> ejercicios; // none: no plan open
    QString exclusiones;                                   // as ExclusionesEnVigor gives
    std::function<std::optional<QString>(QChar kind, const QString& id)> nombre;
    std::vector<CondicionFicha> condiciones;
    std::array<bool, MealSlotCount> comidasEnUso{};
    std::function<QString(int slot)> nombreComida;
    std::function<QString(int day)> nombreDia;
    int numDias = 0;
    bool modoDeportivo = false;
    const TDieta_Q11* dieta = nullptr; // the dishes' premises
    QString strY = QStringLiteral(" y ");
    bool pdfLigero = false;
    Traductor traVM = [](const QString& s) { return s; };
    // Dictionary texts by key, with their Spanish default.
    std::function<QString(const QString& key, const QString& def)> tra = [](const QString&, const QString& d) { return d; };
};

QString ObtenerFichaTecnica(const FichaTecnicaEntrada& in);

// One nutrient total under the sheet.
struct TotalFicha
{
    QString nombre;
    QString formato;
    double total = 0;
};
// The two columns under the sheet ("[FichaTecnicaC1]", "[FichaTecnicaC2]"):
// the nutrient totals split in two, then the intake by family (rows most
// grams first), the larger half in column 1 with the closing note.
std::pair<QString, QString> ColumnasFichaTecnica(const std::vector<TotalFicha>& totales, const std::vector<FilaResFam>& familias,
                                                 double grtotal, const std::function<QString(const QString&, const QString&)>& traVM);

} // namespace dietreport
