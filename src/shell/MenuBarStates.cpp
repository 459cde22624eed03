#include "shell/MenuBarStates.h"

#include "shell/AccessRights.h"

namespace {

MenuButtonChange enabledShown()
{
    MenuButtonChange change;
    change.tag = 0;
    return change;
}

MenuButtonChange toggle(bool on, const QString& icon, const QString& hint)
{
    MenuButtonChange change;
    change.iconName = on ? icon + QStringLiteral("_On") : icon;
    change.hintSource = hint;
    return change;
}

MenuButtonChange hidden()
{
    MenuButtonChange change;
    change.visible = false;
    return change;
}

} // namespace

MenuBarState ActualizaBotonesState(const MenuBarContext& c, int agendaTag, int velmoraTag)
{
    MenuBarState s;
    s.anadir = enabledShown();
    if (agendaTag == -1)
        s.agenda.tag = 0;
    s.utilidades = enabledShown();
    s.soporte = enabledShown();

    s.informes.hintSource = QStringLiteral("Informes");
    s.informes.longHint = QStringLiteral("F4");
    switch (c.active) {
    case ActiveWindow::Background:
        s.informes.tag = -1;
        break;
    case ActiveWindow::Diet:
        s.informes.tag = 0;
        s.informes.hintSuffix = QStringLiteral(" Velmora");
        break;
    case ActiveWindow::Other:
        s.informes.tag = (!c.patientLoaded || c.privilegeS) ? -1 : 0;
        break;
    }
    // Agenda and patients only: the reports and the diets say why they are greyed.
    const PrivilegeTest agendaOnly = [&c](const QString& p) { return c.privilegeS && p == QStringLiteral("S"); };
    if (c.privilegeS && s.informes.tag == -1)
        s.informes.refusal = RefusalReason(agendaOnly, GuardedAction::Report);

    if (c.active == ActiveWindow::Diet) {
        s.barraHistorico = hidden();
        s.barraInferior = toggle(c.dietBottomPanel, QStringLiteral("BarraAbajo"), QStringLiteral("Ver Panel Inferior"));
        s.barraDerecha = toggle(c.dietRightPanel, QStringLiteral("BarraDerecha"), QStringLiteral("Ver Premisas"));
    } else if (c.patientLoaded && c.filePage) {
        s.barraInferior = toggle(c.evolutionPanel, QStringLiteral("BarraAbajo"), QStringLiteral("Ver Gráfico Evolutivo"));
        s.barraDerecha = toggle(c.mapPanel, QStringLiteral("BarraDerecha"), QStringLiteral("Ver Mapa"));
        s.barraHistorico = toggle(c.historyPanel, QStringLiteral("BarraIzquierda"), QStringLiteral("Ver Histórico"));
    } else {
        s.barraInferior = hidden();
        s.barraDerecha = hidden();
        s.barraHistorico = hidden();
    }

    if (c.privilegeS) {
        s.velmora.tag = -1;
        s.velmora.hintSource = QStringLiteral("Velmora");
        s.velmora.refusal = RefusalReason(agendaOnly, GuardedAction::Diet);
    }
    else if (velmoraTag == -1)
        s.velmora.tag = 0;
    return s;
}
