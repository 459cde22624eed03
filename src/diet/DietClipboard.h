#pragma once
// The diet window's block of cells as clipboard text: the window's mark,
// the block's days and rows, then eleven fields per cell, day by day and
// row by row, each followed by a comma. The whole block is decoded before
// anything is pasted, so a bad text changes nothing. Tiling a block over a
// selection and cutting a block are pure functions over the diet.

#include "diet/DietModel.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

namespace DietClipboard {

// "Velmora11:" and five capitals drawn from the process's random source.
QString NuevaMarca();
// The text belongs to this window: it starts with the mark (case ignored).
bool EsDeLaMarca(const QString& texto, const QString& marca);

struct Bloque
{
    int W = 0; // days
    int H = 0; // meal rows
    std::vector<tPlato> celdas; // day by day, row by row within a day
    const tPlato& at(int x, int y) const { return celdas[size_t(x) * size_t(H) + size_t(y)]; }
};

// The cells of the rectangle selStart..selEnd (X = day, Y = row).
Bloque Extraer(const TDieta_Q11& dieta, QPoint selStart, QPoint selEnd);
QString Codificar(const QString& marca, const Bloque& bloque);
// The block of a text that starts with the mark; nullopt with the reason
// for a text that is not a whole valid block.
std::optional<Bloque> Decodificar(const QString& texto, const QString& marca, QString* error = nullptr);

// A note in its field form and back: "<" and the separators are escaped so
// that every note reads back exactly.
QString EscaparNota(const QString& nota);
QString LeerNota(const QString& campo);

// Tiles the block over the rectangle from its top-left corner; only
// selected cells are written. A block cell whose free-day mark differs
// from its target's flips the target's day as the free-day command does.
// In notes-only mode only the notes are written. Returns the cells written.
std::vector<QPoint> Pegar(TDieta_Q11& dieta, const Bloque& bloque, QPoint selStart, QPoint selEnd, bool soloNotas);

// Empties every cell of the rectangle, locked or not; the groups go too
// when no cell held a recipe.
void Cortar(TDieta_Q11& dieta, QPoint selStart, QPoint selEnd);

} // namespace DietClipboard
