// The cloud button's menu of the main window: live synchronisation off and
// on (kept in the INI file, the cycle stopped and resumed) and the manual
// synchronisation item following the synchronisation action.

#include "app/ProgramContext.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/CloudCycle.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/StartupModules.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QMenu>

namespace {

// Drives the cloud button's menu through its actions and checks what each one changes: the state
// in NubeRT(), the stored INI flag, the timer and the synchronisation dialog. The dialog is
// replaced by a hook that counts its openings and keeps the last start-and-close flag, so no real
// synchronisation window appears. The fixture sets the session and the hook before it builds the
// window, and drops the window before the rest. The second test swaps the session under the living
// window, so the menu has to be asked for again after each swap.
struct CountingDialog : SyncDialogHook
{
    int opened = 0;
    bool startAndClose = false;
    void open(bool startAndCloseIn, bool, QWidget*) override
    {
        ++opened;
        startAndClose = startAndCloseIn;
    }
};

class CloudButtonMenuTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 0; };
        TSESInstalacion inst;
        inst.ConServidorLocal = true;
        context->session() = TSES(inst);
        // The hook is a plain pointer to this fixture's member. dialog is declared before window,
        // so it also outlives it.
        context->moduleHooks().syncDialog = &dialog;
        window = std::make_unique<TFrmMDI>(*context);
        window->show();
        window->BtnNubeRT->show();
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    QAction* item(QMenu* menu, const char* name)
    {
        // Looks the action up by object name because the visible text of the live item changes
        // between "Desactivar" and "Activar".
        QAction* found = menu->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    CountingDialog dialog;
    std::unique_ptr<TFrmMDI> window;
};

TEST_F(CloudButtonMenuTest, SwitchingLiveSynchronisationOffAndOn)
{
    // Starts as active with a good last pass, so that switching off has both values to change.
    window->NubeRT().Estado = eNubeRt::enActivo;
    window->NubeRT().UltimoFueOk = true;
    QMenu* menu = window->CloudButtonMenu();
    // popup returns at once, unlike exec, so the test can go on to trigger the action itself.
    menu->popup(window->BtnNubeRT->mapToGlobal(QPoint(0, window->BtnNubeRT->height())));
    SaveScreenshot(menu, QStringLiteral("FrmMDI-cloud-menu"));
    QAction* live = item(menu, "MnuNubeRTActivar");
    EXPECT_EQ(live->text(), QStringLiteral("Desactivar Livaro"));
    live->trigger();
    menu->close();
    EXPECT_EQ(window->NubeRT().Estado, eNubeRt::enInactivo);
    EXPECT_FALSE(window->NubeRT().UltimoFueOk);
    // The stored flag is true when live synchronisation is off. The default passed is the opposite
    // of the expected value, here and in the later read, so a missing key fails the test.
    EXPECT_TRUE(context->appIni().ReadBool(QStringLiteral("FrmMDI"), QStringLiteral("BtnNubeRT"), false));
    // The cycle's next pass stops it.
    window->TimerNubeRTTimer();
    EXPECT_FALSE(window->TimerNubeRT.isActive());

    // Asked for again, because the item's text has to be read for the new state.
    menu = window->CloudButtonMenu();
    live = item(menu, "MnuNubeRTActivar");
    EXPECT_EQ(live->text(), QStringLiteral("Activar Livaro"));
    live->trigger();
    delete menu;
    // Any state but inactive will do: the test does not fix which one the cycle resumes in.
    EXPECT_NE(window->NubeRT().Estado, eNubeRt::enInactivo);
    EXPECT_FALSE(context->appIni().ReadBool(QStringLiteral("FrmMDI"), QStringLiteral("BtnNubeRT"), true));
    EXPECT_TRUE(window->TimerNubeRT.isActive());
}

TEST_F(CloudButtonMenuTest, TheManualItemFollowsTheSynchronisationAction)
{
    struct Case
    {
        const char* privileges;
        bool serverCopy;
        bool enabled;
    };
    // The privileges are the same in both cases, so ConServidorLocal alone decides: without it the
    // item is disabled, with it enabled.
    for (const Case& c : {Case{"", false, false}, Case{"", true, true}}) {
        TSESInstalacion inst;
        inst.ConServidorLocal = c.serverCopy;
        context->session() = TSES(inst);
        // Set after the session is assigned, since the assignment replaces the whole object.
        context->session().Privilegios = QLatin1String(c.privileges);
        QMenu* menu = window->CloudButtonMenu();
        QAction* manual = item(menu, "MnuNubeRTSincro");
        EXPECT_EQ(manual->isEnabled(), c.enabled);
        // The menu item and the action elsewhere in the window must give the same answer.
        EXPECT_EQ(manual->isEnabled(), window->MenuDispatch->SyncActionEnabled());
        if (manual->isEnabled())
            manual->trigger();
        delete menu;
    }
    // The manual synchronisation of the menu starts by itself and closes.
    EXPECT_EQ(dialog.opened, 1);
    EXPECT_TRUE(dialog.startAndClose);
}

} // namespace
