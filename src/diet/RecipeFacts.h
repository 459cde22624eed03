#pragma once
// What the repetition rules and the automatic generator read of the recipes
// of a bank, loaded once into memory so that trying a candidate never touches
// the database: portion limits, main ingredient, repetition days, word types
// with their spacing, and the names of the recipe groups.

#include <QHash>
#include <QString>

#include <vector>

class TVM_Q11;

// A word type with a spacing in days and meal slots.
struct WordSpacing
{
    int idPalabra = 0;
    int dias = 0;
    int horas = 0;
};

struct RecipeFact
{
    int id = 0;
    int grMin = 0;        // whole grams
    int grMax = 0;
    int gramosBase = 0;
    int repeticion = 0;   // days on each side within which a repetition counts
    int idIngrediente = 0; // main ingredient, 0 = none
    std::vector<int> palabras;          // word types in link order
    std::vector<WordSpacing> espaciadas; // those with a spacing, in the same order
    int diasMax = 0;                    // largest spacing in days of espaciadas
};

class RecipeFacts
{
public:
    // Reads the open bank of the module.
    static RecipeFacts load(TVM_Q11& vm);

    // Building by hand (the loader uses the same steps). Word types and links
    // may come in any order; finish() resolves the spacing of each recipe.
    void addRecipe(const RecipeFact& fact);
    void addWordType(int idPalabra, int dias, int horas);
    void addRecipeWordType(int idReceta, int idPalabra);
    void addGroup(int idGrupo, const QString& nombre);
    void finish();

    // Dense index of a recipe, -1 when the bank has no such recipe.
    int indexOf(int idReceta) const { return m_index.value(idReceta, -1); }
    const RecipeFact& at(int index) const { return m_recipes[size_t(index)]; }
    int size() const { return int(m_recipes.size()); }
    QString nombreGrupo(int idGrupo) const { return m_groups.value(idGrupo); }
    bool tieneGrupo(int idGrupo) const { return m_groups.contains(idGrupo); }

private:
    std::vector<RecipeFact> m_recipes;
    QHash<int, int> m_index;
    QHash<int, WordSpacing> m_wordTypes;
    QHash<int, QString> m_groups;
};
