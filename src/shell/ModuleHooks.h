#pragma once
// What the shell's record-store facade uses of modules built on top of it
// (the patient list, the patient file page and its charts, the cloud-status
// cycle and the data-folder file operations). Each is a small interface that
// the later module registers with the shell at start-up; until one is
// registered, the feature that needs it does nothing.

#include "core/DateTimeTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// The patient list frame's dataset over the search table `Pacientes`
// (`TFramePacientes.AbsPacNA`). The facade closes it after every write or
// deletion of a patient so that the list is read again when next shown.
class PatientListHook
{
public:
    virtual ~PatientListHook() = default;
    virtual bool isDatasetOpen() const = 0;
    virtual void closeDataset() = 0;
};

// What the shell asks of the patient file page (`TChdScroll`) and its
// evolution chart when a patient is loaded or closed.
struct PatientPageShow
{
    QString patientId;
    TDateTime selectedDay = 0;   // `FechaRegistroSel`: end of the newest record's day
    bool restricted = false;     // privilege "S": no evolution, history or report button
    QString chartStyleName;      // evolution chart style and its content
    QString chartStyleContent;
};

class PatientFilePageHook
{
public:
    virtual ~PatientFilePageHook() = default;
    // Hides the panel that tells of changes made on another computer.
    virtual void hideChangesPanel() = 0;
    // Shows that panel (`PnlCambiosEnRegistro`) with the caption given.
    virtual void showChangesPanel(const QString& caption) { (void)caption; }
    // Closes the page's own data table after a patient is loaded or closed.
    virtual void closeDataTable() = 0;
    // Shows the page, rebuilds it from `Registros` from the top and draws the
    // evolution chart of the patient.
    virtual void showPatient(const PatientPageShow& request) = 0;
    // Brings the page as it stands in front of the other module windows.
    virtual void bringToFront() {}
    // Scrolls the page to the section under the title image named (opening
    // it when collapsed); nothing for a section the page does not show.
    virtual void showSection(const QString& title) { (void)title; }
    // Runs the action of one of the page's painted buttons as its click
    // does (the Add menu's "+" buttons); false when the page has no such button.
    // The menus and dialogs of the action open beside `anchor` (the Add
    // menu's entry that was chosen); without one, beside the page's button.
    virtual bool pressButton(const QString& name, QWidget* anchor = nullptr)
    {
        (void)name, (void)anchor;
        return false;
    }
    // Lays the page out again with every element repainted, after records
    // of the patient or shared catalogues were changed elsewhere.
    virtual void relayout() {}
};

class QWidget;
// The saved styles of the evolution chart (`TDlgPersonalizarGraficos`).
class ChartStylesHook
{
public:
    virtual ~ChartStylesHook() = default;
    virtual QStringList styleNames() const = 0;
    virtual QString styleContent(const QString& name) const = 0;
    // Shows the customiser beside the anchor, modally; false when it
    // cannot be shown here.
    virtual bool customise(QWidget* anchor) { (void)anchor; return false; }
};

// The cloud-status cycle (`TimerNubeRT`): after every write the facade asks
// it to run a pass shortly (100 ms) when the cloud button is visible and
// the timer is running.
class CloudStatusHook
{
public:
    virtual ~CloudStatusHook() = default;
    virtual void rearmAfterWrite() = 0;
};

// The data-folder file operations (`Remote_HacerDir`, `Remote_FileExists`,
// `Remote_DeleteFile`, `Remote_GetFileAge`, `Remote_CargaFichero`,
// `Remote_GrabaFicheroBytes`). A path that does not begin with the program
// folder is taken relative to it.
class DataFolderFilesHook
{
public:
    virtual ~DataFolderFilesHook() = default;
    // The names (without folder) of the ordinary files matching the mask,
    // each followed by "|"; files of 0 bytes left out when asked.
    virtual QString hacerDir(const QString& pathMask, bool excluir0Bytes) = 0;
    virtual bool fileExists(const QString& path, bool excluir0Bytes) = 0;
    // Deletes the file; true whether or not it existed.
    virtual bool deleteFile(const QString& path) = 0;
    // The file's last-write date as a local date-time serial; 0 when missing.
    virtual TDateTime fileDate(const QString& path) = 0;
    // The file's bytes; false when it does not exist or cannot be read.
    virtual bool cargaFicheroBytes(const QString& path, QByteArray& bytes) = 0;
    // Writes the file whole, creating its folder; raises AppError on failure.
    virtual void grabaFicheroBytes(const QString& path, const QByteArray& bytes) = 0;
};

