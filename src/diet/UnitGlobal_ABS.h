#pragma once
// Helpers that every user of the embedded database calls: replacing the ORDER
// BY clause of a query, making sure a table has an index, bringing a table up
// to its definition, copying a whole database and copying one row's values.

#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The SQL text with its ORDER BY clause replaced by "Order By " + orderBy, or
// removed when orderBy is empty. Line breaks are dropped (lines joined as they
// stand). orderBy is a column list written by the program, never outside input.
QString CambiaOrderBy(const QString& sql, const QString& orderBy);
std::unique_ptr<db::Query> CambiaOrderByYAbre(db::Database& database, const QString& sql, const QString& orderBy);

// Adds the index "Ind" + fields without ";" on the fields when the table has
// no index of that name; true when it was added.
bool AseguraIndice(db::Database& database, const QString& table, const QString& fields);

// Points a cursor at the template's table (made anew when it is missing or on
// another database or table) and gives it indexFields as its order when that
// is not empty and differs.
void AbreTablaComoPlantilla(const db::Cursor& plantilla, std::unique_ptr<db::Cursor>& tabla, const QString& indexFields);

// The restructured flag: set by ReestructureTableFileTRV whenever it changed a
// table; the bank module clears it before opening a file and reads it after.
bool TablaReestructurada();
void SetTablaReestructurada(bool value);

// The summary flag: while it is set, every restructuring that changed a table
// shows its summary in the program's text window. It starts as the
// command-line option "Debug".
bool MostrarResumenReestructura();
void SetMostrarResumenReestructura(bool value);
// Where a summary is shown: the text window, unless replaced (an empty
// function puts the text window back).
void SetMuestraResumenReestructura(std::function<void(const QString& text)> show);

// Brings the table of the file up to its definition: fields added, widened or
// narrowed, and with allowDelete the fields only the file has dropped. A field
// type the restructuring cannot add raises "E189uga: Invalid Field "name"".
// Returns the summary of the changes, empty when nothing changed.
QString ReestructureTableFileTRV(db::Database& database, const db::TableDef& table, bool allowDelete);

// Progress text of a database copy, shown at most every 250 ms; return false
// to cancel. While it is shown, Escape cancels the copy too; a cancelled copy
// fails with the text "E111UGA: Canceled by user." (the database's
// lastCopyError).
using CopiaProgreso = std::function<bool(const QString& text)>;

// Copies every table (definitions, indexes and rows) into a new file, the rows
// in one transaction. True when the copy was committed; on a cancel or a
// failure nothing is committed and the new file is removed. Plain SQLite files
// carry no password, so samePassword changes nothing.
bool CopiaBaseDeDatosABS(db::Database& database, const QString& fileName, bool samePassword,
                         const CopiaProgreso& progress = {});

// The values of one row by field name.
using ValoresDeFila = QList<QPair<QString, QVariant>>;

// Copies the source values into the target fields of the same name (case
// ignored): a source field without target is skipped, and so is an empty
// source value whose target field is not required; a required target
// receives the empty value.
void CopiaCamposDelRegistro(const ValoresDeFila& source, ValoresDeFila& target, const db::TableDef& targetTable);
