// The generic finder over 20,000 names: applying the filter box after each
// typed character (goal: under 10 ms per character), plain words, exclusions
// and wildcards.
#include "foodbank/FinderTable.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

constexpr int RowCount = 20000;

const FinderTable& filled()
{
    static FinderTable* table = [] {
        static const char* words[] = {"Leche", "Yogur", "Pan", "Arroz", "Pollo", "Merluza", "Lentejas", "Manzana",
                                      "Queso", "Tomate", "Huevo", "Aceite", "Patata", "Garbanzo", "Atún", "Café"};
        static const char* extras[] = {"desnatada", "entero", "integral", "a la plancha", "al horno", "con miel",
                                       "ecológico", "en conserva", "natural", "frito", "cocido", "sin sal"};
        QStringList names;
        for (int i = 0; i < RowCount; ++i)
            names << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(words[i % 16]), QString::fromUtf8(extras[(i / 16) % 12])).arg(i);
        auto* t = new FinderTable;
        t->LlenarTablaDesdeString(names.join(u'|'));
        return t;
    }();
    return *table;
}

void typeInto(benchmark::State& state, const QString& text)
{
    auto& table = const_cast<FinderTable&>(filled());
    int shown = 0;
    for (auto _ : state) {
        // Typing the text character by character: one filter per character.
        for (qsizetype n = 1; n <= text.size(); ++n) {
            table.TxtFiltroChange(text.left(n));
            shown = table.Tb.recordCount();
        }
    }
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(state.iterations() * text.size());
    state.counters["ms_per_character"] = benchmark::Counter(
        double(state.iterations() * text.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

void BM_FinderTypingAWord(benchmark::State& state) { typeInto(state, QStringLiteral("leche")); }
void BM_FinderTypingAnExclusion(benchmark::State& state) { typeInto(state, QStringLiteral("leche-desnatada")); }
void BM_FinderTypingWildcards(benchmark::State& state) { typeInto(state, QStringLiteral("l%e_h")); }
void BM_FinderTypingAccents(benchmark::State& state) { typeInto(state, QStringLiteral("atún")); }

BENCHMARK(BM_FinderTypingAWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderTypingAnExclusion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderTypingWildcards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderTypingAccents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
