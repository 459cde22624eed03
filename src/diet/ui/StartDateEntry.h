#pragma once
// The diet menu's "Fecha Inicial..." entry: the date dialog asks for the start
// date of the diet.

#include "core/DateTimeTypes.h"

#include <optional>

// Opens the date dialog ("Fecha Inicio Dieta...") at the mouse with the
// current start date, or tomorrow when there is none, selected. Returns the
// new start date (0: none) when it differs from the current one; nothing when
// the user cancels, leaves it as it was, or types no valid date (a beep).
// The caller takes its undo step, sets the date and recalculates.
std::optional<TDateTime> askStartDate(TDateTime actual, TDateTime hoy);
