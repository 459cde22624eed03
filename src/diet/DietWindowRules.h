#pragma once
// Rules of the diet window that need no window: the closed and read-only
// guard, the bank menu, the caption, the toolbar's enabling, the layout kept
// in the INI file and the scroll steps that bring a cell into view.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace ini {
class IniFile;
}

namespace DietWindow {

using TraFn = std::function<QString(const QString&)>;

// ---- Closed and read-only guard (`ModoReadOnly_Verifica`)

struct GuardInput
{
    TDateTime FechaDeCierre = 0;
    bool ModoReadOnly = false;
    QString dietBankFile;        // `Dieta.DataBank.Fichero`
    std::int32_t dietBankAge = 0; // `Dieta.DataBank.FileAge`
    QString BancoActual;         // path of the bank the diet's bank should be
    std::int32_t bancoActualAge = -1; // its file age now, -1 when missing
};

enum class GuardStep {
    Proceed,          // editing may go on as it is
    Closed,           // closed diet: message, then silent abort
    Reconnect,        // same bank, same age: connect it and leave read-only, no question
    Ask,              // the question 221/222/223; the first answer reconnects
    BankMissing,      // read-only and the bank file is gone: message, stay read-only, abort
};
GuardStep ModoReadOnly_Verifica(const GuardInput& in);
// After the question: the first choice reconnects, anything else aborts.
inline bool GuardAnswerReconnects(int choice) { return choice == 1; }

// "Esta dieta se cerró el día <date> a las <time> y no puede ser modificada."
QString ClosedDietMessage(TDateTime FechaDeCierre, const TraFn& tra = {});

// ---- Bank menu (`BtnVrBancoClick`)

enum class BankMenuAction { None, ChooseBank, EditBank, LoadType, SaveType, DeleteType };
struct BankMenuItem
{
    QString text;     // "-" for a separator
    QString icon;
    bool enabled = true;
    BankMenuAction action = BankMenuAction::None;
};
struct BankMenuState
{
    bool closed = false;           // the diet has a close date
    bool privileged = false;       // privilege "A" or "P"
    bool EsPlantilla = false;
    bool EsBancoFitness = false;
    bool ModoNefroEdit = false;
};
std::vector<BankMenuItem> BankMenu(const BankMenuState& s);

// The banks offered by "Elegir BDA...": the bank files' names without
// extension, in name order, leaving out "base80" to "base83"; the connected
// bank is listed disabled.
struct BankChoice
{
    QString name;
    bool enabled = true;
};
std::vector<BankChoice> BankChoices(const QStringList& files, const QString& connectedPath);

// ---- Caption (`ActualizaCaption`)

struct CaptionInput
{
    bool mdiChild = true;
    QString programVersion;       // "a.b.c.d": the fourth field is shown
    bool moduleExists = true;
    QString FullFilePath;
    QString BancoActual;
    bool ModoReadOnly = false;
    TDateTime FechaDeCierre = 0;
    bool debugOption = false;
    bool ModoNefroEdit = false;
};
QString Caption(const CaptionInput& in, const TraFn& tra = {});

// ---- Toolbar (`ActivarBotones`)

// `ActivaBoton`: the new tag of a painted button for the wanted state (0
// active, -1 inactive). A pressed button (positive tag) stays pressed unless
// forced up. `repaint` tells whether it must be drawn again.
struct ButtonTag
{
    int tag = 0;
    bool repaint = false;
};
ButtonTag ActivaBoton(int tag, bool active, bool ForzarRepintado, bool ForzarArriba);

// ---- Layout kept in the INI file (section "FrmMainABS" and [Last])

struct Layout
{
    bool ModoVertical = false;
    bool ContraidoComidas = false;
    bool MostrarPastelesEnDias = true;
    bool PnlAbajoVisible = true;
    int PnlAbajoHeight = 0;
    bool PnlDerechaVisible = true;
    int PnlDerechaWidth = 0;
    bool FlaPremisasTotalesVisible = true;
    bool ActBloquearCondiciones = false;
    bool ActBloquearExclusiones = false;
    int LastSize[4] = {8, 8, 8, 8};
};
inline const QString IniSection = QStringLiteral("FrmMainABS");
// Reads the layout; missing keys give the defaults and the design sizes given.
Layout ReadLayout(const ini::IniFile& ini, int designBottomHeight, int designRightWidth);
void WriteLayout(ini::IniFile& ini, const Layout& layout);

// ---- The lower panel's views (`BtnLista`)

struct LowerView
{
    QString name;
    bool available = false; // the window can show it
};
// The view to show for a saved choice (1..4; anything else means 1): the
// choice when it is available, else the first available view; 0 when none is.
int VistaInferiorMostrable(int choice, const QList<LowerView>& views);

// ---- Bringing a cell into view (`SeleccionaCelda`)

// The offset that shows the cell [first, first + size) in a view of `view`
// pixels, from the current offset (negative: content moved left/up).
int TargetOffset(int current, int first, int size, int view);
// The offsets the animation passes through: 7 half-way steps from current
// towards the target, then the target exactly; empty when nothing moves.
std::vector<double> ScrollSteps(double current, double target);

// Limits a (day, meal) pair to the grid and gives the screen cell (column,
// row) for the orientation.
struct ScreenCell
{
    int column = 0;
    int row = 0;
    int day = 0;
    int meal = 0;
};
ScreenCell CellFor(int day, int meal, int nDias, int nComidas, bool ModoVertical);

} // namespace DietWindow
