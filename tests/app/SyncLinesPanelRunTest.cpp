// The sync-lines panel of developer builds in the running program: with the
// option "Debug", an installation that works through a server copy with live
// synchronisation shows the cloud button, and the synchronisation's status
// lines come up in the panel under it, newest first, coloured by what they
// say. (Only a developer build has the panel.)
#include "app/ProgramContext.h"
#include "app/ProgramStartup.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/SettingsModel.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/Screenshot.h"
#include "sync/ui/SyncLinesPanel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q11_DEVELOPER_TOOLS

TEST(SyncLinesPanelRun, StatusLinesShowUnderTheCloudButtonWithTheOptionDebug)
{
    ResetProgramState();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    SetDataRootFolder(root.path());
    {
        ini::IniFile ini(AppIniFileName());
        const QString inst = QString::fromUtf16(settings::SectionInstalacion);
        ini.WriteBool(inst, QStringLiteral("ConServidorLocal"), true);
        ini.WriteBool(inst, QStringLiteral("SincroEnVivo"), true);
        ini.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkAlIniciarBuscarActualizaciones"), false);
        ini.WriteBool(QStringLiteral("DlgConfigurar"), QStringLiteral("BtnChkAlIniciarMostrarNovedades"), false);
        ini.WriteInteger(QStringLiteral("DlgConfigurar"), QStringLiteral("BackUpAvisar"), settings::baNunca);
    }
    StartupOptions options;
    options.dataRoot = root.path();
    options.debug = true;
    options.loginUser = QStringLiteral("Admin");
    options.loginPassword = QStringLiteral("clave-de-prueba-1");
    options.registerModules = [](ProgramContext&) {
        // Nobody answers: every question takes its default.
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int def, bool) { return def; };
    };
    auto startup = std::make_unique<ProgramStartup>(options);
    ASSERT_EQ(startup->Arranque(), ProgramStartup::Outcome::Running);
    TFrmMDI& window = *startup->window();
    window.resize(1200, 800);
    QApplication::processEvents();
    ASSERT_TRUE(window.BtnNubeRT->isVisibleTo(&window));
    TPnlNubeRT* panel = window.findChild<TPnlNubeRT*>();
    ASSERT_NE(panel, nullptr);

    CloudSyncService* sync = startup->context()->moduleHooks().cloudSync;
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(sync->onStatusLine);
    sync->onStatusLine(QStringLiteral("Start Synchro"), true);
    sync->onStatusLine(QStringLiteral("Error in Synchro: No connection"), false);
    sync->onStatusLine(QStringLiteral("Synchro Finalized. - 2 Kb Processed"), false);
    QApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    const QStringList lines = panel->Log.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Synchro Finalized. - 2 Kb Processed"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("Start Synchro")));
    // Under the cloud button, its right edge on the button's.
    const QPoint corner =
        window.BtnNubeRT->mapTo(&window, QPoint(window.BtnNubeRT->width(), window.BtnNubeRT->height()));
    EXPECT_EQ(panel->geometry().top(), corner.y());
    EXPECT_EQ(panel->geometry().left() + panel->width(), corner.x());
    SaveScreenshot(&window, QStringLiteral("FrmMDI-sync-lines-panel"));

    window.close();
    startup.reset();
    ResetProgramState();
}

#endif
