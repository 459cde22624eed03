#pragma once
// The demo data root: a food bank built from the converted public composition
// tables (data/demo/bank, written by scripts/convert-ifct2017.py) and one
// patient with a saved weekly diet that the automatic generator filled from
// that bank.

#include <QString>

#include <functional>

class RecordFacade;
class TVM_Q11;
class DataFolderFilesHook;

namespace DemoData {

inline const QString BankName = QStringLiteral("Estandar2022.VM11B");
inline const QString RowsFile = QStringLiteral("Estandar2022.rows");
inline const QString PatientId = QStringLiteral("12000001");
inline const QString DietPath = QStringLiteral("Datos/12000001_Dieta semanal.VM11D");

// Builds a bank file from a rows file: one row per line, "tag:id1:id2", a tab
// and the row text; lines starting with "#" are notes. Rows are written
// through the module's checks (unknown tables or fields are refused) in one
// transaction. Returns the number of rows.
int buildBank(const QString& ficheroFilas, const QString& rutaBanco);

// The diet of the demo patient: the built-in new diet (seven days) filled by
// the generator from the open bank of `vm` with a fixed seed, for 1800 to
// 2200 kcal with the usual shares of the macronutrients.
void fillDemoDiet(TVM_Q11& vm);

struct SeedResult
{
    bool bankCreated = false;
    bool patientCreated = false;
};
// Writes further demo patients through the root's facade (data-folder files
// through `files`); the demo patient's card may be among them. `alongside`
// is to run inside each patient's transaction with its id: it writes the
// demo diet with the demo patient.
using PatientSeeder = std::function<void(RecordFacade& facade, DataFolderFilesHook& files,
                                         const std::function<void(const QString& id)>& alongside)>;

// The practice of the demo root, written into the program's settings file
// `iniFile` (its centre and practitioner, and the address lines of the
// diet report's cover and of the patient report's cover and header), so that
// the demo's reports and e-mails read like a practice's. A key the file holds
// already is kept. A new installation has none of these and keeps the
// program's own defaults.
void writePracticeDetails(const QString& iniFile);

// Seeds a demo root once: "Bancos/Estandar2022.VM11B" when it is missing, the
// patients of `pacientes`, and the demo patient with its saved diet when the
// data file lacked the patient. `carpetaBanco` holds the rows file.
SeedResult seedDemoRoot(const QString& raiz, const QString& carpetaBanco, const PatientSeeder& pacientes = {});

} // namespace DemoData
