#pragma once
// The premise rows as a list: adding, finding, removing and ordering rows,
// loading their nutrient descriptors from the bank's catalogue `Nut`, and
// finding a cell's recipe in the nutrient matrix.
//
// A row is identified by its nutrient and its `Hora`. After adding a row the
// caller's evaluator must rebuild its arrays (PremiseEvaluator::Invalida).

#include "diet/DietModel.h"

namespace db {
class Database;
}
class NutrientMatrix;

// Loads the descriptor of n.Id from `Nut`: name, column, format, recommended
// value and the end of its scale (5000 for energy, 100 for the percentage
// nutrients, otherwise the row's own when above 0, else 1000). A nutrient the
// catalogue lacks gets empty texts and zeros. A closed bank leaves n as it is.
void CargaNutriente(db::Database& database, tRegNut& n);

// Every row reloads its nutrient.
void CcaRefresh(db::Database& database, tArrayCCa& cca);

// Replaces the row of nutrient n and hour h, or appends one: hour, limits,
// nutrient, every distribution target 0 and the descriptor. Returns its index.
int CcaAdd(db::Database& database, tArrayCCa& cca, int n, int h, double min, double max);

// Removes row i; the rows after it move up. An index outside the list is ignored.
void CcaKill(tArrayCCa& cca, int i);

// Index of the first row of the nutrient whose kind is TipoCca; -1 when none.
int CcaFind(const tArrayCCa& cca, int IdNut, tTipoCcaQ11 TipoCca);

// CcaFind, or a new row of that kind with its defaults.
int CcaFindOrCreate(db::Database& database, tArrayCCa& cca, int IdNut, tTipoCcaQ11 TipoCca);

// Puts the rows in catalogue order: for each nutrient by id, its first range
// row, then its first per-meal row, then its first per-day row; the rows no
// nutrient claims end up after them.
void CcaReorden(db::Database& database, tArrayCCa& cca);

// Free range rows for the energy ring: nutrients 2, 3, 4, 9, 8, 7 and 269,
// and 85, 86, 87 when the bank has protein-origin values.
void AnadirPremisasParaGraficoPastel_TRV(db::Database& database, tArrayCCa& cca, bool proteinasAVS);

// Finds the cell's recipe in the matrix, trying the cached record number
// first, and refreshes the cache. False when the bank has no such recipe.
bool Rec_FindKey(const NutrientMatrix& matrix, tPlato& p);

// Rec_FindKey of every cell, so that the cells' cached record numbers follow
// the matrix (after loading a diet or a change of bank).
void refreshRecipeRows(TDieta_Q11& dieta, const NutrientMatrix& matrix);