// The registered implementations; null until their module registers them.
// The shell owns one set and the modules fill it at start-up.
// The panels of the patient file page whose toggles the menu bar shows.
class FilePagePanelsHook
{
public:
    virtual ~FilePagePanelsHook() = default;
    // The file page is the active module window.
    virtual bool isActive() const = 0;
    virtual bool evolutionPanelVisible() const = 0; // `PnlEvolutivo`
    virtual bool mapPanelVisible() const = 0;       // `PnlScroll`
    virtual bool historyPanelVisible() const = 0;   // `PnlHistorico`
    // The menu bar's view toggles: each shows or hides its panel and lays
    // the page out again.
    virtual void toggleEvolutionPanel() {}
    virtual void toggleMapPanel() {}
    virtual void toggleHistoryPanel() {}
    // A key the main window received while the page is in front: the page's
    // keyboard acts on it unless the focus is inside the page (the page then
    // saw the key itself). Whether the key was consumed.
    virtual bool keyDown(int key, Qt::KeyboardModifiers modifiers, const QWidget* focus)
    {
        (void)key, (void)modifiers, (void)focus;
        return false;
    }
};

class ClientRedrawLock;

// The list of measurements taken at home: whether some wait to be reviewed
// (the utilities button then shows its alert mark).
class HomeMeasurementsHook
{
public:
    virtual ~HomeMeasurementsHook() = default;
    virtual bool hasPending() = 0;
    // The count is taken again at the next hasPending (after a manual
    // synchronisation and when the list closes).
    virtual void reset() {}
    // The list window next to the anchor, modally; the redraw lock is held
    // while it loads a patient. False when there is no window.
    virtual bool openList(QWidget* anchor, ClientRedrawLock* redrawLock)
    {
        (void)anchor;
        (void)redrawLock;
        return false;
    }
};

class ChatHook;
class SyncDialogHook;

// The windows the settings dialog opens through its `AbrirVentana` seam (the
// SMTP option menu and server test, the backup window) and the closing
// reminder of the backup. The shell's widget library registers them.
class TDlgConfigurar;
class SettingsWindowsHook
{
public:
    virtual ~SettingsWindowsHook() = default;
    // Called by each settings dialog when it is built: wires its seam.
    virtual void attachSettingsDialog(TDlgConfigurar& dialog) = 0;
    // `SugiereBackUpTRV`: offers the backup by the reminder's rules; the main
    // window calls it while it closes (closing true).
    virtual void sugiereBackUp(bool closing) = 0;
};

class CloudSyncService;
class QWidget;

// The agenda window (`TDlgAgendaAbs`), opened by the menu bar's Agenda
// button beside the button; until the practice module registers it the
// button says that the agenda is not available.
class AgendaHook
{
public:
    virtual ~AgendaHook() = default;
    virtual void open(QWidget* anchor) = 0;
};

// The appointment editor as the patient file's appointment list uses it: a
// new appointment (empty id) or an existing one for the patient, saved with
// its extra dates; true when the user saved. The practice module registers it.
class AppointmentEditorHook
{
public:
    virtual ~AppointmentEditorHook() = default;
    virtual bool edit(QWidget* anchor, qint64 patientId, const QString& citaId) = 0;
};

// The record editor (`TDlgEditComun`) as the Add menu uses it, and what the
// menu needs to know of the loaded patient. The patient-records module
// registers it; until then the Add menu's record items say that the editor
// is not available.
struct NewRecordRequest
{
    QString kind;               // the record kind, e.g. "Control de Peso"
    bool company = false;       // `ElProximoSeráEmpresa`
    bool tanitaManual = false;  // body composition typed by hand
    int left = 0, top = 0;      // the editor's top-left corner on the screen
    // The menu entry that asked for the record: a choice the editor asks
    // before it shows (the analyser model) opens beside it.
    QWidget* entry = nullptr;
};
class RecordEditorHook
{
public:
    virtual ~RecordEditorHook() = default;
    // Opens a new record in the editor, modally; the editor's result (1 OK,
    // 2 cancel, 0 when no section of the editor serves the kind).
    virtual int newRecord(const NewRecordRequest& request) = 0;
    // The patient's record says it is a company (`EsEmpresa`).
    virtual bool isCompany(const QString& patientId) = 0;
    // Whole years from the patient's birth date to today; -1 when unknown.
    virtual int ageYears(const QString& patientId) = 0;
    // Opens, modally, the section of the patient's own lists and pages
    // (surveys, diet conditions, attachments, cash entries, appointments)
    // for the patient; the editor's result, 0 when no section serves it.
    virtual int openPatientSection(const QString& kind, qint64 patientId)
    {
        (void)kind;
        (void)patientId;
        return 0;
    }
};

