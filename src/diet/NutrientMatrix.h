#pragma once
// The open bank's recipe nutrient values held in memory as a dense matrix,
// one row per recipe (in id order) and one column per nutrient column of
// `Rec`. The premise evaluation reads it instead of the database, so trying a
// recipe in a cell costs a few array reads.
//
// A value the bank leaves empty is null, distinct from 0: it is stored as NaN
// with its bit in the presence mask cleared. Sums treat a null as nothing
// (valueOrZero), as the bank's readers always have.

#include "platform/db/ChangeStamp.h"
#include <QHash>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <vector>

namespace db {
class Database;
}
struct tPlato;

class NutrientMatrix
{
public:
    NutrientMatrix() = default;

    // Reads every recipe of `Rec` with the given nutrient columns (every
    // nutrient column of the bank when empty). Columns the table lacks are
    // left out. Replaces what the matrix held.
    void load(db::Database& database, const QStringList& columns = {});
    // Loads again when the bank changed since the last load (another file,
    // a write on this connection or another, a change of structure); true
    // when it loaded.
    bool refreshIfChanged(db::Database& database);
    void clear();

    int recipeCount() const { return int(m_ids.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }
    // Column of a nutrient by its `Campo` (case ignored); -1 when absent.
    int columnOf(const QString& campo) const;

    // Row of a recipe id; -1 when the bank has no such recipe.
    int rowOf(int recipeId) const;
    // Row of a cell's recipe, trying its cached record number first (the
    // 1-based row, kept in tPlato::RN_Rec); -1 when not found.
    int rowOf(const tPlato& plato) const;
    int recipeId(int row) const { return m_ids[size_t(row)]; }

    // The value of a recipe per 100 g; NaN when null.
    double value(int row, int column) const { return m_values[index(row, column)]; }
    bool isNull(int row, int column) const;
    double valueOrZero(int row, int column) const
    {
        const double v = m_values[index(row, column)];
        return std::isnan(v) ? 0.0 : v;
    }
    // The recipe's row of values, columnCount() long.
    const double* rowValues(int row) const { return m_values.data() + size_t(row) * m_columns.size(); }

    // Changes with every load or clear, and no two loads of any matrices
    // share a value: an evaluation that resolved columns against the matrix
    // knows from it when to resolve them again, even when another matrix
    // later takes the same address.
    std::uint64_t generation() const { return m_generation; }

private:
    size_t index(int row, int column) const { return size_t(row) * m_columns.size() + size_t(column); }
    using Stamp = db::ChangeStamp;
    static Stamp stampOf(db::Database& database) { return db::ChangeStamp::Of(database); }

    QStringList m_requested;
    QStringList m_columns;
    QHash<QString, int> m_columnByName; // lower-case Campo
    std::vector<int> m_ids;             // ascending
    std::vector<double> m_values;       // row-major, NaN for null
    std::vector<std::uint8_t> m_present;
    Stamp m_stamp;
    std::uint64_t m_generation = 0;
};
