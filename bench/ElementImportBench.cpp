// The element import: analysing a whole 10,000-recipe bank (500 ingredients,
// 20 groups) against an empty bank (goal under 5 s), and processing that
// analysis into the empty bank through the editor's write path (under 5 s).
#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/ElementImport.h"
#include "foodbank/ElementImportProcess.h"
#include "platform/db/Database.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace AdquirirABS;

namespace {

constexpr int Recipes = 10000;
constexpr int Ingredients = 500;
constexpr int Groups = 20;

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

QString bank(const QString& name, bool full)
{
    QDir(root().path()).mkpath(QStringLiteral("Bancos"));
    const QString p = QDir(root().path()).filePath(QStringLiteral("Bancos/") + name + QStringLiteral(".VM11B"));
    QFile::remove(p);
    TVM_Q11 vm(QStringLiteral("BenchSetup"), root().path());
    vm.OpenBDA(p, true);
    if (full) {
        db::Database::Transaction tx(vm.database());
        for (int i = 1; i <= Ingredients; ++i)
            vm.PostRow(BankSchema::TagIng, {{"Id", i}, {"Nombre", QStringLiteral("Ingrediente %1").arg(i)},
                                            {"Protidos", i % 30}, {"Lipidos", i % 20}, {"Precio", 1.5}});
        for (int g = 1; g <= Groups; ++g)
            vm.PostRow(BankSchema::TagGru, {{"ID", g}, {"Nombre", QStringLiteral("Grupo %1").arg(g)}, {"IdActivo", 1}});
        for (int r = 1; r <= Recipes; ++r) {
            const int id = 100000 + r;
            vm.PostRow(BankSchema::TagRec, {{"Id", id}, {"Nombre", QStringLiteral("Receta %1").arg(r)}, {"IdActivo", 1}});
            for (int k = 0; k < 3; ++k)
                vm.PostRow(BankSchema::TagRecIng,
                           {{"IdReceta", id}, {"IdIngrediente", 1 + (r + k * 7) % Ingredients}, {"Gramos", 50.0 + k * 0.4}});
            vm.PostRow(BankSchema::TagRecGru, {{"IdReceta", id}, {"IdGrupo", 1 + r % Groups}});
        }
        tx.commit();
    }
    vm.CloseBDA();
    return p;
}

struct Banks
{
    TVM_Q11 org{QStringLiteral("Org")};
    BankEditor::Motor editor{root().path()};
    Banks()
    {
        static const QString origen = bank(QStringLiteral("Origen"), true);
        org.OpenBDA(origen, false);
        editor.CargarBanco(bank(QStringLiteral("Vacio"), false));
    }
};

void BM_ElementImportAnalyseWholeBank(benchmark::State& state)
{
    Banks b;
    for (auto _ : state) {
        Analisis a(b.org.database(), b.editor.vm().database(), QStringLiteral("Origen.VM11B"));
        a.AdquirirTodo(true, false);
        benchmark::DoNotOptimize(a.Elementos.size());
    }
}

void BM_ElementImportProcessWholeBank(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Banks>();
        Analisis a(b->org.database(), b->editor.vm().database(), QStringLiteral("Origen.VM11B"));
        a.AdquirirTodo(true, false);
        Proceso p(a, b->editor);
        state.ResumeTiming();
        const auto r = p.Copiar();
        benchmark::DoNotOptimize(r.escrito);
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ElementImportAnalyseWholeBank)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ElementImportProcessWholeBank)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
