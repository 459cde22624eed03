#pragma once
// The three file formats of the export: CSV written by hand with the
// dialog's separator, line end and quote choices, and the spreadsheet
// packages XLSX and ODS (ZIP archives of XML). Cells are typed: numbers as
// numbers, dates as dates, the rest as text.

#include "exchange/ExportTable.h"

#include <QByteArray>
#include <QString>

namespace exchange {

struct CsvOptions
{
    int separator = 1; // 0 TAB, 1 ",", 2 ":", 3 ";"
    int lineEnd = 0;   // 0 CR LF, 1 CR, 2 LF
    int quote = 1;     // 0 none, 1 the double quote, 2 the single quote
    bool header = true;
};

// The plain text of a cell as the forced regional formats write it: decimal
// comma and no thousands separator, dates "dd/MM/yyyy", date-times with
// " h:mm:ss" unless at midnight. Unset cells give an empty text.
QString PlainCellText(const QVariant& value, ExportType type);

// The whole CSV text, in Unicode; EncodeCsv gives the bytes to write. No
// cell spills into the next: under "," without quotes floats and amounts
// take a decimal point, and a separator inside a text is replaced (a TAB by
// a space); a text that begins like a formula gets a leading quote mark.
QString CsvText(const ExportTable& table, const CsvOptions& options);
// The text in the system's ANSI code page (Windows-1252), no byte-order mark.
QByteArray EncodeCsv(const QString& text);

// Write the table as a spreadsheet package at path, with or without a header
// row of the labels. The file appears whole or not at all; a failure raises
// AppError naming the file.
void WriteXlsx(const ExportTable& table, bool header, const QString& path);
void WriteOds(const ExportTable& table, bool header, const QString& path);

// Writes bytes to path in one piece (through a temporary file beside it);
// raises AppError on failure.
void WriteWholeFile(const QString& path, const QByteArray& bytes);

} // namespace exchange
