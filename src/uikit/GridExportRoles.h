#pragma once
// The roles by which a grid's model hands its typed values to the export,
// so that a spreadsheet gets numbers, dates and amounts rather than the texts
// the grid shows. A model that answers none of them is exported as texts.

#include <Qt>

namespace gridexport {

// Horizontal header data: the column's dataset::FieldType (as int).
constexpr int FieldTypeRole = Qt::UserRole + 0x4511;
// Horizontal header data: the column's field name (the export's label).
constexpr int FieldNameRole = Qt::UserRole + 0x4512;
// Cell data: the stored value (a number; a date as its day number); invalid
// when the cell is unset.
constexpr int ValueRole = Qt::UserRole + 0x4513;

} // namespace gridexport
