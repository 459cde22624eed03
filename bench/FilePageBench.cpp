// The file page of a patient with every section expanded: one step of the
// eased scroll (a layout pass that only moves the element images), and a
// refill of the current patient state followed by a layout pass that paints
// every visible header and element. A scroll step comes every 30 ms, so it
// must stay far below that. The help and explanatory texts are measured and
// painted with the patient's values.
#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "filepage/HiddenElements.h"
#include "filepage/ui/FilePageView.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QApplication>
#include <QWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Page
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    FilePageView* page = nullptr;

    Page()
    {
        CargaIconosVectoriales();
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        RecordFacade& f = context->facade();
        f.PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Lucía|Sexo:2|FechaNacimiento:")
                                                  + FloatToGeneralText(EncodeDate(1992, 3, 14)) + u'|');
        f.PostReg(QStringLiteral("17000001"), QStringLiteral("|Tabla:Parametro|Nombre:Glucosa|"));
        for (int day = 0; day < 20; ++day) {
            const QString fecha = QString::number(46000 + day * 14);
            const QString ref = QStringLiteral("|Ref:12000001|Fecha:") + fecha;
            f.PostReg(QString::number(13000001 + day * 10), ref + QStringLiteral("|Tabla:PesoIdeal|Peso:70|"));
            f.PostReg(QString::number(13000002 + day * 10),
                      ref + QStringLiteral("|Tabla:BioImpedancia|Peso:70|MG:22|IMC:25|ACT:33|IndiceMuscular:6|"
                                           "MasaMuscular:44|MasaOsea:2,5|PorGrasaVisceral:6|MB:1400|AEC:14|AIC:19|"));
            f.PostReg(QString::number(13000003 + day * 10),
                      ref + QStringLiteral("|Tabla:Antropometria|Cintura:82|Cadera:100|Muslo:60|Tipologia:Ginoide|"));
            f.PostReg(QString::number(13000004 + day * 10), ref + QStringLiteral("|Tabla:Valores|17000001:98|"));
        }
        f.CargarPacienteID(QStringLiteral("12000001"), false);
        // The page of the run, as the start-up creates it.
        context->moduleHooks().filePageWindow->create();
        page = CurrentFilePage(*context);
        for (const PageElement& e : page->page().elements())
            if (e.isHeader())
                context->appIni().WriteInteger(QStringLiteral("ChdScroll"), e.name + QStringLiteral("_Tag"), 0);
        page->page().LeeEstadoSecciones(context->appIni());
        page->widget()->resize(1400, 700);
        page->widget()->show();
        QApplication::processEvents();
        context->moduleHooks().patientState->setFechaRegistroSel(46300);
        page->Rellenar(false);
        page->RecolocaBandejas(true, true);
    }
};

Page& SharedPage()
{
    static Page page;
    return page;
}

void BM_ScrollStep(benchmark::State& state)
{
    FilePageView& page = *SharedPage().page;
    int offset = -300;
    for (auto _ : state) {
        page.SetOffset(offset);
        offset = offset == -300 ? -301 : -300;
        benchmark::DoNotOptimize(page.page().SbxOfsetY);
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

void BM_RefillAndRepaint(benchmark::State& state)
{
    FilePageView& page = *SharedPage().page;
    for (auto _ : state) {
        page.Rellenar(true);
        page.RecolocaBandejas(true, true);
    }
}
BENCHMARK(BM_RefillAndRepaint)->Unit(benchmark::kMillisecond);

// Every help and explanatory text kept apart from the page, measured and
// painted with the patient's values (the variables read the page state).
void BM_HiddenTexts(benchmark::State& state)
{
    FilePageView& page = *SharedPage().page;
    for (auto _ : state) {
        for (const PageElement& e : HiddenPageElements())
            benchmark::DoNotOptimize(page.PintaElementoOculto(e.name, 0));
    }
}
BENCHMARK(BM_HiddenTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
