#pragma once
// The decisions of the main window's menu bar, kept apart from the widgets:
// how a press of a menu-bar button starts, the save-before-leaving outcome,
// which items of the diet, utilities and Add menus are offered and enabled,
// the numbering of a patient's new diet file and the lists of diets that the
// diet window can open.

#include "shell/AccessRights.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class MenuButton
{
    Pacientes,
    Anadir,
    Agenda,
    Informes,
    Velmora,
    Utilidades,
    Soporte,
};

// What a press of a menu-bar button finds.
struct MenuPressState
{
    MenuButton button = MenuButton::Pacientes;
    int tag = 0;                              // -1 disabled
    // The menu is still open (one that stays open for its sub-menus), or
    // this press is the one that closed it.
    bool pressClosedMenu = false;
    bool menuOpenedBySameButton = false;      // LastButtonClickInParentMenu
    bool patientBarVisible = false;
};

enum class MenuPressStart
{
    Ignore,    // disabled button: nothing happens
    CloseMenu, // second click on the button that opened the menu: hide it only
    Proceed,
};

struct MenuPressPlan
{
    MenuPressStart start = MenuPressStart::Ignore;
    bool hidePatientBar = false;  // every button but Pacientes
    bool askSaveDiet = false;     // the save-before-leaving question runs
    bool closeDietWindow = false; // ... and closes the diet window after it
};

MenuPressPlan PlanMenuPress(const MenuPressState& state);

// The save-before-leaving question (`GuardarDietaActualTRV_SeCancela`).
// `ask` shows the question and returns 1 "Guardar", 2 "No guardar", 0 or
// anything else for "Cancelar"; `saveAndStillModified` runs the save and
// says whether the diet still has unsaved changes afterwards.
struct SaveBeforeLeavingOutcome
{
    bool cancelled = false;
    bool closeDietWindow = false;
};
SaveBeforeLeavingOutcome GuardarDietaActualOutcome(bool dietWindowActive, bool dietModified, bool cerrarVentanaDieta,
                                                   const std::function<int()>& ask,
                                                   const std::function<bool()>& saveAndStillModified);

// Items of the diet-module menu and its sub-menus, as "|"-lists.
struct MenuLists
{
    QString items;
    QString icons;
    QString enables;
};
MenuLists VelmoraMenu(bool privilegeP, bool privilegeA);
// The same menu over the user's privileges: "Crear Dieta..." and "Buscar
// Dieta..." need the right to diets, the bank items the right to edit banks.
MenuLists VelmoraMenu(const PrivilegeTest& hasPrivilege);
// Its hints: each item greyed for the user's rights says why.
QString VelmoraHints(const PrivilegeTest& hasPrivilege);
// The "Informes" menu: the saved reports (the current one marked ">> "), a
// separator and "Personalizar Informes...", all enabled.
MenuLists InformesMenu(const QStringList& savedReports);
MenuLists CrearDietaMenu(bool patientLoaded);
MenuLists BuscarDietaMenu(bool patientLoaded, bool folderHasFiles);

// The utilities menu.
struct UtilidadesContext
{
    PrivilegeTest hasPrivilege;
    int consultingRoom = 0;
    bool serverCopy = false; // works through a server copy on the practice's network
    bool syncEnabled = false;
    // What the synchronisation lacks while it is off (its item's hint).
    QString syncMissing;
    int languages = 1;
};
// The utilities menu's hover hints ("|"-separated in the order of its
// items): the synchronisation item, while off, says what it lacks, and each
// item greyed for the user's rights says which privilege it needs.
QString UtilidadesHints(const UtilidadesContext& c);
enum class UtilidadesItem
{
    Configurar = 1,
    Contactos,
    Caja,
    ActividadUsuarios,
    Estadisticas,
    Corvista,
    Actualizaciones,
    Sincronizar,
    Ferlune,
    Idioma,
};
MenuLists UtilidadesMenu(const UtilidadesContext& context);
// The action a utilities item is guarded by; none for "Configurar",
// "Sincronizar Datos" (its own rule) and "Idioma...".
std::optional<GuardedAction> UtilidadesItemAction(UtilidadesItem item);
// The language sub-menu: the dictionaries without their extension, the one in use disabled.
MenuLists IdiomaMenu(const QStringList& dictionaryFiles, const QString& current);

