// The patient report on the first demo patient:
// - opening the dialog: the content tree, the header settings, the saved
//   report and the selection (goal: under 200 ms);
// - the full report prepared and written as a PDF at quality "Media" and
//   "Alta" (goal: under 2 s).
#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "patients/DemoPatients.h"
#include "platform/report/PdfExport.h"
#include "reports/ui/UnitDlgPersonalizarInformes.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString Completo = QStringLiteral(
    "|CbxPortada:1|TiFichaPaciente:1|CbxMF:1|TiControlDePeso:1|TitCC1:1|TiCCS:1|MdSegmentalHomo:1|TiAntropometria:1|"
    "TiRiesgo:1|TiPlanDeObjetivos:1|CbxValores:1|CbxFirma:1|TiTablaDeDatos:1|Evolutivo_<Actual>:1|CbxMRCV:1|CbxMCCS:1|"
    "CbxMCCtarvex:1|PtFotoPaciente:1|PtDatosPersonales:1|TxtTitulo:Control|");

struct Program
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    std::unique_ptr<TFrmMDI> window;
    TDlgPersonalizarInformes* dlg = nullptr;

    Program()
    {
        CargaIconosVectoriales();
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        const QStringList ids =
            DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
        window = std::make_unique<TFrmMDI>(*context);
        window->resize(1500, 900);
        context->moduleHooks().filePageWindow->create();
        context->facade().CargarPacienteID(ids.first(), true);
        window->show();
        QApplication::processEvents();
        // The dialog reports on the file page of the run, created above.
        dlg = &DlgPersonalizarInformes(*context);
        dlg->abrirFichero = [](const QString&) {};
    }
    ~Program() { window.reset(); }
};

void BM_OpenDialogOnADemoPatient(benchmark::State& state)
{
    Program p;
    for (auto _ : state) {
        p.dlg->PrepararMostrar();
        p.dlg->AplicarCambios();
    }
}
BENCHMARK(BM_OpenDialogOnADemoPatient)->Unit(benchmark::kMillisecond);

void BM_FullReportToPdf(benchmark::State& state)
{
    Program p;
    QTemporaryDir out;
    const QString file = QDir(out.path()).filePath(QStringLiteral("informe.pdf"));
    p.dlg->pedirFicheroPdf = [file](const QString&) { return file; };
    p.dlg->LlenarContenido();
    p.dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    p.dlg->BtnCalidadGraficos->HelpContext = int(state.range(0));
    p.dlg->Estilo_Estilo = Completo;
    p.dlg->GetSetEstiloString(true);
    p.dlg->AplicarCambios();
    for (auto _ : state)
        p.dlg->BtnAClick(p.dlg->BtnVrPDF);
}
BENCHMARK(BM_FullReportToPdf)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
