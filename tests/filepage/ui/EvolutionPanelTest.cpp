// The file page's bottom panel shows the evolution chart of the patient the
// shell opens, with the last style used, and follows the selected day.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/DemoPatients.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>

#include <cmath>

namespace {

class OneStyle : public ChartStylesHook
{
public:
    QStringList styleNames() const override { return {QStringLiteral("Peso y grasa")}; }
    QString styleContent(const QString& name) const override
    {
        return name == QStringLiteral("Peso y grasa")
                   ? QStringLiteral("|Color_2:4227327|Texto_2:Masa Grasa|Unidad_2:%|Campo_2:MG|Color_1:8404992|"
                                    "Texto_1:Peso|Unidad_1:kg|Campo_1:Peso|CbxTipoDeGrafico:0|")
                   : QString();
    }
};

using EvolutionPanelTest = ProgramFixture;

TEST_F(EvolutionPanelTest, OpenedPatientsChartWithTheLastStyleFollowsTheSelectedDay)
{
    const QStringList ids =
        DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
    ASSERT_FALSE(ids.isEmpty());
    OneStyle styles;
    ModuleHooks& hooks = context->moduleHooks();
    hooks.chartStyles = &styles;
    TFrmMDI window(*context);
    window.resize(1500, 1000);
    hooks.filePageWindow->create();
    ASSERT_TRUE(context->facade().CargarPacienteID(ids.first(), true));
    auto* page = window.ClientArea->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    window.show();
    QApplication::processEvents();

    TFrameGraficoEvolutivo* chart = page->FrameGraficoEvolutivo1;
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->IdPaciente, ids.first());
    EXPECT_EQ(chart->Titulo, QStringLiteral("Peso y grasa")); // the style's name: it has no title
    ASSERT_EQ(chart->Campos.size(), 2u);
    ASSERT_GE(chart->TD.size(), 2u);
    EXPECT_EQ(chart->Ima->Bitmap.size(), chart->size());
    // The newest day is the page's selected day and has its band.
    EXPECT_EQ(std::floor(chart->SelectedDay), chart->TD.front().Dia);
    SaveScreenshot(&window, QStringLiteral("FrmMDI-file-page-evolution-panel"));

    // Another day selected on the page: the chart moves its band there.
    const TDateTime older = chart->TD[1].Dia;
    page->state().setFechaRegistroSel(older);
    page->Rellenar(true);
    EXPECT_EQ(std::floor(chart->SelectedDay), older);
    // A record shown on the page selects its day on the chart too.
    const TDateTime newest = chart->TD.front().Dia;
    page->ShowTitleDelRegistro(QStringLiteral("|Tabla:Antropometria|Fecha:") + FloatToGeneralText(newest + 0.4)
                               + QStringLiteral("|"));
    EXPECT_EQ(std::floor(chart->SelectedDay), newest);

    // Without the style hook (no customiser yet) the chart is empty, with
    // no series and no picture of an earlier patient.
    hooks.chartStyles = nullptr;
    ASSERT_TRUE(context->facade().CargarPacienteID(ids.last(), true));
    EXPECT_TRUE(chart->Campos.empty());
    EXPECT_TRUE(chart->Zonas.empty());
    hooks.chartStyles = nullptr;
}

} // namespace
