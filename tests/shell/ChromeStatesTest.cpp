// The menu-bar states, the cloud button's look and the redraw lock.
#include "shell/CloudButtonLook.h"
#include "shell/MenuBarStates.h"
#include "shell/RedrawLock.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString iconOf(const MenuButtonChange& c)
{
    return c.visible ? c.iconName.value_or(QStringLiteral("-")) : QStringLiteral("hidden");
}

TEST(MenuBarStates, InformesByWindowPatientAndPrivilege)
{
    const struct
    {
        ActiveWindow active;
        bool patient;
        bool s;
        int tag;
        const char* suffix;
    } cases[] = {
        {ActiveWindow::Background, true, false, -1, ""},
        {ActiveWindow::Background, false, false, -1, ""},
        {ActiveWindow::Diet, false, false, 0, " Velmora"},
        {ActiveWindow::Diet, true, true, 0, " Velmora"},
        {ActiveWindow::Other, true, false, 0, ""},
        {ActiveWindow::Other, false, false, -1, ""},
        {ActiveWindow::Other, true, true, -1, ""},
    };
    for (const auto& c : cases) {
        MenuBarContext context;
        context.active = c.active;
        context.patientLoaded = c.patient;
        context.privilegeS = c.s;
        const MenuBarState s = ActualizaBotonesState(context, 0, 0);
        EXPECT_EQ(s.informes.tag, c.tag) << int(c.active) << c.patient << c.s;
        EXPECT_EQ(s.informes.hintSource, QStringLiteral("Informes"));
        EXPECT_EQ(s.informes.hintSuffix, QString::fromLatin1(c.suffix));
        EXPECT_EQ(s.informes.longHint, QStringLiteral("F4"));
        EXPECT_TRUE(s.informes.visible);
        // Velmora follows the privilege only.
        EXPECT_EQ(s.velmora.tag.value_or(-99), c.s ? -1 : -99);
    }
}

TEST(MenuBarStates, FixedButtonsAndTheAgenda)
{
    const MenuBarState was0 = ActualizaBotonesState({}, 0, 0);
    EXPECT_EQ(was0.anadir.tag, 0);
    EXPECT_EQ(was0.utilidades.tag, 0);
    EXPECT_EQ(was0.soporte.tag, 0);
    EXPECT_FALSE(was0.agenda.tag.has_value());
    EXPECT_FALSE(was0.pacientes.tag.has_value());
    EXPECT_TRUE(was0.pacientes.visible);
    const MenuBarState wasDisabled = ActualizaBotonesState({}, -1, -1);
    EXPECT_EQ(wasDisabled.agenda.tag, 0);
    EXPECT_EQ(wasDisabled.velmora.tag, 0);
    // A pressed agenda keeps its state.
    EXPECT_FALSE(ActualizaBotonesState({}, 100, 0).agenda.tag.has_value());
}

TEST(MenuBarStates, PanelToggles)
{
    const struct
    {
        ActiveWindow active;
        bool patient;
        bool filePage;
        bool a, b, c; // bottom, right, history panels open
        const char* inferior;
        const char* derecha;
        const char* historico;
        const char* hintInferior;
    } cases[] = {
        {ActiveWindow::Diet, false, false, true, false, false, "BarraAbajo_On", "BarraDerecha", "hidden", "Ver Panel Inferior"},
        {ActiveWindow::Diet, true, true, false, true, true, "BarraAbajo", "BarraDerecha_On", "hidden", "Ver Panel Inferior"},
        {ActiveWindow::Other, true, true, true, false, true, "BarraAbajo_On", "BarraDerecha", "BarraIzquierda_On",
         "Ver Gráfico Evolutivo"},
        {ActiveWindow::Other, true, true, false, true, false, "BarraAbajo", "BarraDerecha_On", "BarraIzquierda",
         "Ver Gráfico Evolutivo"},
        {ActiveWindow::Other, false, true, true, true, true, "hidden", "hidden", "hidden", ""},
        {ActiveWindow::Background, true, false, true, true, true, "hidden", "hidden", "hidden", ""},
    };
    for (const auto& c : cases) {
        MenuBarContext context;
        context.active = c.active;
        context.patientLoaded = c.patient;
        context.filePage = c.filePage;
        if (c.active == ActiveWindow::Diet) {
            context.dietBottomPanel = c.a;
            context.dietRightPanel = c.b;
        } else {
            context.evolutionPanel = c.a;
            context.mapPanel = c.b;
            context.historyPanel = c.c;
        }
        const MenuBarState s = ActualizaBotonesState(context, 0, 0);
        EXPECT_EQ(iconOf(s.barraInferior), QString::fromUtf8(c.inferior)) << c.inferior;
        EXPECT_EQ(iconOf(s.barraDerecha), QString::fromUtf8(c.derecha)) << c.derecha;
        EXPECT_EQ(iconOf(s.barraHistorico), QString::fromUtf8(c.historico)) << c.historico;
        EXPECT_EQ(s.barraInferior.hintSource.value_or(QString()), QString::fromUtf8(c.hintInferior));
    }
}

