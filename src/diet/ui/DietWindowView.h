#pragma once
// What the windows of later modules (the food bank's recipe finder and group
// picker, the diet report dialog) use of one diet window (`TFrmMainABS`):
// its diet module, document, caches and settings, the grid's active cell,
// and the guard and undo step that every change of the diet runs; and the
// window's commands that their tests and the benchmarks drive. They build
// on this interface, never on the window's class, so the window can change
// without rebuilding them. The window implements it.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DietCaches;
class GeneratorRun;
class LowerPanelFrame;
class QAction;
class TDlgDieta3ABS;
class TFrameGridDietaABS;
class UndoStack;
struct DietDocument;
struct DietSettings;
class QString;
class ShellContext;
class TVM_Q11;

class DietWindowView
{
public:
    virtual ~DietWindowView() = default;

    // The window itself: the parent of the dialogs opened for it.
    virtual QWidget* widget() = 0;
    // The diet module (`VM_Q11`); null while no bank is connected.
    virtual TVM_Q11* Modulo() = 0;
    // The diet document shown (`doc`): file, patient, read-only mode.
    virtual DietDocument& Documento() = 0;
    // The caches built from the bank and the diet (`caches`); may be null.
    virtual DietCaches* Caches() = 0;
    // The settings of the page "Velmora" as last read (`settings`), and
    // their reading at the moment of use.
    virtual const DietSettings& Ajustes() const = 0;
    virtual void LeerAjustes() = 0;
    // `EsModoDeportivo`: the window edits a fitness diet.
    virtual bool ModoDeportivo() const = 0;
    // The grid's active day and meal row (model indices; -1 for none).
    virtual int DiaActivo() const = 0;
    virtual int ComidaActiva() const = 0;
    // The read-only guard (raises AbortError when the diet cannot change)
    // and one undo step named s, taken before a change.
    virtual void ModoReadOnly_Verifica() = 0;
    virtual void DownUndo(const QString& s) = 0;

    // ---- The window's commands
    // The grid frame in the centre.
    virtual TFrameGridDietaABS* Grid() const = 0;
    // The window's action of that name ("ActVerReceta"); null for none.
    virtual QAction* accion(const QString& name) const = 0;
    // The toolbar and the actions brought up to date with the diet.
    virtual void ActivarBotones(bool ForzarRepintado, bool ForzarArriba) = 0;
    // The cell (day, meal) became the selected one.
    virtual void CeldaSeleccionada(int dia, int comida) = 0;
    // Connects the bank of that file.
    virtual void CargarBancoABS(const QString& fn) = 0;
    // Recalculates the diet (Dia 0: all of it) and repaints what shows it.
    virtual void CalculaYRepinta(int Dia = 0, bool PintaFbt = true, bool PintaTotal = true, bool PintaDias = true,
                                 bool PintaFgr = true) = 0;
    // The undo steps taken, and whether there is one to undo.
    virtual const UndoStack& Deshacer() const = 0;
    virtual bool EditUndoUpdate() const = 0;
    // The diet report: the dialog (output 0) or one output at once.
    virtual void ActReportExecute(int output = 0) = 0;
    // The lower panel and its view menu (bySender: the menu; without, the
    // list shown last).
    virtual LowerPanelFrame* PanelInferior() const = 0;
    virtual void BtnListaClick(bool bySender) = 0;
    // What the window's menus ask for: the number of the entry chosen
    // (1-based), 0 for none. By default the menu dialog.
    using ElegirEnMenuFn = std::function<int(const QString& titulo, const QStringList& items, const QList<bool>& enabled)>;
    virtual void SetElegirEnMenu(ElegirEnMenuFn elegir) = 0;

    // ---- The generator
    // The run under way; null when none runs.
    virtual GeneratorRun* Ejecucion() const = 0;
    // The seed of the next run (by default the clock), and how long a run
    // may keep no change before it stops by itself.
    virtual void SetSemilla(std::function<quint64()> semilla) = 0;
    virtual void SetMsSinMejora(int ms) = 0;
    // Stops the run at once.
    virtual void PararAutomata() = 0;

    // The new-diet wizard on this window, not yet shown.
    virtual std::unique_ptr<TDlgDieta3ABS> NuevoAsistente(ShellContext* context) = 0;
};

// A diet window kept beyond the call that gave it (by a dialog kept for the
// run): null once the window is gone.
class DietWindowPtr
{
public:
    DietWindowPtr() = default;
    DietWindowPtr(DietWindowView* view) : m_view(view), m_widget(view ? view->widget() : nullptr) {}

    DietWindowView* get() const { return m_widget ? m_view : nullptr; }
    DietWindowView* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    DietWindowView* m_view = nullptr;
    QPointer<QWidget> m_widget;
};

// The diet window of the run, the one the shell's diet hook creates in the
// main window; null until it exists. The diet module fills it in.
struct DietWindowLink
{
    std::function<DietWindowView*()> current;
};

DietWindowView* CurrentDietWindow(ShellContext& context);
