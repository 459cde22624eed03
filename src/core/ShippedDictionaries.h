#pragma once
// The dictionary files that ship with the program: "Castellano" (the
// language of the keys) and "English", a small one that shows a switch of
// language. The files in data/ are written from these entries.

#include <QString>
#include <QStringList>

// The shipped languages, in name order.
QStringList ShippedLanguages();
// The "key=text" entries of a shipped language (empty for any other).
QStringList ShippedDictionaryEntries(const QString& idioma);
// Writes every shipped dictionary file into the folder; false when one
// could not be written.
bool WriteShippedDictionaries(const QString& folder);
