// The menu bar: the states of ActualizaBotones on its buttons, the stacking
// of the visible buttons, and screenshots.
#include "shell/ui/BarraMenu.h"

#include "support/Screenshot.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QApplication>
#include <QHBoxLayout>
#include <gtest/gtest.h>

namespace {

QString tra(const QString& s)
{
    return s == QLatin1String("Informes") ? QStringLiteral("Reports") : s;
}

TEST(BarraMenu, ActualizaBotonesOnTheButtons)
{
    TBarraMenu bar;
    bar.resize(53, 600);
    bar.show();
    MenuBarContext context;
    context.active = ActiveWindow::Other;
    context.patientLoaded = true;
    context.filePage = true;
    context.evolutionPanel = true;
    bar.ActualizaBotones(context, tra);
    EXPECT_EQ(bar.BtnMenuInformes->BtnState, 0);
    EXPECT_EQ(bar.BtnMenuInformes->Hint(), "Reports|F4");
    EXPECT_EQ(bar.BtnMenuAgenda->BtnState, 0); // was -1
    EXPECT_EQ(bar.BtnVrBarraInferior->IconName, "BarraAbajo_On");
    EXPECT_EQ(bar.BtnVrBarraInferior->Hint(), "Ver Gráfico Evolutivo|");
    EXPECT_TRUE(bar.BtnVrBarraHistorico->isVisible());

    context.active = ActiveWindow::Diet;
    context.dietRightPanel = true;
    bar.ActualizaBotones(context, tra);
    EXPECT_EQ(bar.BtnMenuInformes->Hint(), "Reports Velmora|F4");
    EXPECT_FALSE(bar.BtnVrBarraHistorico->isVisible());
    EXPECT_EQ(bar.BtnVrBarraDerecha->IconName, "BarraDerecha_On");

    context = {};
    context.privilegeS = true;
    bar.ActualizaBotones(context, tra);
    EXPECT_EQ(bar.BtnMenuInformes->BtnState, -1);
    EXPECT_EQ(bar.BtnMenuVelmora->BtnState, -1);
    EXPECT_FALSE(bar.BtnVrBarraInferior->isVisible());
}

TEST(BarraMenu, VisibleButtonsStackFromTheTop)
{
    TBarraMenu bar;
    bar.resize(53, 600);
    bar.show();
    EXPECT_EQ(bar.BtnMenuSoporte->geometry(), QRect(0, 6 * 43, 53, 43));
    bar.BtnMenuAgenda->hide();
    bar.BarraMenuResize();
    EXPECT_EQ(bar.BtnMenuInformes->geometry(), QRect(0, 2 * 43, 53, 43));
    EXPECT_EQ(bar.BtnMenuSoporte->geometry(), QRect(0, 5 * 43, 53, 43));
    EXPECT_EQ(bar.BtnVrBarraInferior->geometry(), QRect(20, 600 - 3 * 33, 33, 33));
}

TEST(BarraMenu, Screenshots)
{
    CargaIconosVectoriales();
    UseVectorIconsOnButtons();
    QWidget window;
    window.resize(260, 480);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TBarraMenu(&window);
    row->addWidget(bar);
    row->addStretch(1);

    MenuBarContext context;
    context.patientLoaded = true;
    context.filePage = true;
    context.mapPanel = true;
    bar->ActualizaBotones(context, tra);
    bar->BtnMenuAnadir->BtnState = 60; // the pointer over it
    bar->SetAlertaUtilidades(true);
    SaveScreenshot(&window, QStringLiteral("BarraMenu-patient-loaded"));

    context = {};
    context.active = ActiveWindow::Background;
    bar->SetAlertaUtilidades(false);
    bar->ActualizaBotones(context, tra);
    bar->BtnMenuPacientes->BtnState = 100;
    SaveScreenshot(&window, QStringLiteral("BarraMenu-background-window"));
    SetButtonIconSource(nullptr);
}

} // namespace
