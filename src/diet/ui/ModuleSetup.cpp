/*
 * Connects the diet window to the shell: one hook object creates the window when it is first
 * needed, gives it callbacks into shell services and forwards the shell's requests to it. Requests
 * that need a window go through window(), which runs create() and so can throw AbortError. The
 * state queries, save and close test the guarded pointer instead and answer with a neutral value
 * while there is no window. SetupDiet hands the object to the context, which keeps it, and
 * publishes it in the hook and link tables.
 */
#include "diet/ModuleSetup.h"

#include "diet/UnitVelmora_Q11.h"
#include "diet/AttachmentRenameLink.h"
#include "diet/ui/UnitDlgDieta3ABS.h"
#include "diet/ui/UnitDlgDietaFitness.h"
#include "diet/ui/DietWindowView.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "shell/AccessRights.h"
#include "shell/DietOpener.h"
#include "shell/RecordFacade.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/MainWindowLookup.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPointer>
#include <QStackedLayout>

namespace {

// The shell's view of the diet window: created once, kept for the run.
class DietWindowModule : public DietWindowHook
{
public:
    explicit DietWindowModule(ShellContext& context) : m_context(context) {}
    // Qt may already have destroyed the window through its parent; the QPointer is then null and
    // the delete does nothing.
    ~DietWindowModule() override { delete m_window; }

    bool exists() const override { return m_window != nullptr; }

    // On a normal return m_window is set; a missing right or a failed start throws AbortError
    // instead.
    void create() override
    {
        // An existing window is kept, which lets window() call this before each use.
        if (m_window)
            return;
        // No way leads a user without the right to diets into the window.
        if (RefuseAction(m_context, GuardedAction::Diet))
            throw AbortError();
        TFrmMDI* mdi = FindMainWindow();
        m_window = new TFrmMainABS(&m_context, QDir(m_context.dataRoot()).absolutePath(),
                                   mdi ? mdi->ClientArea : nullptr);
        if (mdi && mdi->ClientArea->layout())
            mdi->ClientArea->layout()->addWidget(m_window);
        // The callbacks hold a QPointer because they can outlive the main window; once it is gone
        // they answer with an empty string.
        if (mdi) {
            QPointer<TFrmMDI> shell(mdi);
            m_window->seleccionaUnBDA = [shell] {
                return shell && shell->SeleccionaUnBDA ? shell->SeleccionaUnBDA() : QString();
            };
        }
        if (mdi && mdi->Choices) {
            QPointer<SharedChoiceMenus> choices = mdi->Choices;
            // The two flags passed on are opposites, so exactly one of them is true for a given
            // call.
            m_window->menuSelectBDA = [choices](bool fitness) {
                return choices ? choices->MenuSelectBDA(nullptr, !fitness, fitness, QString()) : QString();
            };
        }
        // A patient's diet is renamed with its attachment record by the file page.
        m_window->renombrarAdjunto = [this](qint64 id) {
            // Looked up at each call, so the link may be filled after this window was created;
            // while it is empty the answer is false.
            const DietFileActions::RenameAttachmentFn& renombrar = m_context.moduleTable<AttachmentRenameLink>().renombrar;
            return renombrar && renombrar(id);
        };
        m_window->editorDeBanco = [this](const BankEditorRequest& request) {
            // The hook is read when the editor is asked for, not when the window is created.
            // Without one the user gets a message and the caller an empty result.
            BankEditorHook* editor = m_context.moduleHooks().bankEditor;
            if (!editor) {
                CallMessageDlgChoice(QStringLiteral("Personalizar BDA"),
                                     m_context.dictionary().Tra(QStringLiteral("El editor de bancos de alimentos no está disponible.")),
                                     m_context.dictionary().Tra(QStringLiteral("Cerrar")), 1, true);
                return BankEditorResult{};
            }
            return editor->open(request);
        };
        if (mdi) {
            // "Cerrar" goes through the shell's save-before-leaving question,
            // which closes the window and brings the patient's page back.
            QPointer<TFrmMDI> shell(mdi);
            m_window->guardarAntesDeSalirYCerrar = [shell] {
                return shell ? shell->GuardarDietaActualTRV_SeCancela(true) : false;
            };
        }
        if (mdi)
            m_window->abrirDieta = [mdi](const QString& path) {
                // A true answer from the save question stops here; only false lets the other diet
                // open.
                if (!mdi->GuardarDietaActualTRV_SeCancela(false))
                    mdi->AbrirVelmora(path, false, false);
            };
        // Comes after the callbacks above are set, so the start already finds them in place. The
        // bank is passed as a function: the shell supplies it if there is a main window, otherwise
        // the data folder and a fixed bank name are used.
        const bool started = m_window->ArranqueTimer([this, mdi] {
            if (mdi)
                return mdi->ObtenerBancoActual_o_Preguntar();
            const QString remembered = QStringLiteral("Estandar2022.VM11B");
            return ObtenerBancoActual_o_Preguntar(QDir(m_context.dataRoot()).absolutePath() + u'/', remembered, {});
        });
        if (!started) {
            // The error was shown and logged and the window closed: the next
            // use starts a new one, and the caller stops quietly.
            delete m_window;
            m_window = nullptr;
            // Throwing keeps window() from dereferencing the null pointer.
            throw AbortError();
        }
    }

