// The generator inside the diet window (offscreen, 1600 x 1000) on the demo
// diet with a premise no diet can meet, so that the run goes on: how much of
// the engine's own speed the window keeps while it paints the kept changes,
// animates its icon and shows the score every 100 ms. The share of a core
// the run gets (goal: 0.9 or more) is the clock time spent in the run's
// slices over the clock time of the run, from half a second after its start
// (the start builds the exclusion tables once) to its end. Beside it, as our figure and its
// anchor: the time the window takes for 3 s worth of the run, and the time
// the engine alone takes for the same run (same diet, same seed) up to the
// same number of candidate evaluations, with their ratio anchor / ours. The
// process's CPU time over the window's run is reported too.
#include "app/ProgramContext.h"
#include "diet/DemoData.h"
#include "diet/DietWorkspace.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietWindowView.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "support/DemoBank.h"
#include "support/GuiBenchmarkMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int RunMs = 3000;
constexpr quint64 Seed = 7;

// The program on a seeded demo root with its diet window, as the shell opens
// it: the demo bank connected and the demo diet loaded.
struct DemoProgram
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    DietWindowView* window = nullptr;

    DemoProgram()
    {
        ResetProgramState();
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        DietWindowHook* dieta = context->moduleHooks().dietWindow;
        dieta->create();
        dieta->loadDiet(DemoData::DietPath, false);
        window = CurrentDietWindow(*context);
    }
    ~DemoProgram()
    {
        if (window)
            delete window->widget();
        context.reset();
        ResetProgramState();
    }
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_GeneratorInTheWindow(benchmark::State& state)
{
    DemoProgram program;
    DietWindowView& w = *program.window;
    w.SetSemilla([] { return Seed; });
    program.context->moduleHooks().dietWindow->present(QDir(program.root.path()).filePath(DemoData::DietPath),
                                                        QStringLiteral("Bench"));
    w.widget()->resize(1600, 1000);
    w.widget()->show();
    w.Modulo()->CCA[0].Min = 9000;
    w.Modulo()->CCA[0].Max = 9001;
    w.CalculaYRepinta();
    w.SetMsSinMejora(1000000);
    const TDieta_Q11 start = w.Modulo()->Dieta;
    const tArrayCCa premises = w.Modulo()->CCA;

    double ours = 0, anchor = 0, cpu = 0, rate = 0, share = 0;
    for (auto _ : state) {
        w.Modulo()->Dieta = start;
        w.Modulo()->CCA = premises;
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = processCpuSeconds();
        w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
        // The share is taken once the run is under way (its start builds
        // the exclusion tables and opens the status window).
        double busyAtMark = 0, wallAtMark = 0;
        QTimer::singleShot(500, w.widget(), [&] {
            busyAtMark = w.Ejecucion() ? w.Ejecucion()->nsEnPasos() / 1e9 : 0;
            wallAtMark = wall.nsecsElapsed() / 1e9;
        });
        QEventLoop loop;
        QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
        loop.exec();
        const long long inWindow = w.Ejecucion() ? w.Ejecucion()->generador().cuentas().evaluacionesCelda : 0;
        const double busy = w.Ejecucion() ? w.Ejecucion()->nsEnPasos() / 1e9 : 0;
        ours = wall.nsecsElapsed() / 1e9;
        share = (busy - busyAtMark) / (ours - wallAtMark);
        cpu = (processCpuSeconds() - cpuBefore) / ours;
        rate = inWindow / ours;
        w.PararAutomata();
        QApplication::processEvents();

        w.Modulo()->Dieta = start;
        w.Modulo()->CCA = premises;
        DietCaches caches(*w.Modulo());
        QElapsedTimer t;
        t.start();
        GeneratorRun alone(*w.Modulo(), caches, DietSettings{}, GeneratorMode::Flex, 1, Seed);
        while (alone.generador().cuentas().evaluacionesCelda < inWindow && alone.step(400)) {
        }
        anchor = t.elapsed() / 1000.0;
        alone.stop();
    }
    state.counters["ours_s"] = ours;
    state.counters["anchor_s"] = anchor;
    state.counters["ratio"] = ours > 0 ? anchor / ours : 0;
    state.counters["share_of_a_core"] = share;
    state.counters["evaluations_per_s_in_window"] = rate;
    state.counters["process_cpu_share"] = cpu;
}
BENCHMARK(BM_GeneratorInTheWindow)->Iterations(3)->Unit(benchmark::kSecond);

// The demo diet with its own premises, the engine driven as the window
// drives it (a score look every 100 ms of its work): the score it ends on
// and the CPU time it takes, over seeds 1 to 8 (goal: 100 within 0.2 s).
void BM_DemoDietToTheStopScore(benchmark::State& state)
{
    DemoProgram program;
    DietWindowView& w = *program.window;
    const TDieta_Q11 start = w.Modulo()->Dieta;
    for (auto _ : state) {
        double worst = 100, slowest = 0;
        for (quint64 seed = 1; seed <= 8; ++seed) {
            w.Modulo()->Dieta = start;
            DietCaches caches(*w.Modulo());
            const double cpu0 = processCpuSeconds();
            GeneratorRun run(*w.Modulo(), caches, DietSettings{}, GeneratorMode::Flex, 1, seed);
            double score = 0;
            while (run.stepFor(400, 100) && (score = run.score()) <= AciertoParaParar
                   && processCpuSeconds() - cpu0 < 10) {
            }
            slowest = std::max(slowest, processCpuSeconds() - cpu0);
            run.stop();
            worst = std::min(worst, run.score());
        }
        state.counters["score_worst"] = worst;
        state.counters["cpu_s_slowest"] = slowest;
    }
}
BENCHMARK(BM_DemoDietToTheStopScore)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
