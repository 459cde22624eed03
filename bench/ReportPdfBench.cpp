// Preparing the patient list over about 200 pages and writing it as a PDF.
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "support/GuiBenchmarkMain.h"
#include "support/ReportSamples.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Prepare200Pages(benchmark::State& state)
{
    PatientListReport sample(std::vector<int>(200, 52));
    int pages = 0;
    for (auto _ : state) {
        const report::PreparedReport prepared = report::prepareReport(sample.report);
        pages = prepared.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Prepare200Pages)->Unit(benchmark::kMillisecond);

void BM_Prepare200PagesToPdf(benchmark::State& state)
{
    PatientListReport sample(std::vector<int>(200, 52));
    int pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const report::PreparedReport prepared = report::prepareReport(sample.report);
        pages = prepared.pageCount();
        bytes = report::pdfBytes(prepared).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Prepare200PagesToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
