// The practice statistics on a data file written by the practice generator
// (100,000 cash entries; 25,000 patients with about 75,000 visits): each
// statistic computed over it (goal: under 1 s), and a chart repaint as a
// hover over the pie repaints it (goal: under 16 ms).
#include "core/DateText.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "practice/Statistics.h"
#include "practice/StatisticsChart.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"
#include "support/PracticeGenerator.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Store
{
    QTemporaryDir root;
    TData_Q11 data;

    Store()
    {
        data.OpenDatabaseTRV(root.path());
        PracticeSize size{25000, 3, 1, 100000, 77};
        size.clinical = true;
        GeneratePractice(data, size);
    }
};

Store& store()
{
    static Store s;
    return s;
}

void BM_Statistic(benchmark::State& state)
{
    Store& s = store();
    stats::Request r;
    r.tipo = int(state.range(0));
    r.agrupado = stats::PorMeses;
    r.bounds = stats::PeriodoBounds(stats::PeriodoTodo, 0, NowLocal());
    r.now = NowLocal();
    r.cortesImc = stats::CortesSinCeros(TBio().CortesImc[0]);
    r.roomNames = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    for (auto _ : state) {
        stats::CacheConsultas cache;
        const stats::Result result = stats::CalcularEstadistica(s.data, r, cache);
        state.counters["scanned"] = result.scanned;
    }
}
BENCHMARK(BM_Statistic)->DenseRange(0, stats::TipoCount - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PieRepaintOnHover(benchmark::State& state)
{
    stats::ChartData data{QStringLiteral("Estado IMC"), {}, {}};
    for (int i = 0; i < 8; ++i) {
        data.fields << QStringLiteral("Category %1").arg(i);
        data.values.push_back(100 + 37 * i);
    }
    stats::ChartStyle style{Qt::white, Qt::darkBlue, Qt::gray, Qt::black, Qt::red, QFont(QStringLiteral("Sans"), 9)};
    QImage image(1100, 470, QImage::Format_ARGB32_Premultiplied);
    tFocos zones;
    int x = 0;
    for (auto _ : state) {
        ImageCanvas canvas(image);
        stats::PintarEstadistica(canvas, data, stats::ChartKind::Pastel, 1, style, &zones, QPointF(400 + (x++ % 300), 250));
    }
}
BENCHMARK(BM_PieRepaintOnHover)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