    // Like the next three entry points, this starts the window if there is none, so it can throw
    // AbortError before the request reaches it.
    void convertOldDiet(const QString& oldPath, const QString& newPath) override
    {
        window().ConvertOldDiet(oldPath, newPath);
    }
    void loadDiet(const QString& path, bool clearClosingDate) override
    {
        window().LoadDiet(path, clearClosingDate);
    }
    void loadFormat(const QString& formatName) override { window().LoadFormat(formatName); }
    void present(const QString& fileName, const QString& patientName) override
    {
        TFrmMainABS& w = window();
        // In front of the other module windows, filling the module area and
        // following its resizes.
        if (auto* stack = qobject_cast<QStackedLayout*>(w.parentWidget() ? w.parentWidget()->layout() : nullptr))
            stack->setCurrentWidget(&w);
        w.Present(fileName, patientName);
    }
    // The question belongs to the main window; without one nothing is asked and the diet window
    // stays open.
    void askSaveAndClose() override
    {
        if (!m_window)
            return;
        if (TFrmMDI* mdi = FindMainWindow())
            mdi->GuardarDietaActualTRV_SeCancela(true);
    }
    bool isActive() const override { return m_window && m_window->isVisible(); }
    void runReport() override
    {
        if (m_window)
            m_window->ActReportExecute();
    }
    // The result says that a window took the request, not that the bank was changed.
    bool editBank() override
    {
        if (!m_window)
            return false;
        m_window->ActPersonalizarExecute();
        return true;
    }
    // isVisibleTo() ignores whether the window itself is hidden, so the state and the toggles
    // below stay right while another module is in front. isVisible() would report false there.
    bool bottomPanelVisible() const override { return m_window && m_window->PnlAbajo->isVisibleTo(m_window); }
    bool rightPanelVisible() const override { return m_window && m_window->PnlDerecha->isVisibleTo(m_window); }
    void toggleBottomPanel() override { if (m_window) m_window->PnlAbajo->setVisible(!bottomPanelVisible()); }
    void toggleRightPanel() override { if (m_window) m_window->PnlDerecha->setVisible(!rightPanelVisible()); }

    bool hasUnsavedChanges() const override { return m_window && m_window->doc.saveEnabled; }
    // Saves through F8's path; a cancelled save as or a refused save counts
    // as not saved; other errors go to the caller.
    bool save() override
    {
        // With no window there is nothing to save, and true lets the caller go on.
        if (!m_window)
            return true;
        try {
            return m_window->ActGuardarExecute();
        } catch (const AbortError&) {
            return false;
        }
    }
    void close() override
    {
        if (!m_window)
            return;
        // This is the flag hasUnsavedChanges() reads; clearing it first means the window closes
        // without counting as unsaved.
        m_window->doc.saveEnabled = false;
        m_window->close();
    }

