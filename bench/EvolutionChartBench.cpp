// The evolution chart repainted with three series over 300 visits: on the
// page's frame size (616 x 218) for each chart type, where a paint follows
// every hover and drag step and must stay below a frame (16 ms), and at the
// report's scale (s = 3 on a 3100-pixel image).
#include "charts/EvolutionChart.h"
#include "core/DateText.h"
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>

#include <cmath>

namespace {

// Three series over 300 visits a week apart, newest first, with a gap in
// the second series every fifth visit.
void Fill(EvolutionChart& g)
{
    g.Campos = {{QStringLiteral("Peso"), QStringLiteral("Peso"), 0x3030C0, QStringLiteral("kg")},
                {QStringLiteral("Cintura"), QStringLiteral("Cintura"), 0xC05020, QStringLiteral("cm")},
                {QStringLiteral("MG"), QStringLiteral("Masa Grasa"), 0x20A040, QStringLiteral("%")}};
    const TDateTime newest = EncodeDate(2026, 12, 1);
    g.TD.clear();
    for (int k = 0; k < 300; ++k) {
        EvolutionChart::tDiaTD d;
        d.Dia = newest - 7 * k;
        d.Valores = {80 + 5 * std::sin(k / 10.0), k % 5 ? 90 + 3 * std::cos(k / 7.0) : 0, 25 + std::sin(k / 5.0)};
        g.TD.push_back(d);
    }
    g.SelectedDay = newest - 70 + 0.99999;
}

void BM_Repintar(benchmark::State& run, int type, int escala, QSize size)
{
    EvolutionChart g;
    g.TipoDeGrafico = type;
    g.Scale = escala;
    g.ImageSize = size;
    g.Titulo = QStringLiteral("Evolución");
    Fill(g);
    g.Escalar(-1);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        ImageCanvas canvas(image);
        g.Repintar(canvas);
        benchmark::DoNotOptimize(g.Zonas.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int type = 0; type <= 7; ++type)
        benchmark::RegisterBenchmark(("BM_Repintar/616x218/type" + std::to_string(type)).c_str(),
                                     [type](benchmark::State& run) { BM_Repintar(run, type, 1, QSize(616, 218)); })
            ->Unit(benchmark::kMillisecond);
    for (int type : {0, 1})
        benchmark::RegisterBenchmark(("BM_Repintar/3100x1100/s3/type" + std::to_string(type)).c_str(),
                                     [type](benchmark::State& run) { BM_Repintar(run, type, 3, QSize(3100, 1100)); })
            ->Unit(benchmark::kMillisecond);
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
