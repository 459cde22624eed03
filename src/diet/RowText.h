#pragma once
// The tagged row texts that carry one row of a bank table between copies of a
// bank: "Name:Value|" for every field in table order, a ":" inside a column
// name written "#". A "|" inside a value is written "<124>" so that any text
// can travel (older copies refused such a row outright).

#include "diet/BankSchema.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace RowText {

// The text of one value: numbers and date-times in the general number format
// with the decimal comma, Booleans "True"/"False", text as it is with "|"
// escaped; a null value is empty.
QString valueToText(const QVariant& value, BankSchema::FieldType type);

// A row as text, values in the order of the table's fields (missing ones null).
QString rowToText(const BankSchema::Table& table, const QList<QVariant>& values);

// The items of a row text: field name (with "#" read back as ":") and value
// text with the escape undone. Raises for an item without ":".
QList<QPair<QString, QString>> parseItems(const QString& text);

// A value read back from text for a field of that type: numbers and
// date-times with either decimal mark (0 when no number), integers rounded
// half to even and refused when the field's width cannot hold them, Booleans
// from "True", text as it is. Empty text gives a null value.
QVariant textToValue(const QString& text, BankSchema::FieldType type);

// The tags of a row text: "tag:Id1:Id2".
struct Tags
{
    int tag = 0;
    int id1 = 0;
    int id2 = 0;
};
// Raises for a text that is not three integers or a tag outside 1..19.
Tags parseTags(const QString& text);

} // namespace RowText
