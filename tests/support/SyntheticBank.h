#pragma once
// Synthetic food banks for tests and benchmarks: recipes, ingredients, groups,
// families, allergens, word types, situations, their links and nutrient
// values, all drawn from a seed so that the same settings give the same bank.
// Depends on Qt Core only: it yields rows (table name and column values) that
// the caller writes with whatever store it tests; a missing nutrient value is
// a null QVariant, never 0.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

struct SyntheticBankSpec
{
    quint32 seed = 1;
    int recipes = 100;
    int ingredients = 60;
    int groups = 8;
    int families = 6;
    int allergens = 4;
    int wordTypes = 5;
    int situations = 3;
    int ingredientsPerRecipe = 4;   // at most; at least one
    int groupsPerRecipe = 1;
    double missingValueShare = 0.05; // share of nutrient values left null
    QStringList nutrientColumns;     // columns that get values (the bank's nutrient columns)
};

struct SyntheticRow
{
    QString table;
    QList<QPair<QString, QVariant>> values;

    QVariant value(const QString& column) const;
};

struct SyntheticBank
{
    // Ids of the rows made, in the order made.
    QList<int> recipeIds, ingredientIds, groupIds, familyIds, allergenIds, wordTypeIds, situationIds;
    QList<SyntheticRow> rows;

    QList<const SyntheticRow*> rowsOf(const QString& table) const;
};

// First ids of each kind of row; ids are consecutive from there.
namespace SyntheticIds {
constexpr int Recipe = 1000001;
constexpr int Ingredient = 1100001;
constexpr int Group = 1200001;
constexpr int Family = 1300001;
constexpr int Allergen = 1400001;
constexpr int WordType = 1500001;
constexpr int Situation = 1600001;
}

SyntheticBank makeSyntheticBank(const SyntheticBankSpec& spec);
