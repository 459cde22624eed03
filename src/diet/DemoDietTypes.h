#pragma once
// The diet types of the demo bank: "Normal" (the built-in new diet of seven
// days), a one-day "Cinco Comidas" and a one-day "Tres Comidas", so that
// the new-diet wizard has types to offer.

#include <QString>

namespace DemoData {

// Adds the types the bank file lacks (by name); returns how many were added.
int addDietTypes(const QString& rutaBanco);

} // namespace DemoData
