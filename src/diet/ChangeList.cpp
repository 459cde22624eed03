/*
 * Collects what changed in an open bank from a given moment, reading the log of deletions first
 * and then the live rows of the tagged tables. Both helpers append to one shared vector, and the
 * final sort brings entries with the same tag and ids together. A database that is not open gives
 * an empty list.
 */
#include "diet/ChangeList.h"

#include "diet/BankSchema.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <tuple>

using namespace BankSchema;

namespace {

const QString Borrados = QStringLiteral("Borrados");

void appendDeletions(db::Database& database, TDateTime dtFRU, std::vector<CambioReg>& list)
{
    if (!database.tableExists(Borrados))
        return;
    db::Query q(database,
                QStringLiteral("SELECT \"TagTabla\", \"Id1\", \"Id2\", \"FechaRecUtc\" FROM \"Borrados\" "
                               "WHERE \"FechaRecUtc\" BETWEEN ? AND ? ORDER BY \"FechaRecUtc\""),
                {dtFRU, FinDeLosTiempos});
    while (q.next()) {
        CambioReg c;
        c.TagTabla = int(q.integer(0));
        c.Id1 = int(q.integer(1));
        if (!q.isNull(2))
            c.Id2 = int(q.integer(2));
        c.Borrado = true;
        c.FechaRecUtc = q.real(3);
        list.push_back(c);
    }
}

void appendRows(db::Database& database, const Table& table, TDateTime dtFRU, std::vector<CambioReg>& list)
{
    // The query below reads the first two columns by position, so a table needs at least two.
    if (!database.tableExists(table.name) || table.fields.size() < 2)
        return;
    // An integer second column marks a link table, whose rows are known by two ids. For other
    // tables that column is still selected but Id2 stays empty.
    const bool link = table.fields[1].type == FieldType::Integer;
    const QString sql = QStringLiteral("SELECT %1, %2, \"FechaRecUtc\" FROM %3 WHERE \"FechaRecUtc\" BETWEEN ? AND ? "
                                       "ORDER BY \"FechaRecUtc\"")
                            .arg(db::quoteIdent(table.fields[0].name), db::quoteIdent(table.fields[1].name),
                                 db::quoteIdent(table.name));
    db::Query q(database, sql, {dtFRU, FinDeLosTiempos});
    while (q.next()) {
        CambioReg c;
        c.TagTabla = table.tag;
        c.Id1 = int(q.integer(0));
        if (link && !q.isNull(1))
            c.Id2 = int(q.integer(1));
        c.FechaRecUtc = q.real(2);
        list.push_back(c);
    }
}

} // namespace

std::vector<CambioReg> Llenar_CdsCambios(db::Database& database, TDateTime dtFRU)
{
    std::vector<CambioReg> list;
    if (!database.isOpen())
        return list;
    appendDeletions(database, dtFRU, list);
    for (int tag = 1; tag <= LastTag; ++tag)
        if (tag != TagDic && tag != TagLineas)
            appendRows(database, *tableByTag(tag), dtFRU, list);
    // The sort must be stable: entries with equal tag and ids keep the order of appending, so a
    // deletion from `Borrados` comes before a live row with the same key, whatever their times.
    std::stable_sort(list.begin(), list.end(), [](const CambioReg& a, const CambioReg& b) {
        return std::tuple(a.TagTabla, a.Id1, a.Id2) < std::tuple(b.TagTabla, b.Id1, b.Id2);
    });
    return list;
}
