#pragma once
// The escaped comma line in which diet cells are copied and older diet files
// are written: fields each followed by ","; inside text fields "," is written
// "<44>", carriage return "<13>", line feed "<10>" and tab "<9>"; booleans are
// "S" or "N"; reals use the general number format with "." as decimal mark.
// The readers take the first field off the front of the line.

#include <QString>
#include <QtGlobal>

void CsvPutStr(QString& line, const QString& text);
void CsvPutBool(QString& line, bool value);
void CsvPutInt(QString& line, qint64 value);
void CsvPutFloat(QString& line, double value);

// Empty text and the line unchanged when it holds no ",".
QString CsvGetStr(QString& line);
// True for "S"; the line unchanged when it holds no ",".
bool CsvGetBool(QString& line);
// 0 and the line unchanged when it holds no ","; a field that is not an
// integer throws AppError and leaves the line unchanged.
qint64 CsvGetInt(QString& line);
// 0 when the line holds no ","; otherwise the field is taken off and read with
// either decimal mark; one that is not a number throws AppError.
double CsvGetFloat(QString& line);
// The first field (up to "," or the end), trimmed, "." turned into ","; the
// line keeps at most 999 characters after that field's ",".
void CsvTakeNumText(QString& line, QString& field);
