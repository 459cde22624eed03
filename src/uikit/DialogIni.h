#pragma once
// Where dialogs keep their saved bounds: the application INI file. The shell
// may hand over the one it keeps open; otherwise the file of AppIniFileName()
// is used.

#include <QString>

namespace ini {
class IniFile;
}

void SetDialogIni(ini::IniFile* ini);
ini::IniFile& DialogIni();

// The integer of `key` in `section`, or `def` when there is no such key.
int DialogIniReadInteger(const QString& section, const QString& key, int def);
// Writes the integer; a failed write is ignored, because losing a window's
// position must never stop the dialog from closing.
void DialogIniWriteInteger(const QString& section, const QString& key, int value);
