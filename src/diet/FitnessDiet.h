#pragma once
// The fitness diet built from the fitness plan: each filled plan day becomes
// a diet day laid out from the bank's diet type whose name holds the day's
// filter code, with the day's targets as per-day premises, the fixed
// minimums, and one locked training column per training slot filled with
// the bank's training recipes (group 999001).
//
// It works on the diet window's module; when any step stops, the module
// gets back the diet and premise rows it had.

#include "diet/DietFile.h"
#include "diet/FitnessPlan.h"

#include <QString>

#include <array>

namespace FitnessDiet {

constexpr int GrupoFitness = 999001;

// The column where entry r of a template (meal kind K, occurrence N among
// consecutive entries of its kind) goes; a column is inserted or appended
// when needed; -1 when none serves.
int BuscaColumnaDeComida(TDieta_Q11& dieta, tArrayCCa& cca, tComidaQ11 K, int N, int r);

// Builds the diet into the module. nombresFilas: the plan's training row
// names. Raises E649, E636, E676, E690 or E831.
void CreaDietaFitness(DietDocument& doc, DietFileContext& ctx, const Fitness::Plan& plan,
                      const std::array<QString, 3>& nombresFilas, bool esMasculino);

// A fitness bank without the training group gets it from the reference
// fitness bank: the group, its recipe links and the recipes (id and name).
// False when the bank has the group already. Raises "E471: Group Fitness not
// found." when the reference lacks the group and "E496: Rec Fitness not
// found." when a linked recipe is missing there.
bool ActualizaGrupoFitness(TVM_Q11& banco, TVM_Q11& referencia);
// The bank's group table holds the training group.
bool TieneGrupoFitness(TVM_Q11& banco);

} // namespace FitnessDiet