// The login window. True when a user logged in and the session is filled;
// false when the user was refused (the program then ends). A blocked user or
// one outside the period of use raises.
class LoginHook
{
public:
    virtual ~LoginHook() = default;
    virtual bool login() = 0;
    // For an unattended start (the options "--login-user" and
    // "--password-stdin"): the next login uses these instead of asking, with
    // the same checks; on a data root without users they name its first
    // administrator.
    virtual void useCredentials(const QString& user, const QString& password) = 0;
};

// A modal picker of one text among many, with a filter box (the food-bank
// module's finder). The 0-based position chosen, -1 for none.
class ListPickerHook
{
public:
    virtual ~ListPickerHook() = default;
    virtual int pick(const QString& title, const QStringList& items) = 0;
};

// The food-bank editor (`TDlgPersonalizarABS`), one window for the run, shown
// modally on a request; what it did is read afterwards. The food-bank module
// registers it; until then the commands that open it say it is not available.
struct BankEditorRequest
{
    QString bank;                       // bank file name (or path) to open; empty keeps the bank loaded
    bool onlyWhenNoBankLoaded = false;  // open `bank` only when the editor has none loaded yet
    int recipeId = 0;                   // recipe to show first
    int groupId = 0;                    // group to show first; 20000000 the supplements view
};
struct BankEditorResult
{
    bool bankSaved = false;             // the bank file was written
    int duplicatedRecipeId = 0;         // the recipe last duplicated in the editor, 0 none
};
class BankEditorHook
{
public:
    virtual ~BankEditorHook() = default;
    virtual BankEditorResult open(const BankEditorRequest& request) = 0;
};

// The food-drug interaction bank's maintenance window ("Banco de
// Interacciones..."); the food-bank module registers it.
class InteractionBankHook
{
public:
    virtual ~InteractionBankHook() = default;
    virtual void open() = 0;
};

// The data exchange windows: the export of patient records and of a
// window's list, and the purge of old data. The exchange module registers
// them; until then the buttons that open them say they are not available.
class QTableView;
class ExchangeHook
{
public:
    virtual ~ExchangeHook() = default;
    // The export of patient records, placed beside the anchor.
    virtual void openExport(QWidget* anchor) = 0;
    // The export of the rows a window's grid shows, in its order and with
    // its filter, placed beside the grid.
    virtual void exportGrid(QTableView* grid) = 0;
    // The purge of old records, placed beside the anchor.
    virtual void openPurge(QWidget* anchor) = 0;
};

// The practice module's list windows that the Utilidades menu opens (the
// contact list and the cash book); until the module registers them the
// menu items say that they are not available.
class PracticeListsHook
{
public:
    virtual ~PracticeListsHook() = default;
    virtual void openContacts(QWidget* anchor) = 0;
    virtual void openCashBook(QWidget* anchor) = 0;
};

// The practice statistics window that the Utilidades menu opens; with
// `clinical` (Shift held) the clinical statistics window. Until the module
// registers it the menu item says that it is not available.
class StatisticsHook
{
public:
    virtual ~StatisticsHook() = default;
    virtual void openStatistics(QWidget* anchor, bool clinical) = 0;
};

// The cash-entry editor, for the cash panel of the patient's records: a new
// entry (the user chooses receipt or invoice) or an existing one, stored
// through the facade on OK. True when an entry was stored.
class CashEntryEditorHook
{
public:
    virtual ~CashEntryEditorHook() = default;
    virtual bool addEntry(const QString& patientId, QWidget* anchor) = 0;
    virtual bool editEntry(const QString& entryId, QWidget* anchor) = 0;
};

