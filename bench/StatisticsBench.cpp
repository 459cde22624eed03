// The practice statistics on a data file written by the practice generator
// (100,000 cash entries; 25,000 patients with about 75,000 visits): each
// statistic computed over it (goal: under 1 s), and a chart repaint as a
// hover over the pie repaints it (goal: under 16 ms). Then the statistics
// of patients at three sizes (25,000 / 100,000 / 250,000 patients with four
// cash entries each; goal: under 2 s at the largest, and growing with the
// records), beside the anchor of the same run: one plain SQLite pass reading
// the text of every patient and patient record.
#include "core/DateText.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "practice/Statistics.h"
#include "practice/StatisticsChart.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"
#include "support/PracticeGenerator.h"

#include <QTemporaryDir>

#include <chrono>
#include <map>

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

// A data file of `patients` patients (three visits each on average) and four
// cash entries per patient, kept for the run.
TData_Q11& storeOf(int patients)
{
    struct Sized
    {
        QTemporaryDir root;
        TData_Q11 data;
    };
    static std::map<int, std::unique_ptr<Sized>> stores;
    auto& s = stores[patients];
    if (!s) {
        s = std::make_unique<Sized>();
        s->data.OpenDatabaseTRV(s->root.path());
        PracticeSize size{patients, 3, 1, patients * 4, 77};
        size.clinical = true;
        GeneratePractice(s->data, size);
    }
    return s->data;
}

void BM_PatientStatisticsBySize(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int patients = int(state.range(0));
    TData_Q11& data = storeOf(patients);
    for (auto _ : state) {
        // The anchor: the text of every patient and patient record, read once.
        auto t0 = Clock::now();
        qint64 bytes = 0;
        {
            auto lock = data.LockStore();
            db::Query q(data.Db(), QStringLiteral("SELECT Campos FROM Main WHERE Id BETWEEN 12000001 AND 13999999"));
            while (q.next())
                bytes += q.text(0).size();
        }
        const double anchor = std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(bytes);
        double worst = 0, total = 0;
        for (int tipo = stats::EdadPacientes; tipo < stats::TipoCount; ++tipo) {
            stats::Request r;
            r.tipo = tipo;
            r.bounds = stats::PeriodoBounds(stats::PeriodoTodo, 0, NowLocal());
            r.now = NowLocal();
            r.cortesImc = stats::CortesSinCeros(TBio().CortesImc[0]);
            stats::CacheConsultas cache;
            t0 = Clock::now();
            const stats::Result result = stats::CalcularEstadistica(data, r, cache);
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            benchmark::DoNotOptimize(result.values.data());
            state.counters["s_" + std::to_string(tipo)] = s;
            worst = std::max(worst, s);
            total += s;
        }
        state.counters["anchor_s"] = anchor;
        state.counters["worst_s"] = worst;
        state.counters["worst_over_anchor"] = worst / anchor;
        state.counters["worst_us_per_patient"] = worst * 1e6 / patients;
    }
}
BENCHMARK(BM_PatientStatisticsBySize)->Arg(25000)->Arg(100000)->Arg(250000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
