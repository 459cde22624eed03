#include "foodbank/ModuleSetup.h"

#include "diet/ui/DietLinks.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/UnitFrmFFGrupos.h"
#include "foodbank/ui/UnitFrmFFRecetasABS_v2.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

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

    std::optional<DietGridRecipeChoice> ElegirReceta(TFrmMainABS& window, const DietGridRecipeRequest& request) override
    {
        QPointer<TFrmFFRecetasABS_v2>& f = m_finders[&window];
        if (!f)
            f = new TFrmFFRecetasABS_v2(window, &m_context.appIni(), &window);
        return f->Ejecutar(request);
    }

    std::optional<int> ElegirGrupo(TFrmMainABS& window, const QString& filtro, const QPoint& punto) override
    {
        if (!window.VM_Q11 || !window.VM_Q11->estaAbierta())
            return std::nullopt;
        QPointer<TFrmFFGrupos>& g = m_groups[&window];
        if (!g)
            g = new TFrmFFGrupos(*window.VM_Q11, &window);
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
    std::map<TFrmMainABS*, QPointer<TFrmFFRecetasABS_v2>> m_finders;
    std::map<TFrmMainABS*, QPointer<TFrmFFGrupos>> m_groups;
};

} // namespace

void SetupFoodbank(ShellContext& context)
{
    context.moduleHooks().listPicker = &context.keep(std::make_unique<FinderListPicker>());
    context.moduleHooks().bankEditor = &context.keep(std::make_unique<BankEditorWindow>(context));
    DietLinksOf(context).pickers = &context.keep(std::make_unique<DietPickers>(context));
}