// The photo library (`TFrmCorvista`) in patient-photo mode, modal over the
// anchor's window; created on first use and kept.
class PhotoLibraryHook
{
public:
    virtual ~PhotoLibraryHook() = default;
    virtual void openPhotoLibrary(QWidget* anchor) = 0;
};

// The patient reports, for the menu bar's "Informes" button and F4: the saved
// report styles (the current one marked with ">> "), one printed to the
// full-screen preview, the customiser dialog beside the button, and the last
// report printed again (false when there is none).
class PatientReportsHook
{
public:
    virtual ~PatientReportsHook() = default;
    virtual QStringList savedReports() = 0;
    virtual void printSaved(const QString& name) = 0;
    virtual void customise(QWidget* anchor) = 0;
    virtual bool printLast() = 0;
};

class DietWindowHook;
class ImportSuggestionHook;
class PatientListFrame;
class StartupModuleHook;
class ReportPreviewHook;
class LegacyImportHook;
struct PatientPageState;

struct ModuleHooks
{
    PatientListHook* patientList = nullptr;
    PatientFilePageHook* filePage = nullptr;
    ChartStylesHook* chartStyles = nullptr;
    CloudStatusHook* cloudStatus = nullptr;
    // The synchronisation workers the cloud-status cycle drives.
    CloudSyncService* cloudSync = nullptr;
    DataFolderFilesHook* dataFolderFiles = nullptr;
    DietWindowHook* dietWindow = nullptr;
    FilePagePanelsHook* filePagePanels = nullptr;
    HomeMeasurementsHook* homeMeasurements = nullptr;
    SettingsWindowsHook* settingsWindows = nullptr;
    // The patient list frame shown in the main window's patient bar.
    PatientListFrame* patientListFrame = nullptr;
    // What the start-up creates or asks of later modules (shell/StartupModules.h).
    StartupModuleHook* recordEditor = nullptr;     // `TDlgEditComun`
    StartupModuleHook* bodyComposition = nullptr;  // `TBio`
    StartupModuleHook* filePageWindow = nullptr;   // `TChdScroll`
    ImportSuggestionHook* importData = nullptr;    // `TDlgImportar`
    LoginHook* login = nullptr;
    ChatHook* chat = nullptr;
    SyncDialogHook* syncDialog = nullptr;
    AgendaHook* agenda = nullptr;
    AppointmentEditorHook* appointmentEditor = nullptr;
    ExchangeHook* exchange = nullptr;
    // Opens the record editor on a new record of a kind (the Add menu).
    RecordEditorHook* recordEditorWindow = nullptr;
    // The finder that picks one text of a long list ("Ver más...").
    ListPickerHook* listPicker = nullptr;
    // The food-bank editor.
    BankEditorHook* bankEditor = nullptr;
    InteractionBankHook* interactionBank = nullptr;
    // The file page's current patient state (`PatientPageState.h`).
    PatientPageState* patientState = nullptr;
    PracticeListsHook* practiceLists = nullptr;
    StatisticsHook* statistics = nullptr;
    CashEntryEditorHook* cashEntryEditor = nullptr;
    // The program's report preview for modules below the reports.
    ReportPreviewHook* reportPreview = nullptr;
    // The imports from the older generations (LegacyImportHook below).
    LegacyImportHook* legacyImport = nullptr;
    // The photo library of the Utilidades menu.
    PhotoLibraryHook* photoLibrary = nullptr;
    PatientReportsHook* patientReports = nullptr;
};

// Shows a one-page picture report (a chart, an image) in the program's
// report preview, from which the user prints or saves a PDF; the practice
// windows register it.
class ReportPreviewHook
{
public:
    virtual ~ReportPreviewHook() = default;
    virtual void showPicture(QWidget* parent, const QImage& picture, const QString& title) = 0;
};

// The imports from the older generations that the settings dialog's
// "Programa" page opens, placed beside the anchor.
class LegacyImportHook
{
public:
    virtual ~LegacyImportHook() = default;
    // The import of a version-7.1 or 8.0 data file.
    virtual void openImportFrom71(QWidget* anchor) = 0;
    // The import from other body-composition programs (`ImportarDeOtros`);
    // false when it is not there.
    virtual bool importFromOthers(QWidget* /*anchor*/) { return false; }
};