    QString dietFilePath() const override { return m_window ? m_window->doc.FullFilePath : QString(); }
    TDateTime dietClosingDate() const override
    {
        return m_window && m_window->VM_Q11 ? m_window->VM_Q11->Dieta.FechaDeCierre : 0;
    }
    QString currentBank() const override
    {
        return m_window && m_window->VM_Q11 ? m_window->VM_Q11->BancoActual : QString();
    }
    // Opens the bank in a separate engine under its own temporary name, so the window's open bank
    // is not involved. A bank that cannot be opened gives nullopt, which callers must tell apart
    // from false.
    std::optional<bool> isFitnessBank(const QString& bankFile) override
    {
        try {
            TVM_Q11 probe(QStringLiteral("VM_Fitness"), QDir(m_context.dataRoot()).absolutePath());
            // Set before the opening call, and the answer is read before the bank is closed.
            probe.OpenSoloParaVerSiEsBancoFitness = true;
            probe.OpenBDAComoTemporal(bankFile, QStringLiteral("Temp_DlgDietaABS"), false);
            const bool fitness = probe.EsBancoFitness;
            probe.CloseBDA();
            return fitness;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    bool newDietWizard(int idPaciente, const QString& fileName) override
    {
        // Asked here as well as in create(), because create() returns early when the window
        // already exists.
        if (RefuseAction(m_context, GuardedAction::Diet))
            throw AbortError();
        TFrmMainABS& w = window();
        // The wizard is kept between uses. If it is destroyed, the QPointer turns null and the
        // next call builds and wires a new one.
        if (!m_wizard) {
            m_wizard = new TDlgDieta3ABS(w, &m_context, &w);
            TFrmMDI* mdi = FindMainWindow();
            m_wizard->marcarDietaActual = [mdi] {
                if (mdi && mdi->Choices)
                    mdi->Choices->MarcarDietaActualComoCerradaTRV();
            };
            m_wizard->prepararPlan = [this, mdi](TDlgDietaFitness& plan) {
                const QString filtro = QDir(m_context.dataRoot()).absoluteFilePath(QStringLiteral("Recursos")) + QStringLiteral("/*.PVMF11");
                QDir(m_context.dataRoot()).mkpath(QStringLiteral("Recursos"));
                QPointer<SharedChoiceMenus> choices = mdi ? mdi->Choices : nullptr;
                // The callback is stored in the plan it refers to, so the captured reference is
                // used only while that dialog lives.
                plan.menuPlantilla = [this, choices, filtro, &plan](int modo) {
                    if (!choices)
                        return QString();
                    // Mode 0 opens a template, 1 saves one and any other value deletes one.
                    return choices->MenuPlantilla(m_context.dictionary().Tra(QStringLiteral("Plantilla Fitness")), filtro,
                                                  modo == 0 ? tMenuPlantilla::mmAbrir
                                                  : modo == 1 ? tMenuPlantilla::mmGuardar
                                                              : tMenuPlantilla::mmEliminar,
                                                  &plan);
                };
                plan.registrarParaSincro = [this](const QString& ruta) { m_context.facade().RegistrarFicheroParaSincro(ruta); };
            };
            m_wizard->esMasculino = [this] {
                const PatientPageState* state = m_context.moduleHooks().patientState;
                return state && state->Ficha_EsMasculino;
            };
            m_wizard->pedirPacienteNuevo = [this] {
                RecordEditorHook* editor = m_context.moduleHooks().recordEditorWindow;
                NewRecordRequest request;
                request.kind = QStringLiteral("Datos Personales");
                // Beside the wizard, on its right.
                if (m_wizard) {
                    // QRect::right() is the last column inside the frame: at x 100 and 400 wide it
                    // is 499, so the editor starts at 500.
                    request.left = m_wizard->frameGeometry().right() + 1;
                    request.top = m_wizard->frameGeometry().top();
                }
                // Success needs an editor, its result 1 and a current patient afterwards.
                return editor && editor->newRecord(request) == 1 && m_context.facade().IdPacienteActual() > 0;
            };
        }
        // Set before each run, since the reused wizard still holds the values of the last one.
        m_wizard->IdPaciente = idPaciente;
        m_wizard->StrFilename = fileName;
        if (m_wizard->exec() != QDialog::Accepted)
            return false;
        if (auto* stack = qobject_cast<QStackedLayout*>(w.parentWidget() ? w.parentWidget()->layout() : nullptr))
            stack->setCurrentWidget(&w);
        w.Present(w.doc.FullFilePath, w.doc.NombrePaciente);
        return true;
    }

    TFrmMainABS* windowIfAny() const { return m_window; }

private:
    TFrmMainABS& window()
    {
        create();
        return *m_window;
    }

    ShellContext& m_context;
    // Guarded pointers, because Qt parents can destroy these widgets without telling this object.
    QPointer<TFrmMainABS> m_window;
    QPointer<TDlgDieta3ABS> m_wizard;
};

} // namespace

// The hook pointer and the lambda below both refer to the module, so the context has to keep it as
// long as they can be used. The link reads windowIfAny(), which answers null rather than starting
// a window.
void SetupDiet(ShellContext& context)
{
    auto& module = context.keep(std::make_unique<DietWindowModule>(context));
    context.moduleHooks().dietWindow = &module;
    // The later modules' windows reach the window of the run through its view.
    context.moduleTable<DietWindowLink>().current = [&module]() -> DietWindowView* { return module.windowIfAny(); };
}
