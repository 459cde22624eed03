#pragma once
// The plain-text log: one stamped line per event, appended in Windows-1252
// with CR LF. Each call opens the file, writes the whole line, flushes and
// closes it under one process-wide lock, so lines from several threads never
// interleave. Passwords must never be passed here.

#include <QDateTime>
#include <QString>

// The program's default log: the executable's name with ".LOG", in the data root.
QString DefaultLogFileName();

// The line as written: "dd/mm/yy hh:nn:ss : text" (with the local time), or
// an empty line for an empty text.
QString LogLine(const QString& text, const QDateTime& at);

// Appends the line to the log file, or to the default log when none is
// named; the file is created when absent. Raises AppError when the log cannot
// be written.
void AppendToLog(const QString& text, const QString& logFile = QString());

// Sends the text to the debugger output (standard error here).
void DebugOut(const QString& text);
