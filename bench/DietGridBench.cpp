// A full repaint of a 31-day grid of 30 meal columns into an image: the goal
// is one frame (16 ms). Measured without any cache, every cell laid out and
// painted anew, with names long enough to be hyphenated over several lines;
// and through the cell pictures the grid frame keeps.
#include "diet/DietGridPainter.h"
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <benchmark/benchmark.h>

namespace {

struct Grid
{
    TDieta_Q11 dieta;
    DietGridBank bank;
    DietGridPaintContext ctx;

    Grid(bool abreviado)
    {
        const char* names[] = {"Garbanzos estofados con espinacas", "Arroz blanco", "Pechuga de pavo con judías verdes",
                               "Crema de calabaza", "Yogur natural con nueces", "Ensalada de pepino y tomate"};
        for (int i = 0; i < 6; ++i) {
            DietGridRecipe r;
            r.Nombre = QString::fromUtf8(names[i]);
            r.Color = 0x00A0FF + i * 0x101000;
            bank.addRecipe(100 + i, r);
            bank.addGroup(10 + i, QStringLiteral("Grupo de platos %1").arg(i));
        }
        for (int c = 0; c < 30; ++c)
            dieta.Comidas.push_back(tComidaQ11(c / 3));
        dieta.Platos.assign(31, std::vector<tPlato>(30));
        for (int d = 0; d < 31; ++d)
            for (int c = 0; c < 30; ++c) {
                tPlato& p = dieta.Platos[size_t(d)][size_t(c)];
                p.Grupo = 10 + (d + c) % 6;
                p.Receta = 100 + (d * 7 + c) % 6;
                p.Gramos = 100 + d + c;
                p.Bloqueado = (d + c) % 2;
                p.Nota = (d + c) % 5 == 0 ? QStringLiteral("Sin sal") : QString();
                p.Selected = d % 7 == 0;
            }
        ctx.dieta = &dieta;
        ctx.bank = &bank;
        ctx.geo.nDias = 31;
        ctx.geo.nComidas = 30;
        ctx.opciones.ModoAbreviado = abreviado;
        ctx.font.setPointSize(10);
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        ImageCanvas m(probe);
        const QSize cell = TamanoCelda(m.metrics().width(ctx.font, QStringLiteral("M")), m.metrics().height(ctx.font), abreviado);
        ctx.geo.celdaAncho = cell.width();
        ctx.geo.celdaAlto = cell.height();
    }
};

void FullRepaint(benchmark::State& state)
{
    CargaIconosVectoriales();
    Grid g(state.range(0) != 0);
    QImage image(g.ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
    tFocos focos;
    for (auto _ : state) {
        focos.Empty();
        ImageCanvas canvas(image);
        DietGridPaint::PintarCeldas(canvas, g.ctx, focos);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = 31 * 30;
}
BENCHMARK(FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The grid frame's repaint: cell pictures kept by content, so a repaint with
// nothing changed copies them; one changed cell per repaint is laid out anew.
void CachedRepaint(benchmark::State& state)
{
    CargaIconosVectoriales();
    Grid g(false);
    QImage image(g.ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
    tFocos focos;
    DietGridCellCache cache;
    cache.PintarCeldas(image, g.ctx, focos);
    int n = 0;
    for (auto _ : state) {
        if (state.range(0) != 0)
            g.dieta.Platos[size_t(n % 31)][size_t(n % 30)].Gramos += 1;
        ++n;
        focos.Empty();
        cache.PintarCeldas(image, g.ctx, focos);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(CachedRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
