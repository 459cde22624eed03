#pragma once
// Rules of the typed entry on the diet grid: which characters start an
// entry, the energy target handed to the recipe finder, the grams a chosen
// recipe gets, and how the number dialog's text is read.

#include "diet/DietModel.h"

#include <QChar>
#include <QString>

#include <optional>

namespace TypedEntry {
// Space, digits, the Spanish letters in both cases and Enter.
bool Aceptada(QChar c);
// The finder's energy target: 3500 without premise rows; otherwise the
// mean of the first row's Max and Min, limited to 1000..5000 and rounded.
int KcObjetivo(const tArrayCCa& cca);
// A recipe chosen in the finder: the recipe, the finder's grams when not 0,
// the midpoint of the recipe's limits when the plate then has none; locked.
void AplicaReceta(tPlato& p, int idReceta, int gramosFinder, int grMin, int grMax);
// The number dialog's text: empty or "0" gives 0; a number in the locale's
// or the C form gives its value; anything else nullopt (the caller beeps
// and aborts). A value is then limited to vMin..vMax.
std::optional<double> ValorDeTexto(const QString& text, double vMin, double vMax);
// The key codes of the grid's moves (33..40) for Qt keys; 0 for others.
int CodigoTecla(int qtKey);
} // namespace TypedEntry
