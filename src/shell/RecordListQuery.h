#pragma once
// The list query of the record store (`GetList`): which rows are read, which
// pass, and in what order their ids come back. Pure functions over record
// texts; the facade feeds them the rows of the chosen cursor.
//
// Order rule for an item inside the record text (`Orden`):
// - "Id" orders by the id itself;
// - "Fecha" orders by the item read as a date-time serial number, records
//   without a date (missing, empty or 0) last;
// - "Código" and "Numero" order by the item read as a number;
// - any other item is classified over all passing rows: when every non-empty
//   value reads as a number (decimal comma or point; dates are stored as
//   serial numbers) the values compare as numbers; when every non-empty
//   value is a date written as text ("dd/MM/yyyy", with an optional time)
//   they compare as dates; otherwise as text, ignoring letter case. Empty values come
//   first, as in a text order;
// - rows with equal values keep the cursor's order; an empty `Orden` keeps
//   the cursor's order.

#include <QString>
#include <QStringList>
#include <vector>

struct ListRow
{
    qint64 id = 0;
    QString campos;
};

// Which index order the rows are read in.
enum class ListCursor { ById, ByRefId, ByCita };

struct ListQuery
{
    qint64 idFrom = 0;
    qint64 idTo = 0;
    QStringList con;     // each must occur in the text, exactly as written
    QStringList sin;     // none may occur in the text
    QString orden;
    ListCursor cursor = ListCursor::ById;
    qint64 ref = 0;              // ByRefId: the patient whose records are read
    double citaFrom = 0;         // ByCita: the appointment period
    double citaTo = 0;
    QString campoRango;          // item whose value must lie in the range
    double rangoDesde = 0;
    double rangoHasta = 0;
};

// Builds the query from `GetList`'s arguments; raises the "Not Implemented"
// errors for paging arguments.
ListQuery BuildListQuery(qint64 desde, qint64 hasta, const QString& con, const QString& orden,
                         const QString& sin, const QString& campoRango, const QString& rangoDesde,
                         const QString& rangoHasta, int nPagina, const QString& regIni,
                         const QString& regFin);

// The ";"-separated condition items of `Con` and `Sin`, "<124>" read as "|";
// an empty item ends the list.
QStringList SplitConditions(const QString& text);

// True when the row passes the conditions and the value range.
bool RowPasses(const ListQuery& query, const ListRow& row);

// The ids of the rows in the query's order, each followed by "|".
QString OrderedIds(std::vector<ListRow> rows, const QString& orden);
