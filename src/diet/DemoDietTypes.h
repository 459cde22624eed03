#pragma once
// The diet types of the demo bank: "Normal" (the built-in new diet of seven
// days), a one-day "Cinco Comidas" and a one-day "Tres Comidas", so that
// the new-diet wizard has types to offer.

#include <QString>

namespace DemoData {

// Adds the types the bank file lacks (by name); returns how many were added.
int addDietTypes(const QString& rutaBanco);

// A small stand-in for the reference fitness bank, made from the demo bank:
// marked as a fitness bank, with the group 999001 of training recipes
// ("> Fuerza 45", "> Carrera 60" ...) and one one-day diet type for every
// filter code of the fitness diet ("FRD (Carne)" ...), laid out from a few
// day menus of the bank's recipes. Nothing when rutaFitness exists.
void buildFitnessBank(const QString& rutaBanco, const QString& rutaFitness);

} // namespace DemoData
