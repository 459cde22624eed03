/*
 * Reads the nutrient columns of Rec into parallel arrays and answers row and column lookups over
 * them. load clears the matrix, settles which requested columns exist, then fills ids, values and
 * presence flags in one pass sorted by id, the order the binary search in rowOf relies on.
 * refreshIfChanged compares the bank's change stamp with the one load kept and repeats the same
 * request when they differ.
 */
#include "diet/NutrientMatrix.h"

#include "diet/BankSchema.h"
#include "diet/DietModel.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

const QString RecTable = QStringLiteral("Rec");

std::uint64_t nextGeneration()
{
    // Counting starts at 1, so the 0 of a matrix never loaded or cleared matches no generation
    // given out.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

void NutrientMatrix::clear()
{
    m_columns.clear();
    m_columnByName.clear();
    m_ids.clear();
    m_values.clear();
    m_present.clear();
    m_stamp = {};
    m_generation = nextGeneration();
}

void NutrientMatrix::load(db::Database& database, const QStringList& columns)
{
    // clear must leave m_requested alone: refreshIfChanged passes that very list in as columns.
    clear();
    m_requested = columns;
    if (!database.isOpen() || !database.tableExists(RecTable))
        return;

    QStringList existing;
    for (const db::ColumnDef& c : database.columns(RecTable))
        existing << c.name;
    const QStringList& wanted = columns.isEmpty() ? BankSchema::nutrientColumns() : columns;
    for (const QString& name : wanted) {
        const auto it = std::find_if(existing.cbegin(), existing.cend(),
                                     [&](const QString& e) { return e.compare(name, Qt::CaseInsensitive) == 0; });
        // A name asked for twice, even in another case, gets one column only.
        if (it == existing.cend() || m_columnByName.contains(it->toLower()))
            continue;
        m_columnByName.insert(it->toLower(), int(m_columns.size()));
        m_columns << *it;
    }

    QString sql = QStringLiteral("SELECT \"Id\"");
    for (const QString& c : std::as_const(m_columns))
        sql += QStringLiteral(", ") + db::quoteIdent(c);
    sql += QStringLiteral(" FROM \"Rec\" WHERE \"Id\" IS NOT NULL ORDER BY \"Id\"");

    const int width = int(m_columns.size());
    db::Query q(database, sql);
    while (q.next()) {
        m_ids.push_back(int(q.integer(0)));
        // Result column 0 is the id, so nutrient c is read from c + 1.
        for (int c = 0; c < width; ++c) {
            const bool present = !q.isNull(c + 1);
            m_values.push_back(present ? q.real(c + 1) : std::numeric_limits<double>::quiet_NaN());
            m_present.push_back(present ? 1 : 0);
        }
    }
    m_stamp = stampOf(database);
}

bool NutrientMatrix::refreshIfChanged(db::Database& database)
{
    if (m_stamp == stampOf(database))
        return false;
    load(database, m_requested);
    return true;
}

int NutrientMatrix::columnOf(const QString& campo) const
{
    return m_columnByName.value(campo.toLower(), -1);
}

int NutrientMatrix::rowOf(int recipeId) const
{
    const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), recipeId);
    return it != m_ids.end() && *it == recipeId ? int(it - m_ids.begin()) : -1;
}

int NutrientMatrix::rowOf(const tPlato& plato) const
{
    // The cached number is only a hint: it counts if that row still holds the same recipe,
    // otherwise the id is searched.
    const int hinted = plato.RN_Rec - 1;
    if (hinted >= 0 && hinted < recipeCount() && m_ids[size_t(hinted)] == plato.Receta)
        return hinted;
    return rowOf(plato.Receta);
}

bool NutrientMatrix::isNull(int row, int column) const
{
    return m_present[index(row, column)] == 0;
}
