// A full repaint of a 31-day grid of 30 meal columns into an image: the goal
// is one frame (16 ms). Measured without any cache, every cell laid out and
// painted anew, with names long enough to be hyphenated over several lines;
// through the cell cache the grid frame keeps; and the first paint of what a
// 1600 x 1000 window shows of it with nothing kept from before (an empty
// cache, no lines of names), beside QPainter drawing the same cells.
#include "diet/DietGridPainter.h"
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/UnitGlobal_GR32.h"

#include "BenchFigures.h"

#include <QPainter>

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

// Every cell of the 31 x 30 grid with nothing kept from before, through the
// grid frame's painter (a new cache, new lines of names each time):
// what reading the whole bitmap costs (ImagenCeldas), against FullRepaint.
void FullPaintNothingKept(benchmark::State& state)
{
    CargaIconosVectoriales();
    Grid g(false);
    QImage image(g.ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
    tFocos focos;
    for (auto _ : state) {
        DietGridCellCache cache;
        focos.Empty();
        cache.PintarCeldas(image, g.ctx, focos);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(FullPaintNothingKept)->Unit(benchmark::kMillisecond);

// The grid frame's repaint: what each cell shows is kept by content, so a
// repaint with nothing changed leaves the cells as they are; one changed cell
// per repaint is laid out anew.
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

// The first paint of the cells a 1600 x 1000 diet window shows (the window
// less its bars and panels: 1400 x 820 of cells), with nothing kept from
// before: a new cache and new lines of names each time. The anchor is
// QPainter drawing the same cells' content (plate, four icons, the lines of
// the two names, already laid out) straight into the image.
void FirstPaintInView1600x1000(benchmark::State& state)
{
    CargaIconosVectoriales();
    Grid g(false);
    QImage image(g.ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
    const QRect view(0, 0, 1400, 820);
    tFocos focos;

    // The anchor's content, prepared untimed.
    struct Cell
    {
        QRect box;
        QColor plate;
        QStringList group, recipe;
        int step = 0;
    };
    std::vector<Cell> cells;
    QtFontMetrics metrics;
    const int L = int(std::lround(metrics.height(g.ctx.font) * 1.4));
    QImage icon(L, L, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        ImageCanvas c(icon);
        DlgVectorRenders()->RenderIcon(c, QStringLiteral("Dieta_Candado"), L, L, 0, 0, false, false);
    }
    for (int d = 0; d < g.ctx.geo.nDias; ++d)
        for (int c = 0; c < g.ctx.geo.nComidas; ++c) {
            const QRect box(g.ctx.geo.origenCelda(d, c), QSize(g.ctx.geo.celdaAncho, g.ctx.geo.celdaAlto));
            if (!view.intersects(box))
                continue;
            const tPlato& p = g.dieta.Platos[size_t(d)][size_t(c)];
            const int W = box.width() - 6, H = box.height() - 6;
            Cell cell{box, ColorToQColor(DietGridPaint::ColorBase(g.ctx, p)), {}, {}, 0};
            const ParrafoSilabeado a = ComponeParrafoSilabeado(metrics, g.ctx.font, W - L - 16, H - 14,
                                                               DietGridPaint::TextoGrupo(g.ctx, p));
            const ParrafoSilabeado b = ComponeParrafoSilabeado(metrics, g.ctx.font, W - L - 18, H - 18,
                                                               DietGridPaint::TextoReceta(g.ctx, p));
            cell.group = a.lineas;
            cell.recipe = b.lineas;
            cell.step = a.paso;
            cells.push_back(cell);
        }
    const auto anchor = [&] {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(g.ctx.font);
        for (const Cell& c : cells) {
            p.fillRect(c.box, Qt::white);
            p.setPen(Qt::NoPen);
            p.setBrush(c.plate);
            p.drawRoundedRect(QRectF(c.box.left() + 1, c.box.top() + 1, c.box.width() - 8, c.box.height() - 8), 3, 3);
            for (int k = 0; k < 4; ++k)
                p.drawImage(c.box.left() + c.box.width() - 13 - L, c.box.top() + 7 + k * (L * 7 / 10), icon);
            p.setPen(Qt::black);
            int y = c.box.top() + 7 + int(metrics.ascent(g.ctx.font));
            for (const QString& line : c.group + c.recipe) {
                p.drawText(QPointF(c.box.left() + 9, y), line);
                y += c.step;
            }
        }
    };
    const auto ours = [&] {
        DietGridCellCache cache;
        focos.Empty();
        cache.PintarCeldas(image, g.ctx, focos, view);
    };
    bench::Figures figures;
    for (auto _ : state)
        figures.round(ours, anchor);
    figures.report(state);
    state.counters["cells"] = double(cells.size());
}
BENCHMARK(FirstPaintInView1600x1000)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
