// A version-8 bank file of 10,000 data lines, written with test keys (one
// line in ten scrambled), imported into a new bank file: 2,000 ingredients
// with 30 nutrient values each, 2,000 recipes, 6,000 recipe lines.
// Goal: under 5 s.
#include "diet/OlderFilesWriter.h"

#include "diet/UnitVelmora_Q11.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Ingredients = 2000;
constexpr int Recipes = 2000;
// This gives the file its 10,000 lines: 2,000 ingredients plus 2,000 recipes of one heading line
// and three ingredient lines each.
constexpr int LinesPerRecipe = 3;

QStringList bankLines()
{
    QStringList nutrients = {"kcalorias", "Protidos", "Glucidos", "Lipidos", "GrasasSatur", "Colesterol", "VitaminaA",
                             "VitaminaB1", "VitaminaB2", "VitaminaC", "Calcio", "Hierro", "Fosforo", "Magnesio",
                             "Potasio", "Sodio", "Zinc", "Agua", "Fibra", "Selenio", "Lisina", "Valina", "Leucina",
                             "GluAlmidon", "GrasaSatC4&0/C10&0", "GrasaSatC16&0", "GrasaMonoInSatC18&1", "SUGAR",
                             "FOL", "VITK"};
    QStringList lines;
    for (int i = 1; i <= Ingredients; ++i) {
        QString l = QStringLiteral("I%1|Nombre:Ingrediente %1|Activo:S|").arg(i);
        // The whole part comes from the ingredient and the decimals from the nutrient's position:
        // ingredient 100 has 3,2 for the third nutrient.
        for (int n = 0; n < nutrients.size(); ++n)
            l += nutrients[n] + QStringLiteral(":%1,%2|").arg(i % 97).arg(n);
        lines << l;
    }
    for (int r = 1; r <= Recipes; ++r) {
        lines << QStringLiteral("R%1|Nombre:Receta %1|Elaboracion:Paso 1<13><10>Paso 2|GrMax:300|GrMin:100|IdActivo:1|").arg(r);
        // The ingredient number wraps to stay within 1 to 2,000, so each line refers to an
        // ingredient written above. Recipe 1 uses 8, 21 and 34, with 50, 60 and 70 grams.
        for (int k = 0; k < LinesPerRecipe; ++k)
            lines << QStringLiteral("C%1:%2|Gramos:%3|").arg(r).arg(1 + (r * 7 + k * 13) % Ingredients).arg(50 + k * 10);
    }
    // Starts at the first line and takes every tenth, so ingredients, recipes and recipe lines are
    // all among the 1,000 scrambled.
    for (int i = 0; i < lines.size(); i += 10)
        lines[i] = OlderFilesTest::Scrambled(lines[i]);
    return lines;
}

void BM_ImportVersion8Bank10000Lines(benchmark::State& state)
{
    // Set up before bankLines runs, since that already scrambles lines.
    OlderFilesTest::TestKeys keys;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Grande.VM8B"));
    const QStringList lines = bankLines();
    OlderFilesTest::WriteFile(file, OlderFilesTest::Q8File(lines));
    int n = 0;
    for (auto _ : state) {
        // Creating the empty bank is left out of the timing, but vm is destroyed after the clock
        // resumes, so closing it counts.
        state.PauseTiming();
        TVM_Q11 vm(QStringLiteral("Bench"), dir.path());
        // The counter gives each pass a bank file of its own, so an import never meets the data of
        // the one before.
        vm.OpenBDA(QDir(dir.path()).filePath(QStringLiteral("Banco%1.VM11B").arg(n++)), true);
        state.ResumeTiming();
        vm.ImportarBancoDeQ8(file);
        benchmark::DoNotOptimize(vm.Modificado);
    }
    state.counters["lines"] = double(lines.size());
}
// A fixed three passes keep the run short, as a single import may take seconds.
BENCHMARK(BM_ImportVersion8Bank10000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
