#pragma once
// Dataset values as text: a dump of a whole dataset for logs and
// diagnostics, and the display text of a number field.

#include <QString>

namespace dataset {
class DataSet;
class Field;
}

// Posts a pending edit or insert, then writes every row from the first: with
// names, a row starts with " >> ", its number and a line break, and each value
// is preceded by its field name and ":". Each data field (calculated and
// lookup fields are left out) adds its value and "|": nothing for null,
// numbers (date-times as their serial) in the general number format, other
// values as text with carriage return "<13>" and line feed "<10>". Each row
// ends with rowEnd. Empty text for an inactive or empty dataset; the dataset
// is left on its first row.
QString DataSetToText(dataset::DataSet& dataSet, const QString& rowEnd, bool withNames);

// The field's display text, or the default when its value is 0 (or null).
QString FloatFieldTextOr(const dataset::Field& field, const QString& defaultText);
