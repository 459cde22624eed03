// The patient list's filter over 100,000 patients: each typed character
// applies the filter (over the search keys kept in memory) and reads the rows
// of the first screen. The goal is under 20 ms per character.
#include "core/RecordText.h"
#include "patients/PatientSearch.h"
#include "platform/db/Database.h"
#include "shell/UnitData_Q11.h"

#include "BenchFigures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Patients = 100000;

// Writes `count` patients with names and surnames that repeat in a few
// shapes (and, with `contacts`, a telephone and an e-mail each) in one transaction.
void WritePatients(TData_Q11& data, int count, bool contacts)
{
    const QStringList names{QStringLiteral("María"), QStringLiteral("José"), QStringLiteral("Ana"),
                            QStringLiteral("Luis"), QStringLiteral("Carmen"), QStringLiteral("Pedro")};
    const QStringList surnames{QStringLiteral("García"), QStringLiteral("Pérez"), QStringLiteral("López"),
                               QStringLiteral("Martínez"), QStringLiteral("Sánchez"), QStringLiteral("Gómez")};
    auto lock = data.LockStore();
    db::Database::Transaction tx(data.Db());
    for (int n = 0; n < count; ++n) {
        QString s;
        SetRegStr(s, QStringLiteral("Nombre"), names[n % names.size()] + QString::number(n));
        SetRegStr(s, QStringLiteral("Apellidos"),
                  surnames[(n / 7) % surnames.size()] + u' ' + surnames[(n / 3) % surnames.size()]);
        if (contacts) {
            SetRegStr(s, QStringLiteral("Telefono"), QStringLiteral("6%1").arg(n, 8, 10, QChar(u'0')));
            SetRegStr(s, QStringLiteral("Email"), QStringLiteral("p%1@example.com").arg(n));
        }
        data.PostRecord(12000001 + n, s);
    }
    tx.commit();
}

struct Store
{
    QTemporaryDir root;
    TData_Q11 data;
    Store()
    {
        data.OpenDatabaseTRV(root.path());
        WritePatients(data, Patients, true);
    }
};

Store& SharedStore()
{
    static Store store;
    return store;
}

void BM_FilterPerTypedCharacter(benchmark::State& state)
{
    Store& store = SharedStore();
    PatientSearch search(store.data);
    // The text typed so far: short texts match many patients, long ones few
    // (the first screen's rows are then found far apart).
    const QString typed = QStringLiteral("martinez gom").left(int(state.range(0)));
    for (auto _ : state) {
        search.Apply(typed, 0);
        for (int row = 1; row <= 30; ++row)
            benchmark::DoNotOptimize(search.Row(row).Id);
    }
}
BENCHMARK(BM_FilterPerTypedCharacter)->Arg(1)->Arg(4)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_FilterNothingFound(benchmark::State& state)
{
    Store& store = SharedStore();
    PatientSearch search(store.data);
    for (auto _ : state) {
        search.Apply(QStringLiteral("zzzz"), 0);
        benchmark::DoNotOptimize(search.Row(1).Id);
    }
}
BENCHMARK(BM_FilterNothingFound)->Unit(benchmark::kMillisecond);

void BM_FilterEmpty(benchmark::State& state)
{
    Store& store = SharedStore();
    PatientSearch search(store.data);
    for (auto _ : state) {
        search.Apply(QString(), 0);
        for (int row = 1; row <= 30; ++row)
            benchmark::DoNotOptimize(search.Row(row).Id);
    }
}
BENCHMARK(BM_FilterEmpty)->Unit(benchmark::kMillisecond);

// The first character typed after a record was written: a visit leaves the
// search keys as they are; a patient written has its key put in its place.
// Goal: under 20 ms. The anchor is the same filter on keys read afresh (the
// next character, nothing written in between).
void BM_FirstCharacterAfterAWrite(benchmark::State& state)
{
    Store& store = SharedStore();
    PatientSearch search(store.data);
    search.Apply(QStringLiteral("martinez"), 0);
    const bool patientChanged = state.range(0) != 0;
    int n = 0;
    const auto typeOne = [&] {
        search.Apply(QStringLiteral("martinez"), 0);
        for (int row = 1; row <= 30; ++row)
            benchmark::DoNotOptimize(search.Row(row).Id);
    };
    bench::Figures figures;
    for (auto _ : state) {
        QString s;
        SetRegStr(s, QStringLiteral("Nombre"), QStringLiteral("Nueva%1").arg(++n));
        SetRegStr(s, QStringLiteral("Apellidos"), QStringLiteral("Martínez"));
        SetRegStr(s, QStringLiteral("Ref"), QStringLiteral("12000001"));
        // A new patient, or an existing one renamed, each time.
        store.data.PostRecord(patientChanged ? (n % 2 ? 12999999 : 12000001 + (n * 7919) % Patients) : 13000001, s);
        figures.ours.push_back(bench::timeMs(typeOne));
        figures.anchor.push_back(bench::timeMs(typeOne));
    }
    figures.report(state);
}
BENCHMARK(BM_FirstCharacterAfterAWrite)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

// The list at 1,000,000 patients: opening it (every key read and sorted;
// the anchor is a plain read of the same three columns), and typing
// "martinez gom" key by key, where every key after the first searches only
// the previous matches (the first key, a search of every key, is the anchor).
void BM_MillionPatients(benchmark::State& state)
{
    static QTemporaryDir root;
    static TData_Q11 data;
    static bool written = false;
    constexpr int Million = 1000000;
    if (!written) {
        written = true;
        data.OpenDatabaseTRV(root.path());
        WritePatients(data, Million, false);
    }
    const QString text = QStringLiteral("martinez gom");
    bench::Figures opening;
    for (auto _ : state) {
        const double anchorOpen = bench::timeMs([&] {
            auto lock = data.LockStore();
            db::Query q(data.Db(), QStringLiteral("SELECT Id, Consulta, NombreApellidosSA FROM Pacientes ORDER BY NombreApellidosSA"));
            qint64 n = 0;
            while (q.next())
                n += q.utf8(2).size();
            benchmark::DoNotOptimize(n);
        });
        PatientSearch search(data);
        const double open = bench::timeMs([&] {
            search.Apply(QString(), 0);
            for (int row = 1; row <= 30; ++row)
                benchmark::DoNotOptimize(search.Row(row).Id);
        });
        std::vector<double> keys;
        for (int k = 1; k <= text.size(); ++k)
            keys.push_back(bench::timeMs([&] {
                search.Apply(text.left(k), 0);
                for (int row = 1; row <= 30; ++row)
                    benchmark::DoNotOptimize(search.Row(row).Id);
            }));
        opening.ours.push_back(open);
        opening.anchor.push_back(anchorOpen);
        state.counters["first_key_ms"] = keys.front();
        state.counters["later_keys_max_ms"] = *std::max_element(keys.begin() + 1, keys.end());
        state.counters["second_key_ms"] = keys[1];
    }
    // The opening's medians over the repetitions: ours_ms, anchor_ms, ratio.
    opening.report(state);
}
BENCHMARK(BM_MillionPatients)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
