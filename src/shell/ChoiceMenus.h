#pragma once
// The rules behind the main window's shared choice menus, kept apart from the
// widgets: the food-bank choosers with their per-run cache of fitness flags,
// the picture menu of an image setting, the template menu's proposals and
// confirmations, the CSV export's names and file, the closed-diet stamp on
// the patient's diet record, and the scrambler of stored web passwords.

#include "core/DateTimeTypes.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RecordFacade;

// ---- Food banks ----

// The banks named "base80" to "base83" (any letter case) are internal and
// never offered.
bool IsHiddenBank(const QString& name);
// The bank names of a data-folder listing ("name.VM11B|..."): ".VM11B"
// removed without regard to case, hidden banks and names that are not plain
// file names left out, in listing order.
QStringList BankNamesFromListing(const QString& listing);
// A bank named by a path or a file name: the name without folder and extension.
QString BankNameOf(const QString& pathOrName);

// `CacheBancosFitness`: one entry per bank already examined, kept for the run.
class BankFitnessCache
{
public:
    std::optional<bool> flag(const QString& name) const;
    void set(const QString& name, bool fitness);
    // The name=value list ("name=True" / "name=False"), one line each.
    QString text() const;

private:
    QMap<QString, bool> m_flags; // keyed by the upper-cased name
    QStringList m_order;
    QMap<QString, QString> m_names;
};

// The bank menu of `MenuSelectBDA`: the names listed and their enable flags
// ("1" or "0", empty when no bank is excluded).
struct BankMenu
{
    QStringList names;
    QStringList enables;
};
// `probe` opens a bank by name and tells whether it is a fitness bank; it
// gives nothing when the bank cannot be opened (the bank is then left out
// and not cached). Banks already in the cache are not probed again.
BankMenu MenuSelectBDAItems(const QStringList& bankNames, BankFitnessCache& cache,
                            const std::function<std::optional<bool>(const QString& name)>& probe,
                            bool includeNoFitness, bool includeFitness, const QString& excluded);

// `SeleccionaUnBDA` without a control: the items of the choice dialog, each
// the bank's name, "=<< " and the explanation.
QString BankChoiceButtons(const QStringList& bankNames, const QString& explanation);
// The bank file a chosen item names (cut at its first "="): dataRoot +
// "Bancos/" + name + ".VM11B"; empty for no choice or a name that would leave
// the bank folder.
QString BankFileOfChoice(const QString& dataRoot, const QString& chosenItem);

// ---- The picture menu of an image setting ----

// Items and enables of `MenuSelectImagenFile`: "Seleccionar desde fichero..."
// always; "Ver actual...", "Ver en carpeta..." and "Quitar actual" only for a
// file that exists and is not empty. `tra` translates each caption.
struct ImageMenu
{
    QString items;
    QString enables;
};
ImageMenu ImageMenuItems(bool fileUsable, const std::function<QString(const QString&)>& tra);
enum class ImageMenuAction { None, Select, View, ShowInFolder, Remove };
ImageMenuAction ImageMenuChoice(int chosen);

// ---- Templates ----

enum class tMenuPlantilla { mmAbrir, mmGuardar, mmEliminar };

// The folder (with its trailing separator) and the extension (with its dot)
// of a filter such as "C:/x/Plantillas/*.QBF".
QString TemplateFolder(const QString& sFiltro);
QString TemplateExtension(const QString& sFiltro);

// What `MenuPlantilla` asks of the user and of the data folder.
struct TemplateMenuCalls
{
    // The names (with extension) of the non-empty files matching the filter.
    std::function<QStringList(const QString& sFiltro)> listFiles;
    // Shows the items ("|"-joined); the 1-based item chosen, 0 for none.
    std::function<int(const QStringList& items)> choose;
    // Asks for a name, proposing one (selected); nothing on Cancel.
    std::function<std::optional<QString>(const QString& caption, const QString& label, const QString& proposal)> askName;
    // A non-empty file exists at the path (in the data folder).
    std::function<bool(const QString& path)> fileExists;
    // The choice dialog; 1-based answer, 0 cancelled.
    std::function<int(const QString& title, const QString& text, const QString& buttons)> confirm;
    // Translation of a fixed text, and of a numbered message with its default.
    std::function<QString(const QString&)> tra;
    std::function<QString(int, const QString&)> str;
};
// `MenuPlantilla`: the full path of the chosen or new file, or empty text. It
// only chooses and confirms; the caller opens, writes or deletes the file.
QString MenuPlantillaFlow(const QString& sTipoPlantilla, const QString& sFiltro, tMenuPlantilla Modo,
                          const TemplateMenuCalls& calls);
// The first free "Plantilla (n)" of the folder with the extension, without
// folder and extension.
QString ProposedTemplateName(const QString& folder, const QString& extension);

// ---- CSV export ----

// One CSV row: each cell quoted as RFC 4180 asks (see CsvCell), joined by ",".
QString CsvRow(const QStringList& cells);
// The proposed file: the folder of the last CSV file written (the data root
// when none) + the file name of fn without folder and extension + ".CSV".
QString ProposedCsvFile(const QString& lastCsvFile, const QString& dataRoot, const QString& fn);
// Writes the content as ANSI (Windows-1252) text, whole or not at all; raises AppError.
void WriteCsvFile(const QString& path, const QString& content);

// ---- The closed-diet stamp ----

// `MarcarDietaActualComoCerradaTRV` for a diet file with a closing date: the
// patient id is the file name's part before its first "_"; the first record of
// that patient in the patient-record block that names the file gets
// `FechaDeCierre` = now when it has none (0 or absent). True when a record was
// stamped now; an existing stamp is never moved.
bool MarcarDietaCerrada(RecordFacade& facade, const QString& dietFilePath, TDateTime dietClosingDate, TDateTime now);

// ---- Stored web passwords ----

// `EncriptaLocal_ProcedenteDe_SDS_dat`: the link-text scrambler (false
// scrambles, true unscrambles).
QString EncriptaLocal_ProcedenteDe_SDS_dat(const QString& Texto, bool Desencripta);
