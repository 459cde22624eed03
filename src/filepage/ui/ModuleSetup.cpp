/*
 * Puts the patient file page at the service of the rest of the program through a single adapter
 * object. Setup registers that object under several hook interfaces and links, so the shell, the
 * patient windows and the report windows all reach the same page. The page itself is not built at
 * setup: the calls that need it on screen create it first, while the others do nothing or return
 * an empty result as long as it is absent. The report view is the exception, as its methods expect
 * the page to exist and are reached through a check for that.
 */
#include "filepage/ModuleSetup.h"

#include "core/ui/DialogSupport.h"
#include "diet/AttachmentRenameLink.h"
#include "filepage/ui/FilePageView.h"
#include "filepage/ui/PageSheets.h"
#include "filepage/ui/UnitFrameHistorico.h"
#include "charts/ChartContext.h"
#include "charts/ui/UnitDlgGrafic.h"
#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/ui/PatientsLinks.h"
#include "shell/DietOpener.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include <memory>

namespace {

// Null when there is no main window or it is of another class, so callers test the result and the
// page can also run without it.
TFrmMDI* mainWindow()
{
    return qobject_cast<TFrmMDI*>(DlgMainWindow());
}

// The patient file page as the shell and the patient windows see it:
// created once in the main window's module area and kept for the run; it
// fills the current patient state that other windows read.
class FilePageModule : public PatientFilePageHook, public StartupModuleHook, public FilePagePanelsHook, public FilePageLink,
                       public FilePageView
{
public:
    FilePageModule(ShellContext& context, PatientPageState& state) : m_context(context), m_state(state) {}
    // If Qt has already deleted the page with its parent, the QPointer is null and the delete does
    // nothing.
    ~FilePageModule() override { delete m_window; }

    TChdScroll* windowIfAny() const { return m_window; }
    // The view methods further down use m_window without testing it, so this null is what keeps a
    // caller from using them too early.
    FilePageView* viewIfAny() { return m_window ? this : nullptr; }

    bool exists() const override { return m_window != nullptr; }
    // Can be called repeatedly: once the page exists it returns at once, which lets the other
    // methods call it without asking first.
    void create() override
    {
        if (m_window)
            return;
        TFrmMDI* mdi = mainWindow();
        // Without a main window the page has no parent and becomes a window of its own.
        m_window = new TChdScroll(m_context, m_state, mdi ? mdi->ClientArea : nullptr);
        // The diet conditions read their names from the current food bank.
        m_window->hojas().bancoActual = [this] {
            // The main window is looked up at each call rather than captured, so the function does
            // not hold a pointer to a window that may be gone.
            if (TFrmMDI* main = mainWindow())
                return main->ObtenerBancoActual_o_Preguntar();
            // Without the main window the bank is found from the data folder, with this file name
            // passed along.
            return ObtenerBancoActual_o_Preguntar(QDir(m_context.dataRoot()).absolutePath() + u'/',
                                                  QStringLiteral("Estandar2022.VM11B"), {});
        };
        if (mdi && mdi->ClientArea->layout()) {
            mdi->ClientArea->layout()->addWidget(m_window);
            // Stays hidden until bringToFront, so creating the page for another purpose does not
            // cover the current module.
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
        // Showing the panel creates the page if needed, whereas hiding it does not: an absent page
        // has nothing to hide.
        create();
        m_window->PnlCambiosEnRegistro->setText(caption);
        m_window->PnlCambiosEnRegistro->show();
    }
    void closeDataTable() override
    {
        if (m_window)
            m_window->hojas().CerrarTablaDeDatos();
    }
    void relayout() override
    {
        if (m_window)
            m_window->RecolocaBandejas(true, true);
    }

    // The order matters: the selected day is set before the page is filled, panels are hidden
    // before the trays are laid out, and the chart comes after the layout. The main window's
    // buttons are updated last, from the finished state.
    void showPatient(const PatientPageShow& request) override
    {
        create();
        m_state.setFechaRegistroSel(request.selectedDay);
        bringToFront();
        // A new patient starts without the scroll offset of the previous one.
        m_window->Rellenar(false);
        // A user kept to the agenda and the patients sees neither the
        // evolution nor the history of the patient.
        if (request.restricted)
            m_window->HidePanelsWithoutTheRight();
        m_window->RecolocaBandejas(true, true);
        m_window->showEvolutionChart(request.patientId, request.chartStyleName, request.chartStyleContent);
        if (TFrmMDI* mdi = mainWindow())
            mdi->ActualizaBotones();
    }

    // Returns whether the name was taken by the page, so the caller can try elsewhere on false.
    // Names starting with BtnMas are accepted as they come; those starting with BtnEdit need a
    // button of that name on the page.
    bool pressButton(const QString& name, QWidget* anchor) override
    {
        create();
        if (name.startsWith(QStringLiteral("BtnMas"))) {
            m_window->BtnMasClick(name, anchor);
            return true;
        }
        if (name.startsWith(QStringLiteral("BtnEdit")) && m_window->button(name)) {
            m_window->BtnEditClick(name);
            return true;
        }
        return false;
    }
    void bringToFront() override
    {
        create();
        // In front of the other module windows, maximised in the module area.
        if (auto* stack = qobject_cast<QStackedLayout*>(m_window->parentWidget() ? m_window->parentWidget()->layout() : nullptr))
            stack->setCurrentWidget(m_window);
        m_window->show();
        // Raising moves the page to the end of its parent's child list, the order that isActive
        // reads.
        m_window->raise();
    }

    // The page is in front when no module window lies above it.
    bool isActive() const override
    {
        if (!m_window || !m_window->isVisible())
            return false;
        // With no parent there are no siblings to cover the page, so being visible is enough.
        const QWidget* parent = m_window->parentWidget();
        if (!parent)
            return true;
        const QObjectList& siblings = parent->children();
        // Qt keeps later children above earlier ones, so just the siblings after the page can
        // cover it. Hidden widgets and labels do not count.
        for (qsizetype i = siblings.indexOf(m_window) + 1; i < siblings.size(); ++i) {
            const auto* w = qobject_cast<const QWidget*>(siblings[i]);
            if (w && w->isVisible() && !qobject_cast<const QLabel*>(w))
                return false;
        }
        return true;
    }
    bool keyDown(int key, Qt::KeyboardModifiers modifiers, const QWidget* focus) override
    {
        // Takes the key when the page is in front and the focus lies outside it. With the focus
        // inside, the key is left to the page's normal event delivery, which avoids handling it
        // twice.
        if (!m_window || !isActive() || (focus && (focus == m_window || m_window->isAncestorOf(focus))))
            return false;
        return m_window->FormKeyDown(key, modifiers);
    }
    // Visibility is asked relative to the page, so the answer holds while the page itself is
    // hidden behind another module.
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

    // The patient windows' link.
    void relayout(bool repaint) override
    {
        if (m_window)
            m_window->RecolocaBandejas(true, repaint);
    }
    void showSection(const QString& header) override
    {
        if (m_window)
            m_window->ShowTitle(header);
    }
    QImage paintElement(const QStringList& label, const QSize& size) override
    {
        return m_window ? m_window->GenEndDrag(label, size) : QImage();
    }
    QImage paintPlanChart(const QStringList& label, const QSize& size, const QString& plan, const QColor& colorZonas,
                          PlanChartMarks& marks) override
    {
        if (!m_window)
            return {};
        // The page fills its own marks structure; the four zones and two scales are copied into
        // the one the patient windows use. Without a page, marks is left as the caller passed it.
        ThermometerMarks kept;
        QImage image = m_window->PintaGraficoDelPlan(label, size, plan, colorZonas, kept);
        for (int i = 0; i < 4; ++i)
            marks.zona[i] = kept.Pdo_Zona[i];
        for (int i = 0; i < 2; ++i)
            marks.unidadesPorPixel[i] = kept.Pdo_UnidadesPorPixel[i];
        return image;
    }

    // The report windows' view of the page; used only while the page exists (viewIfAny).
    PageModel& page() override { return m_window->page(); }
    void render(PageElement& element, int pass) override { m_window->render(element, pass); }
    QImage RenderZoom(const QString& name, const QSize& size, int escala, const QString& graficoEnInforme) override
    {
        return m_window->RenderZoom(name, size, escala, graficoEnInforme).image;
    }
    PageSheets& hojas() override { return m_window->hojas(); }
    const std::vector<ExercisePlanRow>& exerciseRows() const override { return m_window->decisions().exerciseRows; }
    QString evolutionChartStyle() const override
    {
        // The chart frame is tested apart from the page, since its absence has to give an empty
        // style.
        return m_window->FrameGraficoEvolutivo1 ? m_window->FrameGraficoEvolutivo1->EstiloEnString : QString();
    }
    QWidget* widget() override { return m_window; }
    void Rellenar(bool MantenerOffset) override { m_window->Rellenar(MantenerOffset); }
    void RecolocaBandejas(bool MantenerPosicion, bool Repintar) override
    {
        m_window->RecolocaBandejas(MantenerPosicion, Repintar);
    }
    void SetOffset(int offset) override { m_window->SetOffset(offset); }
    QImage PintaElementoOculto(const QString& name, int width, const QString& graficoEnInforme) override
    {
        return m_window->PintaElementoOculto(name, width, graficoEnInforme);
    }
    void BtnIcoRptClick(const QString& boton) override { m_window->BtnIcoRptClick(boton); }

private:
    ShellContext& m_context;
    PatientPageState& m_state;
    // The page usually belongs to the main window's client area and can be deleted with it. The
    // QPointer then turns null, which the tests of m_window in this class rely on.
    QPointer<TChdScroll> m_window;
};

} // namespace

void SetupFilePage(ShellContext& context)
{
    ModuleHooks& hooks = context.moduleHooks();
    // The context owns the module for as long as it lives, so the raw pointers and the captured
    // references below stay valid with it. patientState is dereferenced here and must be set
    // before this function runs.
    auto& page = context.keep(std::make_unique<FilePageModule>(context, *hooks.patientState));
    hooks.filePage = &page;
    hooks.filePageWindow = &page;
    hooks.filePagePanels = &page;
    PatientsLinksOf(context).filePage = &page;
    // The report windows reach the page through its view.
    context.moduleTable<FilePageViewLink>().current = [&page] { return page.viewIfAny(); };
    // The diet window renames a patient's diet through the history panel.
    context.moduleTable<AttachmentRenameLink>().renombrar = [&page](qint64 id) {
        // The renaming runs through the history frame, so the page is created even if no patient
        // has been shown yet.
        page.create();
        TChdScroll* window = page.windowIfAny();
        return window && window->FrameHistorico1->RenombrarRegistro(id);
    };
}

FilePageView* CurrentFilePage(ShellContext& context)
{
    const FilePageViewLink& link = context.moduleTable<FilePageViewLink>();
    // Null both when the link was not filled in and when the page has not been created, so callers
    // need a single test.
    return link.current ? link.current() : nullptr;
}
