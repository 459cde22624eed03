#pragma once
// Recipe repetition: whether a candidate recipe placed in a cell would repeat
// a recipe, or a main ingredient, within the recipe's repetition days, or come
// too close to a dish of a spaced word type (PlatoRepetido); and the numbers
// that mark the recipes repeated in a diet (RecetaRepetida).

#include "diet/DietModel.h"
#include "diet/RecipeFacts.h"

#include <QString>

#include <vector>

// Settings of the configuration page, read by the caller when it builds the rules.
struct RepetitionSettings
{
    bool BtnChkRepeticionesPorNombre = false;    // the same main ingredient is no repetition
    bool BtnChkRepeticionesPorTipologia = false; // word types keep their spacing
};

// The cells of a diet as dense recipe indexes of a RecipeFacts (-1 for an
// empty cell or a recipe the bank lacks), so that the test reads no texts and
// no tables.
class RecipeGrid
{
public:
    RecipeGrid() = default;
    RecipeGrid(const TDieta_Q11& dieta, const RecipeFacts& facts);

    int dias() const { return m_dias; }
    int columnas() const { return m_columnas; }
    int at(int d, int h) const { return m_cells[size_t(d * m_columnas + h)]; }
    void set(int d, int h, int index) { m_cells[size_t(d * m_columnas + h)] = index; }

private:
    int m_dias = 0;
    int m_columnas = 0;
    std::vector<int> m_cells;
};

class RepetitionRules
{
public:
    RepetitionRules(const RecipeFacts& facts, RepetitionSettings settings);

    // True when recipe idReceta placed in cell (d, h) of the diet would be a
    // repetition. Recipe 0 never is; a recipe the bank lacks always is. The
    // cell's own content never counts.
    bool PlatoRepetido(const TDieta_Q11& dieta, int d, int h, int idReceta) const;
    // The same over a grid of indexes; candidate is a dense index (-1: not in
    // the bank, a repetition).
    bool repetido(const RecipeGrid& grid, int d, int h, int candidate) const;

    const RecipeFacts& facts() const { return m_facts; }

private:
    bool sameRecipeOrMainIngredient(const RecipeGrid& grid, int d, int h, int candidate) const;
    bool wordTypeTooClose(const RecipeGrid& grid, int d, int h, int candidate) const;

    const RecipeFacts& m_facts;
    RepetitionSettings m_settings;
};

// The numbers of the repeated recipes of a diet, cached until emptied.
class RepeatedRecipeMarks
{
public:
    // With id -1 empties the cache and returns an empty text; otherwise the
    // 1-based number of the recipe among the repeated recipes, as text, or an
    // empty text when it is not repeated or marks are not shown.
    QString RecetaRepetida(const TDieta_Q11& dieta, int id, bool BtnChkMostrarRepeticiones);
    // ".12.7." for recipes 12 and 7 repeated, in the order found; empty when not built.
    const QString& ListaRecetaRepetida() const { return m_lista; }

private:
    QString m_lista;
};
