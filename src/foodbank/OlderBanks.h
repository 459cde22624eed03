#pragma once
// Conversion of food banks of the version-7 generation into current bank files.

#include <QString>
#include <QStringList>

#include <functional>

namespace BankEditor {

// The tables the conversion copies, in order (16 names; `Formatos` is made
// from the diet-type files instead).
const QStringList& TablasDeImportacion7();

// The diet types (.VMP) of a version-7 bank: those of the folder `Formatos`
// beside the bank's folder, else those of the bank's own folder. File names
// sorted, without folder.
struct PlantillasDe70
{
    QString carpeta;
    QStringList ficheros;
};
PlantillasDe70 BuscaPlantillasDe70(const QString& origen);

// The wait panel's text during the copy; returning true stops the conversion
// (Escape).
using ProgresoDe70 = std::function<bool(const QString& texto)>;

// What one conversion did.
enum class ResultadoDe70 { Escrito, Cancelado };

// Converts the version-7 bank `origen` into dataRoot/Bancos/<nombre>.VM11B,
// replacing a bank of that name: its tables are copied, then each of
// `plantillas` (names inside plantillas.carpeta) becomes a `Formatos` row.
// The new file is written only when everything was read: a damaged table, a
// refused diet type or Escape leave no file (and no working copy). Raises
// AppError (LegacyKeyMissing is not involved: version-7 banks carry no key).
ResultadoDe70 ConvierteBancoDe70(const QString& dataRoot, const QString& origen, const PlantillasDe70& plantillas,
                                 const QString& nombre, const ProgresoDe70& progreso = {});

// Converts the version-7 bank `origen` without asking anything: the new bank
// is named after the source file (without folder and extension), written
// into dataRoot/Bancos as <name>.VM11B (replacing a bank of that name: the
// caller asks first) with every diet type found (BuscaPlantillasDe70), and
// handed to `registrarParaSincro` as "Bancos/<name>.VM11B" (relative to the
// data root) once written whole. Returns the absolute path written; raises
// AppError when the source cannot be read or converted, and nothing is then
// written or registered.
QString ImportarBancoDe70EnLote(const QString& dataRoot, const QString& origen,
                                const std::function<void(const QString&)>& registrarParaSincro);

// "Importar Banco de Velmora 8": the version-8 bank file `origen` into the
// new bank dataRoot/Bancos/<nombre>.VM11B, written only when the whole file
// was read; a refused file leaves no bank and no working copy. Raises
// AppError (LegacyKeyMissing without the older keys).
void ImportaBancoDeQ8EnBancoNuevo(const QString& dataRoot, const QString& origen, const QString& nombre);

} // namespace BankEditor