// The support menu's items (captions, icons, shortcut marks).
struct SupportItem
{
    QString text;
    QString icon;
    QString mark;
};
// The first item's text is "Llame al teléfono" (to translate), then a blank
// and the number are put after it.
QList<SupportItem> SoporteMenu();
// The support chat's opening text: "(Ref:" + customer + "/" + practice
// number + ") Mi consulta es... " and a line break.
QString SupportChatText(const QString& cliente, const QString& numero);
// The three hidden lines of a support e-mail.
QString SupportEmailHiddenText(const QString& cliente, const QString& version);


// One entry of the Add menu.
struct AddMenuItem
{
    int id = 0; // 0 for a separator
    QString caption;
    QString icon;
    bool enabled = true;
    QString recordKind; // the record editor's kind; empty for 41 and 51-53
    // Greyed for the user's rights: why (the hint of the entry).
    QString refusal = {};
};
struct AddMenuContext
{
    bool patientLoaded = false;
    bool isCompany = false;
    int age = -1;              // whole years from the birth date to today; -1 unknown
    // The user's privileges: an entry whose action they refuse is greyed
    // and says why.
    PrivilegeTest hasPrivilege;
};
QList<AddMenuItem> AddMenuItems(const AddMenuContext& context);
// The action an Add-menu item is guarded by; none for a new patient or company,
// an appointment and an attached file.
std::optional<GuardedAction> AddMenuItemAction(int itemId);
// The title image of the file page's section that shows a record added from
// the Add menu's item (`ShowTitle`); empty for items without one.
QString AddMenuSectionTitle(int itemId);

// Diet files.
// "Datos\" + id + "_" + dietWord + " " + n + ".VM11D" with the first n from 1
// for which `exists` is false.
QString FirstFreeDietName(const QString& patientId, const QString& dietWord,
                          const std::function<bool(const QString&)>& exists);
// The earlier diets of a patient among its attached file names (newest
// first): the ".VM11D" ones.
QStringList EarlierDiets(const QStringList& attachedFiles);
// The choices offered before creating a diet: "new" only with no earlier
// diet; "copy last" with one; "choose" too with two or more.
int DietCreationChoiceCount(int earlierDiets);
// The caption of a diet in the "choose" list: the name after its first "_"
// without its extension.
QString DietCaption(const QString& fileName);
// The diets of a patient that the diet window opens, in the list's order:
// ".VM11D" and ".VM8D" (an older ".VMD" is not offered: it does not open).
QStringList PatientDietFiles(const QStringList& attachedFiles);
// The folder diets: the non-empty ".VM11D" names then the ".VM8D" names,
// extensions removed, each name once.
QStringList FolderDietNames(const QStringList& vm11dFiles, const QStringList& vm8dFiles);
// The file a folder diet name opens: ".VM11D" when that file is usable, else
// ".VM8D"; empty when neither is.
QString FolderDietFile(const QString& name, const std::function<bool(const QString&)>& usable);

class DataFolderFilesHook;
// Copies a diet in the data folder. A source that cannot be read (missing,
// unreadable or empty) is refused: nothing is written and false comes back.
bool CopyDietFile(DataFolderFilesHook& files, const QString& source, const QString& target);

// The window caption (`GeneraCaption`).
struct CaptionParts
{
    QString version;           // "a.b.c.d"
    bool sessionExists = false;
    QString serverCopyHost;    // the server copy's host while connected to it; empty otherwise
    QString usuarioWord;       // Tra("Usuario"); empty without a dictionary
    QString userName;
    int consultingRoom = 0;
    QString roomName;
    bool showPath = false;     // the option "ShowPath"
    QString programFolder;
};
QString MainWindowCaption(const CaptionParts& parts);

// The hint of an option button (`GenBtnMenu`): Prefijo + ": " (when
// Prefijo is not empty) + the field `choice` (0-based) of the "|"-list.
QString GenBtnMenuHint(const QString& lista, int choice, const QString& prefijo);

// The developer's post-start list: the commands whose name starts the text
// chosen (ignoring case), in the order they run.
QStringList PostStartCommands(const QString& chosen);

// One test cash entry (record text) for a patient drawn from the list:
// a concept with eight random letters, an amount below 100 in whole cents
// paid whole or, one time in five, 50 to 100 per cent of it, dated between
// one and a thousand and one days before `now`.
class RandomSource;
QString TestCashEntry(const QStringList& patientIds, double now, RandomSource& random);

// One CSV cell: RFC 4180 quoting, and a quote mark before a text that a
// spreadsheet would run as a formula ("=", "+", "-", "@").
QString CsvCell(const QString& value);
