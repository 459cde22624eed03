#pragma once
// Conversions between a record text and the rows of an in-memory dataset,
// used to show a record in a grid and to read it back. Only data fields take
// part; calculated and lookup fields are skipped.

#include <QString>

namespace dataset {
class DataSet;
}

// Recreates the dataset empty from its field definitions and, when the text
// holds items, adds one row from them (items that name no field are skipped).
void RegToClientDataSet(const QString& reg, dataset::DataSet& dataSet);

// The record text of the first row ("" for a closed or empty dataset); posts
// a pending edit first and leaves the cursor on the first row.
QString DataSetToReg(dataset::DataSet& dataSet);

// The record text of the current row's non-null fields, built item by item.
// Throws AppError "El datatype no es soportado <n>" for a type it cannot write.
QString FieldsToReg(dataset::DataSet& dataSet);

// Writes the record's non-empty items into the current row, appending a row
// first when the dataset is browsing; posts when asked.
// Throws AppError "El datatype no es soportado <n>" for a type it cannot read.
void RegToFields(dataset::DataSet& dataSet, const QString& reg, bool post);
