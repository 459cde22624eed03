// Rendering the main window's icon set: cold (every icon drawn from its
// text) and from the cache (only blitted), as a repaint of the main window
// and its menu bar asks for them.
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <benchmark/benchmark.h>

namespace {

// The icons of the main window's menu bar, title bar and painted buttons.
const char* const kMainWindowIcons[] = {
    "Pacientes", "Agenda", "Informes", "Estadísticas", "Utilidades", "Configurar", "Soporte", "Añadir", "Lupa",
    "Email", "WhatsApp", "NuevoPaciente", "Corvista", "Ferlune", "Gestión_de_caja", "Novedades", "Ayuda",
    "BarraIzquierda", "BarraDerecha", "BarraAbajo", "NubeAzul", "Sincronizar", "Salir", "On", "Off",
    "BolaVerde", "BolaRoja", "Informes+Fade+_Llave", "Sim_Hombre", "Ayuda_Rojo",
};
constexpr int kSizes[] = {24, 33};

TDlgVectorRenders& renderer()
{
    CargaIconosVectoriales();
    return *DlgVectorRenders();
}

void paintIconSet(TDlgVectorRenders& renders, Canvas& canvas)
{
    int x = 0;
    for (int size : kSizes)
        for (const char* name : kMainWindowIcons) {
            renders.RenderIcon(canvas, QString::fromUtf8(name), size, size, x % 1000, (x / 1000) * 40, false, false);
            x += size + 2;
        }
}

void BM_MainWindowIconsCold(benchmark::State& state)
{
    TDlgVectorRenders& renders = renderer();
    ImageCanvas canvas(QSize(1000, 120));
    for (auto _ : state) {
        renders.LiberaRenders();
        paintIconSet(renders, canvas);
    }
    state.SetItemsProcessed(state.iterations() * std::size(kMainWindowIcons) * std::size(kSizes));
}
BENCHMARK(BM_MainWindowIconsCold)->Unit(benchmark::kMicrosecond);

void BM_MainWindowIconsCached(benchmark::State& state)
{
    TDlgVectorRenders& renders = renderer();
    ImageCanvas canvas(QSize(1000, 120));
    paintIconSet(renders, canvas);
    for (auto _ : state)
        paintIconSet(renders, canvas);
    state.SetItemsProcessed(state.iterations() * std::size(kMainWindowIcons) * std::size(kSizes));
}
BENCHMARK(BM_MainWindowIconsCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