TEST(CloudButtonLook, StateTable)
{
    const QString msg = QStringLiteral("Hay %s para subir\r\ny %s para bajar");
    const struct
    {
        eNubeRt state;
        qint64 up;
        qint64 down;
        const char* icon;
        const char* overlay;
        const char* badge;
        bool count;
        const char* hint;
    } cases[] = {
        {eNubeRt::enInactivo, 5, -1, "NubeOffline", "", "", false, "'Livaro' Inactivo"},
        {eNubeRt::enRequiereFull, 0, -1, "NubeRoja", "", "?", false, "Requiere una sincro manual"},
        {eNubeRt::enActivo, 3, -1, "NubeAzul", "DesconectadoRojo", "", false,
         "En este momento no está conectado a la sincro"},
        {eNubeRt::enHayCambios, 1200, 34, "NubeAzul", "", "+1.234", true, "Hay 1.200 para subir\r\ny 34 para bajar"},
        {eNubeRt::enSincroOk, 0, 2, "NubeAzul", "", "+2", true, "Hay 0 para subir\r\ny 2 para bajar"},
        {eNubeRt::enSincroOk, 0, 0, "NubeAzul", "", "=", false, "Está todo sincronizado"},
        {eNubeRt::enDesconocido, 0, 0, "NubeAzul", "", "=", false, "Está todo sincronizado"},
    };
    for (const auto& c : cases) {
        const CloudButtonLook look = CloudButtonLookFor(c.state, c.up, c.down, msg);
        EXPECT_EQ(look.icon, QString::fromUtf8(c.icon)) << c.hint;
        EXPECT_EQ(look.overlayIcon, QString::fromUtf8(c.overlay)) << c.hint;
        EXPECT_EQ(look.badge, QString::fromUtf8(c.badge)) << c.hint;
        EXPECT_EQ(look.countBadge, c.count) << c.hint;
        EXPECT_EQ(look.hint, QString::fromUtf8(c.hint));
    }
    // A translation without the placeholders is shown as it stands.
    EXPECT_EQ(CloudButtonLookFor(eNubeRt::enActivo, 1, 1, QStringLiteral("Cambios")).hint, QStringLiteral("Cambios"));
}

TEST(RedrawLock, CounterNestsAndNeverGoesBelowZero)
{
    QStringList calls;
    ClientRedrawLock lock([&](bool on) { calls << (on ? QStringLiteral("on") : QStringLiteral("off")); });
    lock.UnLockClientWindowUpdate();
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_EQ(calls, QStringList{"on"});
    calls.clear();

    lock.LockClientWindowUpdate();
    lock.LockClientWindowUpdate();
    EXPECT_EQ(lock.Count(), 2);
    lock.UnLockClientWindowUpdate();
    EXPECT_EQ(lock.Count(), 1);
    lock.UnLockClientWindowUpdate();
    lock.UnLockClientWindowUpdate();
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_EQ(calls, (QStringList{"off", "on", "on"}));

    calls.clear();
    try {
        ClientRedrawLocker held(lock);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(lock.Count(), 0);
    EXPECT_EQ(calls, (QStringList{"off", "on"}));
}

} // namespace
