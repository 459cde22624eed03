// The photo library's grid over 1,000 patient photos whose thumbnails are
// already in the cache (offscreen, 1600 x 1000): the time from listing the
// data folder to the first paint with the visible rows drawn (goal: under
// 300 ms), and the time until every one of the 1,000 thumbnails is loaded
// from the cache by the worker and painted.
#include "patients/PhotoLibraryRules.h"
#include "patients/PhotoThumbnails.h"
#include "patients/ui/UnitFrameFotos.h"
#include "shell/LocalDataFolderFiles.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int Photos1000 = 1000;

struct Library
{
    QTemporaryDir root;
    std::unique_ptr<LocalDataFolderFiles> files;
    Library()
    {
        files = std::make_unique<LocalDataFolderFiles>(root.path());
        QDir().mkpath(root.path() + QStringLiteral("/Datos"));
        for (int i = 0; i < Photos1000; ++i) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
            image.save(root.path() + QStringLiteral("/Datos/%1_Foto %2.jpg").arg(12000001 + i % 50).arg(i), "JPG");
        }
        // One pass fills the cache.
        run(nullptr);
    }

    // Lists, paints and loads as the library does; the first paint's and the
    // last thumbnail's times.
    std::pair<double, double> run(benchmark::State* state)
    {
        QElapsedTimer clock;
        clock.start();
        TFrameFotos frame(root.path(), files.get());
        frame.resize(1600, 1000);
        frame.SetMargenes(5, 5, 22);
        Photos::FotoRows rows;
        for (const QString& f : Photos::PlainNames(files->hacerDir(QStringLiteral("Datos/12*.JPG"), true)))
            rows.append(Photos::PatientPhotoRow(f));
        std::stable_sort(rows.begin(), rows.end(), [](const Photos::FotoRow& a, const Photos::FotoRow& b) {
            return QString::compare(a.Nombre, b.Nombre, Qt::CaseInsensitive) < 0;
        });
        frame.Fotos = rows;
        frame.show();
        frame.BtnRefreshClick();
        const double firstPaint = clock.nsecsElapsed() / 1e6;
        QEventLoop loop;
        QObject::connect(&frame, &TFrameFotos::cargaTerminada, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        const double allLoaded = clock.nsecsElapsed() / 1e6;
        if (state && frame.ImaList.size() != Photos1000)
            state->SkipWithError("not every photo was queued");
        return {firstPaint, allLoaded};
    }
};

void BM_OpenCachedLibraryOf1000(benchmark::State& state)
{
    static Library library;
    const int decodedBefore = Photos::PhotosDecoded;
    double first = 0, all = 0;
    int n = 0;
    for (auto _ : state) {
        const auto [f, a] = library.run(&state);
        first += f;
        all += a;
        ++n;
        state.SetIterationTime(f / 1000.0);
    }
    state.counters["first_paint_ms"] = first / n;
    state.counters["all_loaded_ms"] = all / n;
    state.counters["photos_decoded"] = Photos::PhotosDecoded - decodedBefore;
}
BENCHMARK(BM_OpenCachedLibraryOf1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
