#pragma once
// Random person names for the developer tools' test data, drawn from two
// word lists ("nombres.txt" and "apellidos.txt", one entry a line,
// Windows-1252) in a folder that is a developer setting.

#include <QString>

// The folder of the two word lists (the program's folder until set).
void SetRandomNameFolder(const QString& folder);
QString RandomNameFolder();

// Mode 1: a first name; mode 2: two different surnames separated by a blank;
// mode 0: a first name, a blank and two different surnames. Each pick is
// drawn among all entries of its list but the last. Raises AppError when a
// list is missing or too short (at least two first names and three surnames).
QString RandomPersonName(int mode);

// Forgets the loaded lists (after the folder or the files changed).
void ForgetRandomNameLists();
