// The file page's line charts repainted at page size: a trend chart over
// 300 visits (single and stacked) and the growth percentile chart of a
// child with a value every month for ten years. A page repaints the charts
// it shows, so each must stay well below a frame (16 ms).
#include "charts/FakeChartContext.h"
#include "charts/LineChart.h"
#include "core/DateText.h"
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>

#include <cmath>

namespace {

// Stands in for the patient's data: the trend chart gets the visits as they are, and the
// percentile chart looks up one weight at a time.
class BenchSource : public LineChartSource
{
public:
    std::vector<TrendVisit> visits;
    std::vector<std::pair<TDateTime, double>> weights; // newest first

    std::vector<TrendVisit> Tendencias() override { return visits; }
    // Returns the first weight whose day lies within desde and hasta, both included. As the vector
    // runs newest first, that is the latest one in the span. With no match, or for an item other
    // than Peso, both the value and fecha come back as 0.
    double BuscaValor(const QString& item, TDateTime desde, TDateTime hasta, TDateTime& fecha) override
    {
        fecha = 0;
        if (item != QStringLiteral("Peso"))
            return 0;
        for (const auto& [day, value] : weights)
            if (day >= desde && day <= hasta) {
                fecha = day;
                return value;
            }
        return 0;
    }
};

void BM_Trend(benchmark::State& run, const QString& valor)
{
    FakeChartContext c;
    c.size = QSize(469, 177);
    c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Lineas"), QStringLiteral("Modo=Tendencias"),
               QStringLiteral("Valor=") + valor};
    BenchSource src;
    const TDateTime start = EncodeDate(2020, 1, 1);
    for (int i = 0; i < 300; ++i) {
        // A slow fall with a ripple of at most 1 either way: the straight part goes from 90 at the
        // first visit to 75.05 at the last.
        const double w = 90 - i * 0.05 + std::sin(i / 7.0);
        // Visits are five days apart, so the last falls 1,495 days after the first.
        src.visits.push_back({start + i * 5, {w, w * 0.3, w * 0.45, w * 0.5, 16 + std::sin(i / 9.0), 6.2}});
    }
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        image.fill(Qt::white);
        // Emptied before every repaint so that zones from an earlier pass cannot pile up in the
        // shared context.
        c.zones.clear();
        ImageCanvas canvas(image);
        PintarGraficoLineas(c, canvas, src);
    }
}

void BM_Percentile(benchmark::State& run)
{
    FakeChartContext c;
    c.size = QSize(329, 174);
    c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Lineas"), QStringLiteral("Modo=PPPeso")};
    const TDateTime born = EncodeDate(2014, 1, 1);
    c.state.Ficha_FechaEnQueNacio = born;
    c.state.Ficha_EsMasculino = true;
    BenchSource src;
    // Counts down to keep the newest-first order that BuscaValor relies on: 121 values, from 39.5
    // on day 3,648 to 3.5 on the day of birth.
    for (int month = 120; month >= 0; --month)
        src.weights.push_back({born + month * 30.4, 3.5 + month * 0.3});
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        image.fill(Qt::white);
        ImageCanvas canvas(image);
        PintarGraficoLineas(c, canvas, src);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Registered by hand because BM_Trend takes a second argument, which the lambda supplies.
    // Registration has to come before the run below.
    benchmark::RegisterBenchmark("BM_LineChart/Trend300/Peso",
                                 [](benchmark::State& run) { BM_Trend(run, QStringLiteral("Peso")); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LineChart/Trend300/Mixto",
                                 [](benchmark::State& run) { BM_Trend(run, QStringLiteral("Mixto")); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LineChart/Percentile/PPPeso", BM_Percentile)->Unit(benchmark::kMillisecond);
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
