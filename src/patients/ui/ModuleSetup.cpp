#include "patients/ModuleSetup.h"

#include "core/ui/DialogSupport.h"
#include "patients/ui/PatientListHooks.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitChdScroll.h"
#include "patients/ui/UnitFramePacientes.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include <memory>

namespace {

TFrmMDI* mainWindow()
{
    return qobject_cast<TFrmMDI*>(DlgMainWindow());
}

// The patient file page as the shell sees it: created once in the main
// window's module area and kept for the run; it holds the current patient
// state that other windows read.
class FilePageModule : public PatientFilePageHook, public StartupModuleHook, public FilePagePanelsHook
{
public:
    explicit FilePageModule(ShellContext& context) : m_context(context) {}
    ~FilePageModule() override { delete m_window; }

    PatientPageState& state() { return m_state; }
    TChdScroll* windowIfAny() const { return m_window; }

    bool exists() const override { return m_window != nullptr; }
    void create() override
    {
        if (m_window)
            return;
        TFrmMDI* mdi = mainWindow();
        m_window = new TChdScroll(m_context, m_state, mdi ? mdi->ClientArea : nullptr);
        if (mdi && mdi->ClientArea->layout()) {
            mdi->ClientArea->layout()->addWidget(m_window);
            m_window->hide();
        }
    }

    void hideChangesPanel() override
    {
        if (m_window)
            m_window->PnlCambiosEnRegistro->hide();
    }
    void showChangesPanel(const QString& caption) override
    {
        create();
        m_window->PnlCambiosEnRegistro->setText(caption);
        m_window->PnlCambiosEnRegistro->show();
    }
    void closeDataTable() override {}

    void showPatient(const PatientPageShow& request) override
    {
        create();
        m_state.setFechaRegistroSel(request.selectedDay);
        bringToFront();
        m_window->Rellenar(false);
        m_window->RecolocaBandejas(true, true);
        if (TFrmMDI* mdi = mainWindow())
            mdi->ActualizaBotones();
    }

    void showSection(const QString& title) override
    {
        if (m_window)
            m_window->ShowTitle(title);
    }

    void bringToFront() override
    {
        create();
        // In front of the other module windows, maximised in the module area.
        if (auto* stack = qobject_cast<QStackedLayout*>(m_window->parentWidget() ? m_window->parentWidget()->layout() : nullptr))
            stack->setCurrentWidget(m_window);
        m_window->show();
        m_window->raise();
    }

    // The page is in front when no module window lies above it.
    bool isActive() const override
    {
        if (!m_window || !m_window->isVisible())
            return false;
        const QWidget* parent = m_window->parentWidget();
        if (!parent)
            return true;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(m_window) + 1; i < siblings.size(); ++i) {
            const auto* w = qobject_cast<const QWidget*>(siblings[i]);
            if (w && w->isVisible() && !qobject_cast<const QLabel*>(w))
                return false;
        }
        return true;
    }
    bool evolutionPanelVisible() const override { return m_window && m_window->PnlEvolutivo->isVisibleTo(m_window); }
    bool mapPanelVisible() const override { return m_window && m_window->PnlScroll->isVisibleTo(m_window); }
    bool historyPanelVisible() const override { return m_window && m_window->PnlHistorico->isVisibleTo(m_window); }
    // The view toggles of the menu bar.
    void toggleEvolutionPanel() override
    {
        if (m_window)
            m_window->TogglePanel(m_window->PnlEvolutivo);
    }
    void toggleMapPanel() override
    {
        if (m_window)
            m_window->TogglePanel(m_window->PnlScroll);
    }
    void toggleHistoryPanel() override
    {
        if (m_window)
            m_window->TogglePanel(m_window->PnlHistorico);
    }

private:
    ShellContext& m_context;
    PatientPageState m_state;
    QPointer<TChdScroll> m_window;
};

} // namespace

void SetupPatients(ShellContext& context)
{
    auto& frames = context.keep(std::make_unique<PatientListFrames>());
    context.moduleHooks().patientList = &frames;
    context.moduleHooks().patientListFrame = &context.keep(std::make_unique<MainPatientListFrame>(context, frames));
    // One record editor for the run: the start-up creates it, the Add menu
    // and the other windows open records in it.
    auto& editor = context.keep(std::make_unique<RecordEditorService>(context));
    context.moduleHooks().recordEditor = &editor;
    context.moduleHooks().recordEditorWindow = &editor;
    auto& page = context.keep(std::make_unique<FilePageModule>(context));
    context.moduleHooks().filePage = &page;
    context.moduleHooks().filePageWindow = &page;
    context.moduleHooks().filePagePanels = &page;
    context.moduleHooks().patientState = &page.state();
}
