#include "foodbank/ModuleSetup.h"

#include "diet/ui/DietLinks.h"
#include "diet/ui/DietWindowView.h"
#include "foodbank/ui/UnitDlgModuloTresmo.h"
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/UnitFrmFFGrupos.h"
#include "foodbank/ui/UnitFrmFFRecetasABS_v2.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "core/Errors.h"
#include "diet/OlderFiles.h"
#include "diet/UnitVelmora_Q11.h"
#include "core/ui/ProgressPanel.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include <QDir>
#include <QLineEdit>

#include <QPointer>

#include <map>
#include <memory>

namespace {

// The generic finder of the run as a picker of a list of texts: placed at
// the mouse, filter cleared; the chosen row's position.
class FinderListPicker : public ListPickerHook
{
public:
    int pick(const QString& title, const QStringList& items) override
    {
        TFrmFF_ABS* finder = FrmFF_ABS();
        finder->LlenarTablaDesdeString(items.join(u'|'));
        finder->setWindowTitle(title);
        finder->TxtFiltro->clear();
        finder->ColocaSegunRaton();
        if (finder->exec() != QDialog::Accepted || finder->NumRec() == 0)
            return -1;
        const int id = finder->TbID();
        return id >= 1 && id <= items.size() ? id - 1 : -1;
    }
};

// The bank editor of the run, created on first use.
class BankEditorWindow : public BankEditorHook
{
public:
    explicit BankEditorWindow(ShellContext& context) : m_context(context) {}

    BankEditorResult open(const BankEditorRequest& request) override
    {
        if (!m_window)
            m_window = std::make_unique<TDlgPersonalizarABS>(m_context);
        BankEditor::PeticionDeApertura p;
        if (!request.onlyWhenNoBankLoaded || !m_window->motor().bancoCargado())
            p.banco = request.bank;
        p.idReceta = request.recipeId;
        p.idGrupo = request.groupId;
        const BankEditor::ResultadoDelEditor r = m_window->Ejecutar(p);
        return {r.seHanEfectuadoCambios, r.ultimaRecetaDuplicada};
    }

private:
    ShellContext& m_context;
    std::unique_ptr<TDlgPersonalizarABS> m_window;
};

// The recipe finder and the group picker of each diet window, created on
// first use and kept for the run (their lists and modes survive openings).
class DietPickers : public DietPickerLink
{
public:
    explicit DietPickers(ShellContext& context) : m_context(context) {}

    std::optional<DietGridRecipeChoice> ElegirReceta(DietWindowView& window, const DietGridRecipeRequest& request) override
    {
        QPointer<TFrmFFRecetasABS_v2>& f = m_finders[&window];
        if (!f)
            f = new TFrmFFRecetasABS_v2(window, &m_context.appIni(), window.widget());
        return f->Ejecutar(request);
    }

    std::optional<int> ElegirGrupo(DietWindowView& window, const QString& filtro, const QPoint& punto) override
    {
        TVM_Q11* vm = window.Modulo();
        if (!vm || !vm->estaAbierta())
            return std::nullopt;
        QPointer<TFrmFFGrupos>& g = m_groups[&window];
        if (!g)
            g = new TFrmFFGrupos(*vm, window.widget());
        g->TxtFiltro->setText(filtro);
        if (!punto.isNull()) {
            g->move(punto);
            g->AsegurateQueNoEsteFuera();
        }
        if (g->exec() != QDialog::Accepted || g->TbGruID() <= 0)
            return std::nullopt;
        return g->TbGruID();
    }

private:
    ShellContext& m_context;
    std::map<DietWindowView*, QPointer<TFrmFFRecetasABS_v2>> m_finders;
    std::map<DietWindowView*, QPointer<TFrmFFGrupos>> m_groups;
};

// The interaction bank of the run (the window's global instance): loaded
// from the data root's Bancos folder on first use, kept for the run.
class InteractionBankWindow : public InteractionBankHook
{
public:
    explicit InteractionBankWindow(ShellContext& context) : m_context(context) {}

    QString path() const
    {
        return QDir(m_context.dataRoot()).filePath(Tresmo::Carpeta + u'/' + Tresmo::NombreFichero);
    }

    InteractionBank& bank()
    {
        if (!m_bank) {
            m_bank = std::make_unique<InteractionBank>();
            m_bank->Cargar(path());
        }
        return *m_bank;
    }

    void open() override
    {
        if (!m_window) {
            QDir(m_context.dataRoot()).mkpath(Tresmo::Carpeta);
            m_window = std::make_unique<TDlgModuloTresmo>(bank(), path(), &m_context.appIni());
            // The food exclusions are chosen on the diet window's bank.
            m_window->moduloDeDieta = [this]() -> TVM_Q11* {
                if (DietWindowHook* diet = m_context.moduleHooks().dietWindow; diet && !diet->exists())
                    diet->create();
                DietWindowView* ventana = CurrentDietWindow(m_context);
                return ventana ? ventana->Modulo() : nullptr;
            };
        }
        // Modal without a local event loop: the menu that opened it returns at once.
        m_window->setModal(true);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }

private:
    ShellContext& m_context;
    std::unique_ptr<InteractionBank> m_bank;
    std::unique_ptr<TDlgModuloTresmo> m_window;
};

} // namespace

InteractionBank& BancoDeInteracciones(ShellContext& context)
{
    auto* hook = dynamic_cast<InteractionBankWindow*>(context.moduleHooks().interactionBank);
    if (!hook)
        throw Q11Error(QStringLiteral("E126: El banco de interacciones no está disponible."));
    return hook->bank();
}

void SetupFoodbank(ShellContext& context)
{
    context.moduleHooks().listPicker = &context.keep(std::make_unique<FinderListPicker>());
    context.moduleHooks().bankEditor = &context.keep(std::make_unique<BankEditorWindow>(context));
    DietLinksOf(context).pickers = &context.keep(std::make_unique<DietPickers>(context));
    context.moduleHooks().interactionBank = &context.keep(std::make_unique<InteractionBankWindow>(context));
    // The wait panel of the version-8 bank import.
    OlderFiles::SetQ8ImportProgress([](const QString& texto) {
        if (texto.isEmpty())
            WaitPanelHide(WaitPanel);
        else
            WaitPanelShow(WaitPanel, texto);
    });
    // The diet window's own copy of the interaction bank, for its alerts.
    DietLinksOf(context).bancoDeInteracciones = [&context, copia = std::shared_ptr<const InteractionBankRows>()]() mutable {
        if (!copia) {
            InteractionBank banco;
            banco.Cargar(QDir(context.dataRoot()).filePath(Tresmo::Carpeta + u'/' + Tresmo::NombreFichero));
            copia = std::make_shared<const InteractionBankRows>(banco.Filas());
        }
        return copia;
    };
}
