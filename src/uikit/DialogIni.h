#pragma once
// Where dialogs keep their saved bounds: the application INI file. The shell
// hands it over at start-up; without one nothing is read or written.

#include <QString>

#include <optional>

class TIniFile;

void SetDialogIni(TIniFile* ini);
TIniFile* DialogIni();

// The integer of `key` in `section`, or `def` when there is no INI file or key.
int DialogIniReadInteger(const QString& section, const QString& key, int def);
void DialogIniWriteInteger(const QString& section, const QString& key, int value);
