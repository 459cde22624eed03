#pragma once
// The rules of the record editor's control-values grid (one row per field
// definition of kind 17, edited in place) and of its in-place editors: the
// rows read from a record, the write-back of one edited cell, the keys the
// editors take, the fields menu's enabling and the renumbering of the
// definitions after a move.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace ControlValuesGrid {

// Value types of a row: date and time, number with decimals, whole number.
inline const QString TipoFechaHora = QStringLiteral("DT");
inline const QString TipoDecimal = QStringLiteral("F");
inline const QString TipoEntero = QStringLiteral("I");

struct Row
{
    QString caption;
    QString key;  // the record item; "Fecha" for the date row
    QString type; // DT, F or I
    QString value;
    QString unit;
    // Column 0 as the grid holds it: caption "|" key "|" type.
    QString Column0() const { return caption + u'|' + key + u'|' + type; }
};

// A field definition: its id and record text.
using Definition = QPair<QString, QString>;

// The rows after the titles: the date row, then one per definition in the
// order given. A value is read under the definition's id, else under its
// name; a field without either shows an empty cell.
QList<Row> Rows(const QString& reg, const QList<Definition>& definitions, const std::function<QString(const QString&)>& tra);
QString DateText(TDateTime value); // "dd/mm/yy hh:nn"

// The error of a typed text for its type, empty when it reads (an empty text
// always does). `bioimpedancia`: the body-composition editor's date message.
QString TypedError(const QString& type, const QString& text, bool bioimpedancia);

// Writes the one edited cell into the record: a date row its serial number,
// a number row the number read (thousands points dropped) written with the
// decimal comma; an empty text removes the item. Other items stay as they are.
void WriteCell(QString& reg, const Row& row, const QString& text);

// A key typed into an in-place editor: the character to insert, or a null
// char when it is dropped with a beep (`beep`). A date separator becomes "/",
// a "." in a decimal cell the decimal comma; a whole-number cell takes its
// keys as typed, a decimal there being refused when the value is committed.
QChar MapKey(const QString& type, QChar typed, bool& beep);

// The fields menu on grid row `row` (0 the titles, 1 the date) of a grid of
// `rowCount` rows: add, separator, edit, delete, separator, up, down.
QList<bool> FieldsMenuEnables(int row, int rowCount);

// The "Orden" of each definition by its position (field row r gets r - 1,
// four digits), for the definitions whose stored "Orden" differs: (id, orden).
QList<QPair<QString, QString>> Renumber(const QList<Definition>& definitionsInOrder);

} // namespace ControlValuesGrid
