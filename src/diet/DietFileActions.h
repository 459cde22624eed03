#pragma once
// What the diet window does with its diet as a file, without the window: save
// (F8), save as, diet types kept in the bank file, rename, the start date and
// the split into week files, with the patient's "Fichero" records kept through
// the record-store facade. The window asks its questions (alerts, confirmations,
// names) and then calls these.

#include "diet/DietFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RecordFacade;

namespace DietFileActions {

// The attachments' folder and the folder of diets kept without a patient.
inline const QString DataFolder = QStringLiteral("Datos");
inline const QString DietFolder = QStringLiteral("DietasCarpeta");

// The path lies in the patient attachments' folder ("Datos\" in it, letter
// case ignored, either separator).
bool isPatientAttachment(const QString& path);

// Save (F8) once the window has asked about alerts.
enum class SaveResult { Done, NeedsSaveAs };
// Without a file name, or with "Nueva.Vmd", the window must run save as.
// Any other extension than ".VM11D" raises "Error FM1156. Formato Desconocido".
// The whole diet is saved; a patient attachment gets its "Fichero" record
// (registered when there is none, stored again when there is exactly one, so
// that it counts as changed) and an activity record is written.
SaveResult saveDiet(DietDocument& doc, DietFileContext& ctx, RecordFacade* facade);

// The "Fichero" records of the current patient whose text holds the file name.
QList<qint64> fileRecordsOf(RecordFacade& facade, const QString& path);
// Registers a saved attachment with the current patient or touches its record.
void registerPatientFile(RecordFacade& facade, const QString& programFolder, const QString& path);

// Save as: the dialog's initial folder (the diet's own folder, else the last
// folder used) and the proposed name: the patient name + ".VM11D", numbered
// " 1", " 2" ... while taken; empty for a blank patient name.
QString saveAsFolder(const DietDocument& doc, const QString& programFolder, const QString& dirGuardar);
QString proposedName(const QString& carpeta, const QString& nombrePaciente);
// Saves to the chosen file; the window follows it from now on.
void saveAs(DietDocument& doc, DietFileContext& ctx, const QString& ruta);

// ---- Diet types

struct TypeEntry
{
    QString name;
    bool enabled = true;
};
// The types of the working bank in name order, the one last loaded disabled.
QList<TypeEntry> typesToChange(TVM_Q11& vm, const QString& UltimoTipoCargado);
// Loads a type; the diet counts as modified.
void changeType(DietDocument& doc, DietFileContext& ctx, const QString& nombre);
// Saves the diet as a type, or deletes a type, in the bank file itself (not
// the working copy); the working copy is opened again afterwards whatever
// happened, and `registrarParaSincro` (when given) told of the bank file.
void saveAsType(DietDocument& doc, DietFileContext& ctx, const QString& nombre,
                     const std::function<void(const QString&)>& registrarParaSincro = {});
void deleteType(DietFileContext& ctx, const QString& nombre,
                const std::function<void(const QString&)>& registrarParaSincro = {});

// ---- Rename of a diet in DietasCarpeta

enum class RenameResult { Done, BlankName, NameInUse };
// The new name is trimmed, cleaned of characters not allowed in file names and
// given the old extension; the diet is saved under it and the old file removed.
// With the record store's facade both files are registered for
// synchronisation and the old one is deleted as deletions travel (emptied to
// 0 bytes), so the other computers lose it too; a name is in use only by a
// file that is not empty.
RenameResult renameInDietFolder(DietDocument& doc, DietFileContext& ctx, const QString& nuevoNombre,
                                RecordFacade* facade = nullptr);

// ---- Rename of a patient's diet

// The patient file page's rename of an attachment record (true when renamed);
// registered by the file page, empty until it exists.
using RenameAttachmentFn = std::function<bool(qint64 idRegistro)>;
enum class AttachmentRenameResult { Done, NotAnAttachment, NoSingleRecord, Cancelled, NotAvailable };
// The diet is saved first; outside "Datos\" nothing more happens. With exactly
// one "Fichero" record of the current patient naming the file, the page
// renames the attachment and the diet follows the record's new file name.
AttachmentRenameResult renameAttachment(DietDocument& doc, DietFileContext& ctx, RecordFacade& facade,
                                   const RenameAttachmentFn& renombrar);

// ---- Start date

// The text of the date dialog: blank or "0" is no start date (0); otherwise a
// date in the short format; nullopt when it is not a valid date.
std::optional<TDateTime> readStartDate(const QString& texto);

// ---- Week files

// The week files of the diet: its path with the extension replaced by
// " - " + `semana` + " " + n + ".VM11D", one per started week.
QStringList weekFiles(const QString& FullFilePath, int days, const QString& semana);
// Saves each week to its file and registers it with the current patient
// (when given) dated on the start (or today) + 7(n - 1), then loads the diet
// again. Raises message 293 when any target exists; nothing is written then.
// A diet without a file must be saved with save as first.
SaveResult GuardarPorSemanas(DietDocument& doc, DietFileContext& ctx, RecordFacade* facade, const QString& semana,
                       const QString& mensaje293);

// ---- The diet menu

enum class DietMenuAction {
    None, Save, Rename, GuardarPorSemanas, AddDay, AddWeek, AddMeal, DeleteDay,
    DeleteWeek, DeleteMeal, MealName, MealEditor, StartDate, Exclusions, Avendra, RepeatedRecipes
};
struct DietMenuEntry
{
    QString text;   // "-" for a separator
    QString icon;
    bool enabled = true;
    DietMenuAction action = DietMenuAction::None;
};
// What the menu's enabling depends on, read when the menu opens.
struct DietMenuState
{
    bool saveEnabled = false;
    bool closed = false;
    int days = 0;
    bool patientLoaded = false;
    bool insertDay = false, addWeek = false, insertMeal = false;
    bool deleteDay = false, removeWeek = false, deleteMeal = false;
    bool activeMeal = false;
    bool markRepeated = false; // the setting that marks repeated recipes is on
};
// The entries of the diet button's menu in order, separators included (they
// count in the number of the chosen entry), each text part translated.
QList<DietMenuEntry> dietMenu(const DietMenuState& e, const std::function<QString(const QString&)>& tra);

} // namespace DietFileActions
