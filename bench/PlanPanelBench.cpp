// The objectives plan panel of the record editor on a demo patient: one step
// of a marker drag (the row posted and the whole plan computed again, the
// three summaries and both target charts painted again). A mouse move comes
// every few milliseconds, so a step must stay well under a frame (16 ms).
#include "app/ProgramContext.h"
#include "core/DateText.h"
#include "patients/DemoPatients.h"
#include "patients/ui/PnlPlanDeObjetivos.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitFrameBioText.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Panel
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    std::unique_ptr<TDlgEditComun> editor;
    TPnlPlanDeObjetivos* panel = nullptr;

    Panel()
    {
        CargaIconosVectoriales();
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        const QStringList ids = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles,
                                                   EncodeDate(2026, 12, 18));
        context->moduleHooks().filePageWindow->create();
        context->facade().CargarPacienteID(ids.first(), false);
        editor = NewRecordEditor(*context);
        editor->Now = [] { return EncodeDateTime(2026, 12, 18, 10, 0, 0, 0); };
        panel = static_cast<TPnlPlanDeObjetivos*>(editor->Section(QStringLiteral("PnlPlanDeObjetivos")));
        editor->Prepare(QStringLiteral("Plan de Objetivos"), 0);
        editor->resize(900, 640);
        editor->show();
        QApplication::processEvents();
    }
};

Panel& SharedPanel()
{
    static Panel panel;
    return panel;
}

void BM_DragStep(benchmark::State& state)
{
    Panel& p = SharedPanel();
    TPlanChartImage& chart = *p.panel->PtPdoPeso;
    const QRect marker = p.panel->Marks.zona[2];
    const int x = marker.center().x(), y = marker.center().y();
    p.panel->PtPdoPesoMouseMove(chart, x, y, Qt::NoButton, Qt::NoModifier);
    p.panel->PtPdoPesoMouseDown(chart, x, y);
    int dx = 1;
    for (auto _ : state) {
        p.panel->PtPdoPesoMouseMove(chart, x + dx, y, Qt::LeftButton, Qt::NoModifier);
        dx = -dx;
        // The three frames paint now (the charts already did).
        for (TFrameBioText* frame : {p.panel->FbtActual, p.panel->FbtObj, p.panel->FbtPlan})
            frame->repaint();
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
