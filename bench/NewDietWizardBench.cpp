// The new-diet wizard on the demo root, offscreen:
// - opening it: the form created, its showing step (types, exclusions,
//   energy) and its first paint (goal under 200 ms);
// - creating and saving a 42-day diet from the "Normal" type through the
//   wizard's "Crear Dieta" (goal under 500 ms).
#include "app/ProgramContext.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgDieta3ABS.h"
#include "diet/ui/DietWindowView.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "support/DemoBank.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The program on a seeded demo root with its diet window on the demo bank.
struct Root
{
    Root()
    {
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        context->moduleHooks().dietWindow->create();
        window = CurrentDietWindow(*context);
    }
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    DietWindowView* window = nullptr;
};

Root& demo()
{
    static Root r;
    return r;
}

void BM_OpenWizard(benchmark::State& state)
{
    DietWindowView& w = *demo().window;
    for (auto _ : state) {
        const std::unique_ptr<TDlgDieta3ABS> dlg = w.NuevoAsistente(nullptr);
        dlg->Preparar();
        const QPixmap shot = dlg->grab();
        benchmark::DoNotOptimize(shot.width());
    }
}
BENCHMARK(BM_OpenWizard)->Unit(benchmark::kMillisecond);

void BM_Create42DayDiet(benchmark::State& state)
{
    DietWindowView& w = *demo().window;
    const std::unique_ptr<TDlgDieta3ABS> asistente = w.NuevoAsistente(nullptr);
    TDlgDieta3ABS& dlg = *asistente;
    dlg.Preparar();
    dlg.NewNumDias = 42;
    int n = 0;
    for (auto _ : state) {
        const QString nombre = QStringLiteral("Bench %1").arg(n++);
        dlg.pedirNombreFichero = [nombre](const QString&) { return std::optional<QString>(nombre); };
        if (!dlg.Crear())
            state.SkipWithError("not created");
        state.PauseTiming();
        QFile::remove(QDir(demo().root.path()).filePath(QStringLiteral("DietasCarpeta/") + nombre + QStringLiteral(".VM11D")));
        state.ResumeTiming();
    }
    state.counters["days"] = w.Modulo()->Dieta.GetNumDias();
}
BENCHMARK(BM_Create42DayDiet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
