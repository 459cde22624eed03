#pragma once
// Qt's own texts (the file dialogs, the standard buttons and context menus)
// in the interface language: the catalogue of Qt's translations that
// matches the dictionary's language is installed on the application, and
// replaced when the language changes.

#include <QString>

// The locale name of Qt's catalogue for a dictionary language ("Castellano"
// gives "es"); Spanish, the program's own language, when the language is
// empty or "PorDefecto"; empty for a language Qt has no catalogue for.
QString QtCatalogueLocale(const QString& idioma);

// Installs the catalogue of the language in place of the one installed
// before. False when none was found (Qt's texts then stay in English). The
// file dialogs shown from then on write the files' dates in the program's
// regional formats.
bool InstallQtTranslations(const QString& idioma);
// Removes the installed catalogue (tests).
void RemoveQtTranslations();
