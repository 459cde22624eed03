// The clinical statistics window over the whole program on the demo root:
// showing it creates the file page it takes the measures' names from and
// then closes the patient's windows, as the statistics are the practice's.
#include "diet/DemoData.h"
#include "practice/ui/UnitDlgEstadisticas.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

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

} // namespace
