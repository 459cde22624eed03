#pragma once
// The one Windows-1252 ("ANSI") codec of the program. Files and byte streams
// that the system calls ANSI go through these two functions.
//
// The table is our own rather than ICU's: the five bytes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of
// the same value, as Windows does, so every byte string survives a decode and
// encode unchanged; characters that the code page lacks become "?", as the
// Windows conversion writes them.

#include <QByteArray>
#include <QString>

QString AnsiToUnicode(const QByteArray& bytes);
QByteArray UnicodeToAnsi(const QString& text);
