#include "patients/ui/HomeMeasurementsWindow.h"

#include "patients/ui/UnitFrmFerlune.h"
#include "shell/AccessRights.h"
#include "shell/ShellContext.h"

HomeMeasurementsWindow::HomeMeasurementsWindow(ShellContext& context)
    : HomeMeasurementsPending(context.data()), m_context(context)
{
    Mostrar = [](TFrmFerlune& w) { w.exec(); };
}

HomeMeasurementsWindow::~HomeMeasurementsWindow()
{
    delete m_window.data();
}

TFrmFerlune* HomeMeasurementsWindow::window() const
{
    return m_window.data();
}

bool HomeMeasurementsWindow::openList(QWidget* anchor, ClientRedrawLock* redrawLock)
{
    // The list marks and deletes clinical records: it asks the rights table
    // itself, whoever opens it (a refusal is an answer, not a missing window).
    if (RefuseAction(m_context, GuardedAction::HomeMeasurements))
        return true;
    if (!m_window) {
        m_window = new TFrmFerlune(m_context, redrawLock, anchor ? anchor->window() : nullptr);
        Pendientes.Limpiar();
    }
    if (anchor)
        m_window->ColocaSegunControl(anchor, TAlign::alRight);
    Mostrar(*m_window);
    return true;
}
