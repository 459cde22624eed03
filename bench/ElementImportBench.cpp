// The element import: analysing a whole 10,000-recipe bank (500 ingredients,
// 20 groups) against an empty bank (goal under 5 s), and processing that
// analysis into the empty bank through the editor's write path (under 5 s).
// Then analysing N recipes against a bank that holds N recipes under other
// names and ids, half of them with the same contents: every recipe looks for
// a similar one in the destination; and against the same recipes under the
// same names, each then numbered for "Añadir como".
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

// A source and a destination of n recipes each: the same ingredients, the
// destination's recipes under other ids and names, even ones with the
// contents of a source recipe, odd ones with other preparation texts.
struct FullBanks
{
    TVM_Q11 org{QStringLiteral("OrgN")};
    TVM_Q11 dst{QStringLiteral("DstN")};
    explicit FullBanks(int n, bool mismosNombres = false)
    {
        auto make = [n, mismosNombres](TVM_Q11& vm, const QString& name, bool destino) {
            QDir(root().path()).mkpath(QStringLiteral("Bancos"));
            const QString p = QDir(root().path()).filePath(QStringLiteral("Bancos/%1%2.VM11B").arg(name).arg(n));
            QFile::remove(p);
            vm.OpenBDA(p, true);
            db::Database::Transaction tx(vm.database());
            for (int i = 1; i <= Ingredients; ++i)
                vm.PostRow(BankSchema::TagIng, {{"Id", i}, {"Nombre", QStringLiteral("Ingrediente %1").arg(i)},
                                                {"Protidos", i % 30}});
            for (int r = 1; r <= n; ++r) {
                const QString pasos = destino && r % 2 ? QStringLiteral("Otro %1").arg(r) : QStringLiteral("Paso %1").arg(r);
                vm.PostRow(BankSchema::TagRec, {{"Id", (destino ? 200000 : 100000) + r},
                                                {"Nombre", (destino && !mismosNombres ? QStringLiteral("Plato %1") : QStringLiteral("Receta %1")).arg(r)},
                                                {"IdActivo", 1}, {"kcalorias", 100.0 + r * 0.5}, {"Elaboracion", pasos}});
            }
            tx.commit();
        };
        make(org, mismosNombres ? QStringLiteral("OrigenM") : QStringLiteral("OrigenN"), false);
        make(dst, mismosNombres ? QStringLiteral("DestinoM") : QStringLiteral("DestinoN"), true);
    }
};

void BM_ElementImportAnalyseIntoFullBank(benchmark::State& state)
{
    FullBanks b(int(state.range(0)), state.range(1) != 0);
    QList<int> ids;
    for (int r = 1; r <= state.range(0); ++r)
        ids << 100000 + r;
    for (auto _ : state) {
        Analisis a(b.org.database(), b.dst.database(), QStringLiteral("OrigenN.VM11B"));
        a.TipoSeleccionado = teReceta;
        a.Seleccionados = ids;
        a.ActualizarElementos();
        benchmark::DoNotOptimize(a.Elementos.size());
    }
}

// Second argument 1: the destination's recipes have the source names (each
// is matched by name and offered "Añadir como" with the next free name).
BENCHMARK(BM_ElementImportAnalyseIntoFullBank)->Args({500, 0})->Args({2000, 0})->Args({500, 1})->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ElementImportAnalyseWholeBank)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ElementImportProcessWholeBank)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
