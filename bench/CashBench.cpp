// The cash book and the contact list on real data files written by the
// practice generator: the cash book's load and totals over 100,000 entries
// (goal: under 1 s), a filter change over them (goal: under 50 ms), and the
// contact list of 10,000 patients with its computed columns (goal: under 1 s).
#include "core/DateText.h"
#include "practice/CashBook.h"
#include "practice/ContactList.h"
#include "practice/ListWindowRules.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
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
    AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;

    explicit Store(const PracticeSize& size)
    {
        data.OpenDatabaseTRV(root.path());
        GeneratePractice(data, size);
        facade = std::make_unique<RecordFacade>(data, log, hooks, root.path());
        facade->AbrirRegistroDeAccesos(); // as the start-up does, before any batch of writes
    }
};

Store& cashStore()
{
    static Store s({2000, 0, 0, 100000, 42});
    return s;
}

Store& contactStore()
{
    static Store s({10000, 3, 1, 20000, 43});
    return s;
}

void BM_CashBookLoadAndTotals100k(benchmark::State& state)
{
    Store& s = cashStore();
    for (auto _ : state) {
        dataset::DataSet cds;
        cash::DefineCashBookFields(cds);
        cds.createDataSet();
        const cash::LoadResult r = cash::LoadCashBook(s.data, cds, {});
        benchmark::DoNotOptimize(cash::SumCashBook(cds).saldo());
        state.counters["rows"] = r.rows;
    }
}
BENCHMARK(BM_CashBookLoadAndTotals100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's default order ("Fecha") applied to the loaded table, once per load.
void BM_CashBookSortByDate100k(benchmark::State& state)
{
    Store& s = cashStore();
    dataset::DataSet cds;
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    cash::LoadCashBook(s.data, cds, {});
    bool byDate = false;
    for (auto _ : state) {
        byDate = !byDate;
        cds.setIndexFieldNames(byDate ? QStringLiteral("Fecha") : QStringLiteral("Id"));
        benchmark::DoNotOptimize(cds.recordCount());
    }
}
BENCHMARK(BM_CashBookSortByDate100k)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CashBookFilterChange100k(benchmark::State& state)
{
    Store& s = cashStore();
    dataset::DataSet cds;
    cash::DefineCashBookFields(cds);
    cds.createDataSet();
    cash::LoadCashBook(s.data, cds, {});
    cds.setIndexFieldNames(QStringLiteral("Fecha"));
    // The window's filter is in force from its first application on.
    cds.setFilter(listwin::BuildRowFilter(cds, {}));
    cds.setFiltered(true);
    int month = 0;
    for (auto _ : state) {
        // A month's period and the invoices only, then the totals: what a choice in the menus does.
        const QString filtro = cash::ApplyEntryType(
            cash::ApplyPeriod(QString(), cash::Period::Mes, EncodeDate(2024, 1 + month++ % 12, 15)), cash::EntryType::Factura);
        cds.setFilter(listwin::BuildRowFilter(cds, listwin::ParseFilter(filtro)));
        cds.setFiltered(true);
        benchmark::DoNotOptimize(cash::SumCashBook(cds).saldo());
    }
}
BENCHMARK(BM_CashBookFilterChange100k)->Unit(benchmark::kMillisecond);

void LoadContacts10k(benchmark::State& state)
{
    Store& s = contactStore();
    cash::LoadCounter counter;
    dataset::DataSet cds;
    cash::DefineContactFields(cds);
    cds.createDataSet();
    const cash::ContactLoadResult r = cash::LoadContacts(s.data, s.facade.get(), cds, {true, true, true}, counter,
                                                         counter.start(), {}, {}, {});
    state.counters["rows"] = r.rows;
}

// The first load writes every patient's balance record (none is stored yet).
void BM_ContactList10kFirstLoad(benchmark::State& state)
{
    for (auto _ : state)
        LoadContacts10k(state);
}
BENCHMARK(BM_ContactList10kFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// Later loads, with the balance records in step.
void BM_ContactList10kComputed(benchmark::State& state)
{
    for (auto _ : state)
        LoadContacts10k(state);
}
BENCHMARK(BM_ContactList10kComputed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
