// The USDA converters: importing 1,000,000 FoodData Central value lines into
// the cache (goal under 10 s) and opening from the cache (under 1 s).
#include "foodbank/UsdaConverters.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Lines = 1000000;

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

void escribe(const QString& name, const QByteArray& text)
{
    QFile f(dir().filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

void prepara()
{
    static const bool hecho = [] {
        QFile f(dir().filePath("food_nutrient.csv"));
        f.open(QIODevice::WriteOnly);
        f.write("\"id\",\"fdc_id\",\"nutrient_id\",\"amount\",\"data_points\"\n");
        QByteArray bloque;
        for (int i = 1; i <= Lines; ++i) {
            bloque += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"\"\n").arg(i).arg(300000 + i / 100).arg(1000 + i % 100).arg(i % 997 * 0.125).toLatin1();
            if (bloque.size() > (1 << 20)) {
                f.write(bloque);
                bloque.clear();
            }
        }
        f.write(bloque);
        QByteArray foods = "\"fdc_id\",\"data_type\",\"description\"\n";
        for (int i = 0; i <= Lines / 100; ++i)
            foods += QStringLiteral("\"%1\",\"sr_legacy_food\",\"Food %1, raw\"\n").arg(300000 + i).toLatin1();
        escribe("food.csv", foods);
        QByteArray nuts = "\"id\",\"name\",\"unit_name\",\"nutrient_nbr\"\n";
        for (int n = 0; n < 100; ++n)
            nuts += QStringLiteral("\"%1\",\"Nutrient %1\",\"G\",\"%2\"\n").arg(1000 + n).arg(200 + n).toLatin1();
        escribe("nutrient.csv", nuts);
        escribe("foundation_food.csv", "\"fdc_id\",\"NDB_number\"\n");
        escribe("sr_legacy_food.csv", "\"fdc_id\",\"NDB_number\"\n");
        return true;
    }();
    (void)hecho;
}

void BM_UsdaImport1000000Values(benchmark::State& state)
{
    prepara();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir().filePath("FDC2021.sqlite"));
        state.ResumeTiming();
        Usda::FoodDataCentral2021 fdc;
        benchmark::DoNotOptimize(fdc.Abrir(dir().path()));
    }
}

void BM_UsdaOpenFromCache(benchmark::State& state)
{
    prepara();
    {
        Usda::FoodDataCentral2021 fdc;
        fdc.Abrir(dir().path());
    }
    for (auto _ : state) {
        Usda::FoodDataCentral2021 fdc;
        benchmark::DoNotOptimize(fdc.Abrir(dir().path()));
        benchmark::DoNotOptimize(fdc.filas(QStringLiteral("Valores")));
    }
}

BENCHMARK(BM_UsdaImport1000000Values)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UsdaOpenFromCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
