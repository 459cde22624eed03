#pragma once
// The two advice sheets built into the diet report ("Premisas Base 1" and
// "Premisas Base 2"), as styled text.

#include <QString>
#include <QStringList>

#include <functional>

namespace dietreport {

// Sheet 1 or 2; empty for any other number.
QString HojaDeConsejos(int n);

// The practice's own sheets: rich-text files "<name>.Premisa" in a folder.
// A 0-byte file is a deleted sheet (the deletion reaches other computers
// through synchronisation) and is not listed.
QStringList ListaDePremisas(const QString& folder);
// A typed sheet name as a file name: the characters a file name cannot hold
// dropped and blanks trimmed; empty (refused) when it names a folder (".",
// "..") or holds a path separator.
QString NombreDePremisa(const QString& typed);
// The name proposed for a new sheet: base + " (1)", or " (2)", " (3)" ...
// while a sheet of that name exists.
QString PropuestaDeNombre(const QString& folder, const QString& base);

// Registers a changed file of the data folder for synchronisation.
using RegistrarFichero = std::function<void(const QString& file)>;
// Writes a new sheet holding the text; false when a sheet of that name exists.
bool CrearPremisa(const QString& folder, const QString& name, const QString& text, const RegistrarFichero& registrar);
// Copies the sheet to the new name and leaves the old name an empty file;
// false when the new name is taken or the sheet cannot be read.
bool RenombrarPremisa(const QString& folder, const QString& from, const QString& to, const RegistrarFichero& registrar);
// Replaces the sheet by an empty file.
void BorrarPremisa(const QString& folder, const QString& name, const RegistrarFichero& registrar);

} // namespace dietreport
