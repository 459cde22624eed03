// The family portions: the shopping list and the intake by ingredient family
// of a 42-day diet of 8 meal rows for a family of four, over a bank file of
// 10,000 recipes (8 ingredients each, 2,000 ingredients in 40 families), the
// bank lookups made afresh as at every report run (goal: under 100 ms).
#include "platform/db/Database.h"
#include "reports/FamilyDiet.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace dietreport;

struct Fixture
{
    QTemporaryDir dir;
    db::Database bank;
    TDieta_Q11 dieta;
    double factor = 1;

    Fixture()
    {
        db::OpenOptions create;
        create.create = true;
        bank.open(dir.filePath(QStringLiteral("banco.db")), create);
        bank.exec(QStringLiteral("CREATE TABLE Rec (Id INTEGER PRIMARY KEY, GramosBase REAL)"));
        bank.exec(QStringLiteral("CREATE TABLE RecIng (IdReceta INTEGER, IdIngrediente INTEGER, Gramos REAL)"));
        bank.exec(QStringLiteral("CREATE INDEX RecIngR ON RecIng (IdReceta)"));
        bank.exec(QStringLiteral("CREATE TABLE Ing (Id INTEGER PRIMARY KEY, Nombre TEXT, Precio REAL, OcultarEnLC TEXT)"));
        bank.exec(QStringLiteral("CREATE TABLE IngFam (IdIngrediente INTEGER, IdFamilia INTEGER)"));
        bank.exec(QStringLiteral("CREATE UNIQUE INDEX IngFamI ON IngFam (IdIngrediente, IdFamilia)"));
        bank.exec(QStringLiteral("CREATE TABLE Fam (Id INTEGER PRIMARY KEY, Nombre TEXT, NoUsarEnListaCompra INTEGER)"));
        bank.exec(QStringLiteral("BEGIN"));
        for (int f = 1; f <= 40; ++f)
            bank.exec(QStringLiteral("INSERT INTO Fam VALUES (?, ?, ?)"), {f, QStringLiteral("Familia %1").arg(f), f % 7 == 0 ? 1 : 0});
        for (int i = 1; i <= 2000; ++i) {
            bank.exec(QStringLiteral("INSERT INTO Ing VALUES (?, ?, ?, ?)"),
                      {i, QStringLiteral("Ingrediente %1").arg(i), 1.5 + i % 9, i % 50 == 0 ? QStringLiteral("S") : QStringLiteral("N")});
            bank.exec(QStringLiteral("INSERT INTO IngFam VALUES (?, ?)"), {i, 1 + i % 40});
            bank.exec(QStringLiteral("INSERT INTO IngFam VALUES (?, ?)"), {i, 1 + (i * 7) % 40 == 1 + i % 40 ? 2 : 1 + (i * 7) % 40});
        }
        for (int r = 1; r <= 10000; ++r) {
            bank.exec(QStringLiteral("INSERT INTO Rec VALUES (?, 400)"), {r});
            for (int k = 0; k < 8; ++k)
                bank.exec(QStringLiteral("INSERT INTO RecIng VALUES (?, ?, ?)"), {r, 1 + (r * 13 + k * 251) % 2000, 20 + k * 10});
        }
        bank.exec(QStringLiteral("COMMIT"));
        dieta.Comidas.assign(8, cAlmuerzo_Q11);
        dieta.Platos.assign(42, std::vector<tPlato>(8));
        for (int d = 0; d < 42; ++d)
            for (int p = 0; p < 8; ++p) {
                dieta.Platos[size_t(d)][size_t(p)].Receta = 1 + (d * 8 + p) * 29 % 10000;
                dieta.Platos[size_t(d)][size_t(p)].Gramos = 150 + p * 20;
            }
        std::vector<PersonaFamilia> fam = {{"Titular", "M", 60, 40, 165, 2, 0},
                                           {"Pedro", "H", 80, 42, 180, 3, 0},
                                           {"Ana", "M", 35, 10, 140, 3, 0},
                                           {"Luis", "H", 25, 7, 120, 3, 0}};
        for (PersonaFamilia& p : fam)
            p.consumo = ConsumoPersona(p, false, std::nullopt);
        factor = FactorDeFamilia(fam, 1800).factor;
    }
};

void BM_ShoppingListAndIntakeByFamily(benchmark::State& state)
{
    static Fixture f;
    for (auto _ : state) {
        std::unique_ptr<BancoCompra> compra = NuevoBancoCompra(f.bank);
        std::vector<LineaListaCompra> list = CalcularListaCompra(f.dieta, *compra, f.factor);
        std::vector<FilaResFam> intake = CalcularIngestaPorFamilias(f.dieta, *compra, f.factor);
        benchmark::DoNotOptimize(list.data());
        benchmark::DoNotOptimize(intake.data());
    }
}
BENCHMARK(BM_ShoppingListAndIntakeByFamily)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
