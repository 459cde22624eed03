#include "foodbank/ModuleSetup.h"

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

} // namespace

void SetupFoodbank(ShellContext& context)
{
    context.moduleHooks().listPicker = &context.keep(std::make_unique<FinderListPicker>());
}
