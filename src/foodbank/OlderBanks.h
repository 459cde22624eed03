#pragma once
// Conversion of food banks of the version-7 generation into current bank files.

#include <QString>

#include <functional>

namespace BankEditor {

// Converts the version-7 bank `origen` without asking anything: the new bank
// is named after the source file, written into dataRoot/Bancos with every
// diet type found, and handed to `registrarParaSincro` once written whole.
// Returns the path written; throws AppError when the source cannot be read.
QString ImportarBancoDe70EnLote(const QString& dataRoot, const QString& origen,
                                const std::function<void(const QString&)>& registrarParaSincro);

} // namespace BankEditor
