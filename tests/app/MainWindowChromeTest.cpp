// The main window's chrome on a whole program context: the menu bar follows
// the context (diet window, file page, patient, privileges), the redraw lock
// holds the client area, the food bank choice reads the INI file.
#include "core/Errors.h"
#include "platform/ini/IniFile.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/StubDietWindow.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

struct ActiveDietWindow : StubDietWindow
{
    bool isActive() const override { return true; }
    bool bottomPanelVisible() const override { return true; }
};

struct PendingMeasurements : HomeMeasurementsHook
{
    bool hasPending() override { return true; }
};

using MainWindowChrome = ProgramFixture;

TEST_F(MainWindowChrome, MenuBarFollowsTheContext)
{
    TFrmMDI window(*context);
    // An installation without live synchronisation has no cloud button.
    EXPECT_FALSE(window.BtnNubeRT->isVisibleTo(&window));
    // Nothing open: the background window is active.
    EXPECT_EQ(window.BarraMenu->BtnMenuInformes->BtnState, -1);
    EXPECT_FALSE(window.BarraMenu->BtnVrBarraInferior->isVisibleTo(&window));

    ActiveDietWindow diet;
    PendingMeasurements pending;
    context->moduleHooks().dietWindow = &diet;
    context->moduleHooks().homeMeasurements = &pending;
    context->session().Privilegios = QStringLiteral("AD");
    window.ActualizaBotones();
    EXPECT_EQ(window.BarraMenu->BtnMenuInformes->BtnState, 0);
    EXPECT_EQ(window.BarraMenu->BtnMenuInformes->Hint(), "Informes Velmora|F4");
    EXPECT_EQ(window.BarraMenu->BtnVrBarraInferior->IconName, "BarraAbajo_On");
    EXPECT_TRUE(window.BarraMenu->BtnMenuUtilidades->AlertMark);

    context->session().Privilegios = QStringLiteral("S");
    window.ActualizaBotones();
    EXPECT_EQ(window.BarraMenu->BtnMenuVelmora->BtnState, -1);
    EXPECT_FALSE(window.BarraMenu->BtnMenuUtilidades->AlertMark);
    context->moduleHooks().dietWindow = nullptr;
    context->moduleHooks().homeMeasurements = nullptr;
}

TEST_F(MainWindowChrome, RedrawLockHoldsTheClientArea)
{
    TFrmMDI window(*context);
    window.show();
    window.LockClientWindowUpdate();
    window.LockClientWindowUpdate();
    EXPECT_FALSE(window.ClientArea->updatesEnabled());
    window.UnLockClientWindowUpdate();
    EXPECT_FALSE(window.ClientArea->updatesEnabled());
    window.UnLockClientWindowUpdate();
    EXPECT_TRUE(window.ClientArea->updatesEnabled());
    window.UnLockClientWindowUpdate();
    EXPECT_EQ(window.RedrawLock().Count(), 0);
    EXPECT_TRUE(window.ClientArea->updatesEnabled());
}

TEST_F(MainWindowChrome, FoodBankFromTheIniFileAndNoDietWindowYet)
{
    TFrmMDI window(*context);
    const QString bancos = QDir(context->dataRoot()).absolutePath() + "/Bancos/";
    QDir().mkpath(bancos);
    QFile bank(bancos + "Propio.VM11B");
    ASSERT_TRUE(bank.open(QIODevice::WriteOnly));
    bank.write("x");
    bank.close();
    context->appIni().WriteString("Last", "VM11B", "Propio.VM11B");
    EXPECT_EQ(window.ObtenerBancoActual_o_Preguntar(), bancos + "Propio.VM11B");

    // Without a diet window registered the diet commands say so.
    EXPECT_THROW(window.AbrirVelmora({}, false, false), Q11Error);
    EXPECT_EQ(window.RedrawLock().Count(), 0);
}

TEST_F(MainWindowChrome, HidingThePatientBarReleasesThePatientsButton)
{
    TFrmMDI window(*context);
    window.show();
    window.BarraPacientes->setGeometry(53, 0, 250, 400);
    window.BarraPacientes->show();
    window.BarraMenu->BtnMenuPacientes->BtnState = 100;
    window.OcultaBarraPacientes();
    EXPECT_FALSE(window.BarraPacientes->isVisible());
    EXPECT_EQ(window.BarraPacientes->x(), -250);
    EXPECT_EQ(window.BarraMenu->BtnMenuPacientes->BtnState, 99);
    EXPECT_TRUE(TimButtons().IsActive());
}

TEST_F(MainWindowChrome, ResizingTheWindowSlidesThePatientBarAway)
{
    TFrmMDI window(*context);
    window.resize(1100, 700);
    window.show();
    window.BarraPacientes->setGeometry(53, 0, 250, 400);
    window.BarraPacientes->show();
    window.resize(1200, 720);
    QApplication::processEvents();
    EXPECT_FALSE(window.BarraPacientes->isVisible());
}

TEST_F(MainWindowChrome, CaptionNamesTheServerCopyWhileConnectedToIt)
{
    TFrmMDI window(*context);
    struct Case
    {
        bool serverCopy;
        const char* connectedTo;
        bool named;
    };
    const Case cases[] = {{true, "servidor-consulta", true}, {true, "", false}, {false, "servidor-consulta", false}};
    for (const Case& c : cases) {
        TSESInstalacion instalacion;
        instalacion.ConServidorLocal = c.serverCopy;
        context->session() = TSES(instalacion);
        context->session().EntrarComoUsuario(QStringLiteral("Ana"), 3, QStringLiteral("A"));
        context->session().SetServidorLocalConectado(QString::fromLatin1(c.connectedTo));
        window.GeneraCaption();
        EXPECT_EQ(window.windowTitle().contains(QStringLiteral("  HOST:servidor-consulta - ")), c.named)
            << window.windowTitle().toStdString();
    }
}

TEST_F(MainWindowChrome, Screenshot)
{
    CargaIconosVectoriales();
    context->facade().NombrePaciente = QStringLiteral("Ana García López");
    TFrmMDI window(*context);
    window.resize(640, 420);
    window.BarraMenu->BtnMenuPacientes->BtnState = 100;
    window.BarraMenu->BtnMenuAnadir->BtnState = 70;
    SaveScreenshot(&window, QStringLiteral("FrmMDI-menu-bar-patient-named"));
}

} // namespace
