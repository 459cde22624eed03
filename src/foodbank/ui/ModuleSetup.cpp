#include "foodbank/ModuleSetup.h"

#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include <QLineEdit>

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

} // namespace

void SetupFoodbank(ShellContext& context)
{
    context.moduleHooks().listPicker = &context.keep(std::make_unique<FinderListPicker>());
    context.moduleHooks().bankEditor = &context.keep(std::make_unique<BankEditorWindow>(context));
}
