#pragma once
// The entry point of a benchmark that paints or measures text: an offscreen
// Qt GUI application exists while the benchmarks run (a QApplication for a
// benchmark that builds windows).

#include <QGuiApplication>
#include <benchmark/benchmark.h>

template <class Application = QGuiApplication>
inline int RunGuiBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
