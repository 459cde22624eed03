// The food-bank editor: opening a bank (demo bank, goal under 200 ms; 10,000
// recipes, under 1 s), "Recalcular..." over 10,000 recipes (under 5 s), an
// ingredient change reaching the 500 recipes that use it (under 1 s), and the
// grid filter per typed character over 10,000 recipes (under 20 ms).
#include "diet/BankSchema.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/ui/BankRowsModel.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace BankEditor;

namespace {

constexpr int Recipes = 10000;
constexpr int Ingredients = 500;
constexpr int SharedIngredient = 1; // used by 500 recipes

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

QString bigBank()
{
    static const QString path = [] {
        QDir(root().path()).mkpath(QStringLiteral("Bancos"));
        const QString p = QDir(root().path()).filePath(QStringLiteral("Bancos/Grande.VM11B"));
        TVM_Q11 vm(QStringLiteral("BenchSetup"), root().path());
        vm.OpenBDA(p, true);
        static const char* words[] = {"Potaje", "Ensalada", "Crema", "Guiso", "Tortilla", "Arroz", "Sopa", "Pasta"};
        db::Database::Transaction tx(vm.database());
        int nut = 1;
        for (const char* campo : {"Protidos", "Lipidos", "Glucidos", "kcalorias", "Fibra", "Calcio", "Hierro", "Sodio"})
            vm.PostRow(BankSchema::TagNut, {{"Id", nut}, {"Nombre", campo}, {"Campo", campo}, {"Orden", nut++}});
        for (int i = 1; i <= Ingredients; ++i)
            vm.PostRow(BankSchema::TagIng, {{"Id", i}, {"Nombre", QStringLiteral("Ingrediente %1").arg(i)},
                                            {"Protidos", i % 30}, {"Lipidos", i % 20}, {"Glucidos", i % 70},
                                            {"kcalorias", i % 400}, {"Precio", 1.5}});
        for (int r = 1; r <= Recipes; ++r) {
            const int id = 100000 + r;
            vm.PostRow(BankSchema::TagRec, {{"Id", id},
                                            {"Nombre", QStringLiteral("%1 de la casa %2").arg(QString::fromLatin1(words[r % 8])).arg(r)},
                                            {"IdActivo", 1}});
            const int first = r <= 500 ? SharedIngredient : 2 + r % (Ingredients - 1);
            for (int k = 0; k < 3; ++k)
                vm.PostRow(BankSchema::TagRecIng, {{"IdReceta", id}, {"IdIngrediente", first + k}, {"Gramos", 50.0 + k * 25}});
        }
        tx.commit();
        vm.CloseBDA();
        return p;
    }();
    return path;
}

QString demoBank()
{
    static const QString path = [] {
        // This file's path as the compiler saw it: absolute, or relative to the build folder.
        QString source;
        for (const QString& base : {QDir::currentPath(), QDir::current().filePath(QStringLiteral("build")),
                                    QDir::current().filePath(QStringLiteral(".."))}) {
            const QFileInfo here(QDir(base).filePath(QStringLiteral(__FILE__)));
            if (here.exists()) {
                source = here.dir().absoluteFilePath(QStringLiteral("../data/demo/bank"));
                break;
            }
        }
        const QString demoRoot = QDir(root().path()).filePath(QStringLiteral("demo"));
        DemoData::seedDemoRoot(demoRoot, source);
        return QDir(demoRoot).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
    }();
    return path;
}

void open(benchmark::State& state, const QString& path)
{
    Motor motor(QFileInfo(path).dir().absoluteFilePath(QStringLiteral("..")));
    qsizetype rows = 0;
    for (auto _ : state) {
        motor.CargarBanco(path);
        rows = motor.Filas(Tabla::Rec).size() + motor.Filas(Tabla::Sit).size();
    }
    benchmark::DoNotOptimize(rows);
}

void BM_BankEditorOpenDemoBank(benchmark::State& state) { open(state, demoBank()); }
void BM_BankEditorOpen10000Recipes(benchmark::State& state) { open(state, bigBank()); }

void BM_BankEditorRecalculateAll10000(benchmark::State& state)
{
    Motor motor(root().path());
    motor.CargarBanco(bigBank());
    for (auto _ : state)
        benchmark::DoNotOptimize(motor.RecalcularTodas());
}

void BM_BankEditorIngredientReaches500Recipes(benchmark::State& state)
{
    Motor motor(root().path());
    motor.CargarBanco(bigBank());
    double v = 1;
    for (auto _ : state)
        motor.Post(Tabla::Ing, {{QStringLiteral("Id"), SharedIngredient}, {QStringLiteral("Protidos"), v += 1}});
}

void BM_BankEditorFilterPerCharacter10000(benchmark::State& state)
{
    Motor motor(root().path());
    motor.CargarBanco(bigBank());
    BankRowsModel model(Tabla::Rec);
    model.setRows(motor.Filas(Tabla::Rec));
    const QString typed = QStringLiteral("guiso de la casa 7");
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            Filtro f;
            f.texto = TextoDeFiltro(typed.left(n));
            model.setFiltro(f);
        }
    }
    state.counters["ms_per_character"] = benchmark::Counter(
        double(state.iterations() * typed.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

BENCHMARK(BM_BankEditorOpenDemoBank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankEditorOpen10000Recipes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankEditorRecalculateAll10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BankEditorIngredientReaches500Recipes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankEditorFilterPerCharacter10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
