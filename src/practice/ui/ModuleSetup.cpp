#include "practice/ModuleSetup.h"

#include "practice/ui/UnitDlgAgendaAbs.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include <QPointer>

namespace {

// The agenda window of the run: created on first use and kept.
class AgendaOpener : public AgendaHook
{
public:
    explicit AgendaOpener(ShellContext& context) : m_context(context) {}
    ~AgendaOpener() override { delete m_dialog; }

    void open(QWidget* anchor) override
    {
        if (!m_dialog)
            m_dialog = new TDlgAgendaAbs(m_context);
        m_dialog->Execute(anchor);
    }

private:
    ShellContext& m_context;
    QPointer<TDlgAgendaAbs> m_dialog;
};

} // namespace

void SetupPractice(ShellContext& context)
{
    context.moduleHooks().agenda = &context.keep(std::make_unique<AgendaOpener>(context));
}
