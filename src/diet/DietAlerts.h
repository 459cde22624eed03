#pragma once
// The exclusion alerts of a diet's cells: a cell whose recipe the expanded
// exclusions name (".R<id>.") carries an alert text; every other cell none.

#include "diet/DietModel.h"

#include <QString>

#include <functional>

namespace DietAlerts {

struct MarcaDeExclusiones
{
    // "day:meal:recipe|" for every cell with an alert, days then meals, 0-based.
    QString lista;
    // Whether any cell's text changed.
    bool cambiado = false;
};

// Writes each cell's `Alerta` (only where it differs): texto(recipe) for an
// excluded recipe, empty otherwise.
MarcaDeExclusiones MarcaAlertasDeExclusion(TDieta_Q11& dieta, const QString& expansion,
                                           const std::function<QString(int idReceta)>& texto);

} // namespace DietAlerts
