// Module windows opened from the menu bar of the main window on the demo
// root, as the user opens them.
#include "diet/DemoData.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/Screenshot.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class DemoRootWindows : public DemoRootWindowTest
{
};

// Velmora, "Buscar Dieta...", "Paciente Actual" and the patient's diet by
// its name: the diet window comes to the front of the module area.
TEST_F(DemoRootWindows, ThePatientsDietOpensInTheModuleAreaFromTheVelmoraMenu)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->ActualizaBotones();
    QString shown;
    const OpenedWindow opened = OpenModuleWindow(
        QStringLiteral("BtnMenuVelmora"),
        {QStringLiteral("Buscar Dieta..."), QStringLiteral("Paciente Actual"), QStringLiteral("Dieta semanal.VM11D")},
        [&](QWidget* w) {
            shown = w->objectName();
            SaveScreenshot(window.get(), QStringLiteral("Demo-Velmora-BuscarDieta"));
        });
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
    EXPECT_FALSE(opened.modal);
    EXPECT_EQ(opened.name, QStringLiteral("FrmMainABS"));
    EXPECT_EQ(shown, QStringLiteral("FrmMainABS"));
    ASSERT_NE(context->moduleHooks().dietWindow, nullptr);
    EXPECT_TRUE(context->moduleHooks().dietWindow->isActive());
}

} // namespace
