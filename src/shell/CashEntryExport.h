#pragma once
// The CSV export of the practice's cash entries (record kind 15) for an
// outside accounting system: each run writes the entries edited since the
// last successful run (their `FechaEdicion`), joined with their patients'
// personal data, one row per entry, 21 fields a row.
//
// The file follows RFC 4180: every text field quoted with inner quotes
// doubled, amounts bare with a decimal point, no trailing comma, CR LF line
// ends, ANSI text. Text a person typed that a spreadsheet would run as a
// formula gets a leading quote mark; amounts, dates and the program's own
// names never pass through that guard.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class TData_Q11;

// The payment methods of a cash entry (`FormaDePago` 0 to 5), untranslated.
const QStringList& CashPaymentMethods();

namespace cashexport {

// The 21 column names; the ninth is empty (an unnamed column).
const QStringList& Header();

struct Words
{
    QString masculino = QStringLiteral("Masculino");
    QString femenino = QStringLiteral("Femenino");
};

// The cells of one entry's row (unquoted).
QStringList RowCells(qint64 id, const QString& entry, const QString& patient, const QString& practiceNumber,
                     const Words& words = {});
// The row as CSV text (no line end).
QString RowText(const QStringList& cells);
// A text cell: quoted, inner quotes doubled, CR LF pairs (and lone CR or
// LF) as one space; with `guard` a leading =, +, - or @ gets a quote mark.
QString TextCell(const QString& value, bool guard);

// The ids of the entries whose `FechaEdicion` is at or after `since`, in
// `FechaEdicion` order.
QList<qint64> PendingIds(TData_Q11& data, TDateTime since);

// The export file's name in a folder: "Export yyyy-mm-dd hh-nn-ss.CSV", with " (2)"
// and so on before the extension when that file exists.
QString FileName(const QString& folder, TDateTime now);

struct Result
{
    int rows = 0;
    bool cancelled = false;
    QString file; // empty when nothing was written
};
// Collects and writes the file for the ids; `step` (rows done, total) is
// called between rows and returns false to cancel, which writes nothing.
Result Export(TData_Q11& data, const QList<qint64>& ids, const QString& file, const QString& practiceNumber,
              const Words& words, const std::function<bool(int done, int total)>& step);

// The folder (created private to its owner when missing).
QString PrepareFolder(const QString& folder);

} // namespace cashexport
