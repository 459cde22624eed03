// The clinical statistics on a data file written by the practice generator
// (20,000 patients, about 60,000 visits and 20,000 cash entries: some
// 100,000 records): the extracts rebuilt into the cache file (goal: under
// 2 s), one style of each family computed from them, and a chart frame
// repainted on hover (goal: under 16 ms).
#include "core/DateText.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "practice/ClinicalStatistics.h"
#include "practice/StatisticsFrame.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"
#include "support/PracticeGenerator.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times the way from practice data to a chart: the extracts rebuilt from the data or loaded back
// from the cache file, the table of a style computed from them, and a frame painted in full or for
// a hover. The benchmarks share one Store, generated on first use and outside the timed loops. Its
// constructor also fills the extracts, from which the style and frame benchmarks compute their
// tables, while the two extract benchmarks fill an object of their own and leave the shared one as
// it is.
struct Store
{
    QTemporaryDir root;
    TData_Q11 data;
    clinical::Extracts extracts;
    TBio bio;

    Store()
    {
        data.OpenDatabaseTRV(root.path());
        PracticeSize size{20000, 3, 1, 20000, 91};
        // Has to be set before GeneratePractice reads the size, and the data has to be generated
        // before CargarDatos takes the extracts from it.
        size.clinical = true;
        GeneratePractice(data, size);
        clinical::CargarDatos(data, clinical::CachePath(root.path()), true, extracts);
    }
};

Store& store()
{
    static Store s;
    return s;
}

void BM_RebuildExtracts(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        // A new object for each pass, so that every rebuild starts from empty extracts; freeing it
        // is part of the measured time.
        clinical::Extracts ex;
        clinical::RebuildExtracts(s.data, clinical::CachePath(s.root.path()), ex);
        state.counters["records"] = double(ex.pac.size() + ex.his.size() + ex.apu.size());
    }
}
BENCHMARK(BM_RebuildExtracts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadExtracts(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        clinical::Extracts ex;
        clinical::LoadExtracts(clinical::CachePath(s.root.path()), ex);
    }
}
BENCHMARK(BM_LoadExtracts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClinicalStyle(benchmark::State& state)
{
    Store& s = store();
    clinical::Request r;
    // The style comes from the Arg list of the registration below, which makes a separate run for
    // each of 12, 13, 21, 31 and 35.
    r.estilo = int(state.range(0));
    r.today = Today();
    r.bio = &s.bio;
    r.ocultarMonoCitas = false;
    for (auto _ : state) {
        const stats::FrameTable t = clinical::Calcular(s.extracts, r);
        state.counters["rows"] = double(t.rows.size());
    }
}
BENCHMARK(BM_ClinicalStyle)->Arg(12)->Arg(13)->Arg(21)->Arg(31)->Arg(35)->Unit(benchmark::kMillisecond);

void BM_ArrowFrameRepaintOnHover(benchmark::State& state)
{
    Store& s = store();
    clinical::Request r;
    r.estilo = 21;
    r.today = Today();
    r.bio = &s.bio;
    r.ocultarMonoCitas = false;
    stats::TFrameGrafico frame;
    frame.styleText = QStringLiteral("IdEstilo:21\nModo:Base\nFormatoX:0. kg");
    frame.font = QFont(QStringLiteral("Sans"), 9);
    frame.Cds = clinical::Calcular(s.extracts, r);
    QImage image(840, 470, QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends the canvas before the image is kept as the base of the hover copies.
        ImageCanvas canvas(image);
        frame.Repintar(canvas, image.width(), image.height(), true, true);
    }
    state.counters["zones"] = double(frame.Zonas.size());
    // As the window's frame does: the chart without the glow is kept and a
    // hover draws the glow over a copy of it.
    const QImage base = image;
    int x = 0;
    for (auto _ : state) {
        // The mouse moves along one row: x runs from 100 to 699 and then starts again at 100,
        // which stays inside the 840 x 470 image.
        frame.MouseMove(100 + (x++ % 600), 200);
        // QImage shares its pixels until one side is written to, so the real copy is made when
        // painting starts on shown. That copy belongs to the cost of a hover, and base keeps the
        // chart without the glow.
        QImage shown = base;
        ImageCanvas canvas(shown);
        frame.PintaResalte(canvas);
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(BM_ArrowFrameRepaintOnHover)->Unit(benchmark::kMillisecond);

void BM_ArrowFrameFullRepaint(benchmark::State& state)
{
    Store& s = store();
    clinical::Request r;
    r.estilo = 21;
    r.today = Today();
    r.bio = &s.bio;
    r.ocultarMonoCitas = false;
    stats::TFrameGrafico frame;
    frame.styleText = QStringLiteral("IdEstilo:21\nModo:Base\nFormatoX:0. kg");
    frame.font = QFont(QStringLiteral("Sans"), 9);
    frame.Cds = clinical::Calcular(s.extracts, r);
    QImage image(840, 470, QImage::Format_ARGB32_Premultiplied);
    // The table is computed once above; each pass paints the whole chart again over the previous
    // one in the same image.
    for (auto _ : state) {
        ImageCanvas canvas(image);
        frame.Repintar(canvas, image.width(), image.height(), true, true);
    }
}
BENCHMARK(BM_ArrowFrameFullRepaint)->Unit(benchmark::kMillisecond);

void BM_PieFrameRepaintOnHover(benchmark::State& state)
{
    Store& s = store();
    clinical::Request r;
    r.estilo = 31;
    r.today = Today();
    r.bio = &s.bio;
    stats::TFrameGrafico frame;
    frame.styleText = QStringLiteral("IdEstilo:31\nModo:Pastel\nSexo:1");
    frame.font = QFont(QStringLiteral("Sans"), 9);
    frame.services.bio = &s.bio;
    frame.Cds = clinical::Calcular(s.extracts, r);
    QImage image(420, 470, QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas canvas(image);
        frame.Repintar(canvas, image.width(), image.height(), true, true);
    }
    int i = 0;
    for (auto _ : state) {
        // Moves the highlight to the next zone on every pass, which needs at least one zone from
        // the full paint above: with 5 zones the indexes go 0, 1, 2, 3, 4, 0. Unlike the arrow
        // frame, this one is repainted through Repintar, with its last two arguments false.
        frame.ZonaBajoElRaton = i++ % int(frame.Zonas.size());
        ImageCanvas canvas(image);
        frame.Repintar(canvas, image.width(), image.height(), false, false);
    }
}
BENCHMARK(BM_PieFrameRepaintOnHover)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
