// The clinical statistics window over the whole program on the demo root:
// showing it creates the file page it takes the measures' names from and
// then closes the patient's windows, as the statistics are the practice's.
#include "core/CommandLine.h"
#include "diet/DemoData.h"
#include "practice/ui/UnitDlgEstadisticas.h"
#include "practice/ui/UnitDlgEstadisticasABS.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class ClinicalStatisticsShow : public DemoRootWindowTest
{
};

TEST_F(ClinicalStatisticsShow, ShowingClosesThePatientsWindows)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    ASSERT_EQ(QString::number(context->facade().IdPacienteActual()), DemoData::PatientId);
    TDlgEstadisticas w(*context);
    w.show();
    EXPECT_TRUE(WaitFor([&] { return context->facade().IdPacienteActual() == 0; }));
    EXPECT_TRUE(w.Datos.loaded);
    EXPECT_EQ(w.IdEstilo, 11);
    ASSERT_NE(context->moduleHooks().filePageWindow, nullptr);
    EXPECT_TRUE(context->moduleHooks().filePageWindow->exists());
    w.close();
}

using ClinicalStatisticsRoute = DemoRootWindowTest;

// The statistics action with Shift held and the option "Debug": the clinical
// window in the developer build, the practice statistics in any other.
TEST_F(ClinicalStatisticsRoute, ShiftWithTheDebugOptionOpensTheClinicalWindowInTheDeveloperBuildOnly)
{
    StatisticsHook* hook = context->moduleHooks().statistics;
    ASSERT_NE(hook, nullptr);
    MyCommandLine().InicializaTRV();
    MyCommandLine().Elementos.append({QStringLiteral("Debug"), true});
    const auto opened = [&](bool clinical) {
        QString name;
        WhenShown([&] {
            QWidget* w = QApplication::activeModalWidget();
            name = w ? QString::fromLatin1(w->metaObject()->className()) : QString();
            if (w)
                w->close();
        });
        hook->openStatistics(nullptr, clinical);
        return name;
    };
#ifdef Q11_DEVELOPER_TOOLS
    EXPECT_EQ(opened(true), QStringLiteral("TDlgEstadisticas"));
#else
    EXPECT_EQ(opened(true), QStringLiteral("TDlgEstadisticasABS"));
#endif
    EXPECT_EQ(opened(false), QStringLiteral("TDlgEstadisticasABS"));
    MyCommandLine().Elementos.removeLast();
    // Without the option, Shift changes nothing.
    EXPECT_EQ(opened(true), QStringLiteral("TDlgEstadisticasABS"));
}

} // namespace
