// The diet window's lower panel and pictures (goal: under 16 ms each):
// - the recipe list of a 10,000-recipe bank filled and laid out with the
//   cells in view painted, and one wheel step (6 pixels) with the list
//   shown again as the screen would;
// - the distribution chart filled (each of 31 days evaluated on its own
//   over 30 premise rows) and painted;
// - the food pyramid painted.
#include "app/ProgramContext.h"
#include "diet/BankSchema.h"
#include "diet/DistributionChart.h"
#include "diet/GeneratorBank.h"
#include "diet/ModuleEvaluation.h"
#include "diet/PyramidChart.h"
#include "diet/ui/LowerPanelFrame.h"
#include "diet/ui/UnitFrameLista.h"
#include "diet/ui/DietWindowView.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"

#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

GeneratorBank& banco(int recetas)
{
    static std::map<int, std::unique_ptr<GeneratorBank>> bancos;
    auto& b = bancos[recetas];
    if (!b)
        b = std::make_unique<GeneratorBank>(recetas, 2026);
    return *b;
}

// The diet window of the program on a copy of the 10,000-recipe bank (as
// the data root's default bank) showing all recipes.
struct VentanaDeRecetas
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    DietWindowView* w = nullptr;
    TFrameLista* lista = nullptr;

    VentanaDeRecetas()
    {
        GeneratorBank& b = banco(10000);
        // Closed, the bank file holds every row.
        if (b.vm->estaAbierta())
            b.vm->CloseBDA();
        QDir(root.path()).mkpath(QStringLiteral("Bancos"));
        const QString fichero = QDir(root.path()).filePath(QStringLiteral("Bancos/Estandar2022.VM11B"));
        QFile::copy(QDir(b.dir.path()).filePath(QStringLiteral("Generador.VM11B")), fichero);
        ResetProgramState();
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        context->moduleHooks().dietWindow->create();
        w = CurrentDietWindow(*context);
        w->widget()->resize(1600, 1000);
        w->widget()->show();
        w->SetElegirEnMenu([](const QString&, const QStringList&, const QList<bool>&) { return 2; });
        w->BtnListaClick(true);
        QApplication::processEvents();
        lista = w->PanelInferior()->FlaRecetas();
    }
};

void BM_RecipeList10kFillAndPaint(benchmark::State& state)
{
    VentanaDeRecetas v;
    for (auto _ : state) {
        v.lista->Llenar();
        v.lista->Pintar();
        benchmark::DoNotOptimize(v.lista->CeldasPintadas());
    }
    state.counters["recipes"] = double(v.lista->Lista.size());
    state.counters["cells_painted"] = double(v.lista->CeldasPintadas());
}
BENCHMARK(BM_RecipeList10kFillAndPaint)->Unit(benchmark::kMillisecond);

void BM_RecipeList10kWheelStep(benchmark::State& state)
{
    VentanaDeRecetas v;
    double y = 0;
    double paso = -6;
    const double fondo = std::min(0, v.lista->height() - v.lista->Geometria().Bitmap().height());
    for (auto _ : state) {
        if (y + paso < fondo || y + paso > 0)
            paso = -paso;
        y += paso;
        v.lista->SetOffsets(0, y);
        benchmark::DoNotOptimize(v.lista->Captura());
    }
}
BENCHMARK(BM_RecipeList10kWheelStep)->Unit(benchmark::kMillisecond);

void BM_DistributionChart31x30FillAndPaint(benchmark::State& state)
{
    GeneratorBank& b = banco(2000);
    TVM_Q11& vm = *b.vm;
    std::vector<tComidaQ11> comidas(30);
    std::vector<int> grupos;
    for (int h = 0; h < 30; ++h) {
        comidas[size_t(h)] = tComidaQ11(h % 6);
        grupos.push_back(b.bank.groupIds[h % b.bank.groupIds.size()]);
    }
    vm.Dieta = GeneratorBank::diet(31, comidas, grupos);
    const NutrientMatrix& matrix = vm.matrizNutrientes();
    int n = 0;
    for (auto& day : vm.Dieta.Platos)
        for (tPlato& p : day) {
            p.Receta = matrix.recipeId((n++ * 104729) % matrix.recipeCount());
            p.Gramos = 50 + n % 150;
        }
    vm.CCA.clear();
    const QStringList& columns = BankSchema::nutrientColumns();
    for (int i = 0; vm.CCA.size() < 30; ++i) {
        tCcaRegQ11 r;
        r.Nut.Id = 100 + i;
        r.Nut.Campo = columns[i];
        r.Nut.Nombre = columns[i];
        r.Min = 10;
        r.Max = 400;
        vm.CCA.push_back(r);
    }
    QImage imagen(QSize(1200, 220), QImage::Format_ARGB32_Premultiplied);
    tFocos focos;
    const bool soloPintar = state.range(0) == 1;
    const DistributionChart::Datos llenos =
        DistributionChart::Llenar(vm.Dieta, vm.CCA, vm.matrizNutrientes(), opcionesDeEvaluacion(vm), 31);
    for (auto _ : state) {
        const DistributionChart::Datos d = soloPintar ? llenos :
            DistributionChart::Llenar(vm.Dieta, vm.CCA, vm.matrizNutrientes(), opcionesDeEvaluacion(vm), 31);
        ImageCanvas canvas(imagen);
        DistributionChart::Pintar(canvas, d, vm.CCA, 0, 3, focos, Qt::white, [](const QString& s) { return s; });
        benchmark::DoNotOptimize(focos.Count());
    }
    state.counters["zones"] = double(focos.Count());
}
// Argument 0: fill and paint; 1: paint alone (a hover). The chart draws its
// shapes on a worker of the thread pool: the time is the wall time, since the
// calling thread's processor time leaves that part out.
BENCHMARK(BM_DistributionChart31x30FillAndPaint)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PyramidPaint(benchmark::State& state)
{
    QImage imagen(QSize(1100, 700), QImage::Format_ARGB32_Premultiplied);
    const std::array<double, 7> shares{30, 25, 15, 12, 8, 5, 5};
    tFocos zonas;
    for (auto _ : state) {
        ImageCanvas canvas(imagen);
        PyramidChart::Pintar(canvas, shares, zonas, Qt::white, QFont(),
                             [](const QString& k, const QString& d) { return d.isEmpty() ? k : d; });
        benchmark::DoNotOptimize(zonas.Count());
    }
}
BENCHMARK(BM_PyramidPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
