#pragma once
// What the windows of later modules (the food bank's recipe finder and group
// picker, the diet report dialog) use of one diet window (`TFrmMainABS`):
// its diet module, document, caches and settings, the grid's active cell,
// and the guard and undo step that every change of the diet runs. They build
// on this interface, never on the window's class, so the window can change
// without rebuilding them. The window implements it.

#include <QPointer>
#include <QWidget>

#include <functional>

class DietCaches;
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
