// The diet's alerts on a 31-day by 30-column diet over a bank of 10,000
// recipes (goal: under 5 ms for the whole marking, inside the recalculation):
// - the exclusion alerts from a cached expansion in which a family token
//   reaches several hundred recipes (a quarter of the cells excluded);
// - the interaction alerts of every cell for a patient with five medicines,
//   each related to the energy-share foods, fibre, a general food, a nutrient
//   item, an ingredient item and an implicit list of several hundred recipes,
//   reading the recipes as the diet window does (the nutrient matrix, names
//   and ingredient lines from the bank only when a block needs them): the
//   first marking, and the marking after one cell changed, which finds the
//   other cells' texts kept.
#include "diet/DietAlerts.h"
#include "diet/GeneratorBank.h"
#include "diet/InteractionAlerts.h"
#include "diet/NutrientMatrix.h"

#include "platform/db/Query.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RecipeCount = 10000;

GeneratorBank& bank()
{
    static GeneratorBank b{RecipeCount, 2026};
    return b;
}

// 31 x 30 cells, every one with a recipe of the bank.
TDieta_Q11 dieta()
{
    TVM_Q11& vm = *bank().vm;
    std::vector<tComidaQ11> comidas(30);
    for (int h = 0; h < 30; ++h)
        comidas[size_t(h)] = tComidaQ11(h % 6);
    TDieta_Q11 d = GeneratorBank::diet(31, comidas, std::vector<int>(30, bank().bank.groupIds.front()));
    const NutrientMatrix& m = vm.matrizNutrientes();
    int n = 0;
    for (auto& day : d.Platos)
        for (tPlato& p : day) {
            p.Receta = m.recipeId((n++ * 104729) % m.recipeCount());
            p.Gramos = 50 + n % 150;
        }
    return d;
}

// A family's expansion: ".F1." and every fourth recipe of the diet, plus
// others of the bank, several hundred tokens.
QString expansion(const TDieta_Q11& d)
{
    QString e = QStringLiteral(".F1.");
    int n = 0;
    for (const auto& day : d.Platos)
        for (const tPlato& p : day)
            if (n++ % 4 == 0)
                e += QStringLiteral("R%1.").arg(p.Receta);
    const NutrientMatrix& m = bank().vm->matrizNutrientes();
    for (int i = 0; i < 200; ++i)
        e += QStringLiteral("R%1.").arg(m.recipeId((i * 7919) % m.recipeCount()));
    return e;
}

void BM_ExclusionAlerts31x30(benchmark::State& state)
{
    TDieta_Q11 d = dieta();
    const QString e = expansion(d);
    TVM_Q11& vm = *bank().vm;
    for (auto _ : state) {
        // Each pass starts from cells without alerts, so every text is written.
        for (auto& day : d.Platos)
            for (tPlato& p : day)
                p.Alerta.clear();
        const auto r = DietAlerts::MarcaAlertasDeExclusion(d, e, [&vm](int id) {
            return QStringLiteral("La receta \"%1\" no es compatible con las exclusiones establecidas.")
                .arg(vm.GetRtlName(QStringLiteral("Rec"), id));
        });
        benchmark::DoNotOptimize(r.lista.size());
    }
    state.counters["expansion_tokens"] = double(e.count(u'.') - 1);
}
BENCHMARK(BM_ExclusionAlerts31x30)->Unit(benchmark::kMillisecond);

std::shared_ptr<Interactions::BankRows> interacciones(const TDieta_Q11& d)
{
    using namespace Interactions;
    auto rows = std::make_shared<BankRows>();
    QString implicitas = QStringLiteral(".P1.");
    const NutrientMatrix& m = bank().vm->matrizNutrientes();
    for (int i = 0; i < 400; ++i)
        implicitas += QStringLiteral("R%1.").arg(m.recipeId((i * 31) % m.recipeCount()));
    const int ingrediente = [] {
        db::Query q(bank().vm->database(), QStringLiteral("SELECT \"IdIngrediente\" FROM \"RecIng\" LIMIT 1"));
        return q.next() ? int(q.integer(0)) : 1;
    }();
    rows->alimentos = {{AlimentoGlucidos, QStringLiteral("Hidratos"), {}, {}},
                       {AlimentoProtidos, QStringLiteral("Proteínas"), {}, {}},
                       {AlimentoLipidos, QStringLiteral("Grasas"), {}, {}},
                       {AlimentoFibra, QStringLiteral("Fibra"), {}, {}},
                       {3001, QStringLiteral("Alcohol"), QStringLiteral(".AEG."), {}},
                       {3002, QStringLiteral("Sal"), QStringLiteral(".N2>12.5."), {}},
                       {3003, QStringLiteral("Ajo"), QStringLiteral(".I%1.").arg(ingrediente), {}},
                       {3004, QStringLiteral("Pomelo"), QStringLiteral(".P1."), implicitas}};
    rows->interacciones = {{1, QStringLiteral("Interacción"), QStringLiteral("Recomendación")}};
    for (int med = 0; med < 5; ++med) {
        rows->medicamentos.push_back({500 + med, QStringLiteral("Medicamento %1").arg(med)});
        for (const Alimento& a : rows->alimentos)
            rows->relaciones.push_back({500 + med, a.id, 1});
    }
    Q_UNUSED(d);
    return rows;
}

void BM_InteractionAlerts31x30FiveMedicines(benchmark::State& state)
{
    using namespace Interactions;
    TDieta_Q11 d = dieta();
    TVM_Q11& vm = *bank().vm;
    db::Database& database = vm.database();
    const auto rows = interacciones(d);
    const PreparedBank banco(*rows);
    const std::vector<int> medicamentos{500, 501, 502, 503, 504};
    GeneralAlerts generales;
    CellAlertCache cache;
    const bool cambioDeUnaCelda = state.range(0) == 1;
    int conAlerta = 0;
    int n = 0;
    for (auto _ : state) {
        generales.clear();
        conAlerta = 0;
        if (cambioDeUnaCelda) {
            // The diet as the window marks it after one cell changed.
            tPlato& p = d.Platos[size_t(n % 31)][size_t(n % 30)];
            p.Gramos = 50 + (p.Gramos + 7) % 150;
            ++n;
        } else {
            cache = CellAlertCache();
        }
        cache.validar({vm.matrizNutrientes().generation(), rows.get(), medicamentos});
        const NutrientMatrix& m = vm.matrizNutrientes();
        const int cP = m.columnOf(QStringLiteral("Protidos")), cG = m.columnOf(QStringLiteral("Glucidos")),
                  cL = m.columnOf(QStringLiteral("Lipidos")), cF = m.columnOf(QStringLiteral("Fibra"));
        QHash<int, std::optional<NutrienteInfo>> nutrientes;
        InteractionLookups lookups;
        lookups.nutriente = [&](int id) {
            auto it = nutrientes.constFind(id);
            if (it != nutrientes.cend())
                return *it;
            std::optional<NutrienteInfo> info;
            db::Query q(database, QStringLiteral("SELECT \"Campo\", \"Nombre\", \"Formato\" FROM \"Nut\" WHERE \"Id\" = ?"),
                        {id});
            if (q.next())
                info = NutrienteInfo{q.text(0), q.text(1), q.text(2)};
            nutrientes.insert(id, info);
            return info;
        };
        lookups.ingrediente = [&](int id) -> std::optional<QString> { return vm.GetRtlName(QStringLiteral("Ing"), id); };
        for (auto& day : d.Platos)
            for (tPlato& p : day) {
                const int fila = m.rowOf(p);
                auto valor = [&m, fila](int c) { return fila < 0 || c < 0 ? 0.0 : m.valueOrZero(fila, c); };
                CellRecipe r;
                r.id = p.Receta;
                r.gramos = p.Gramos;
                r.protidos = valor(cP);
                r.glucidos = valor(cG);
                r.lipidos = valor(cL);
                r.fibra = valor(cF);
                r.valor = [&m, valor](const QString& campo) { return valor(m.columnOf(campo)); };
                const int id = p.Receta;
                r.nombre = [&vm, id] { return std::optional<QString>(vm.GetRtlName(QStringLiteral("Rec"), id)); };
                r.ingredientes = [&database, id] {
                    std::vector<int> ids;
                    db::Query q(database,
                                QStringLiteral("SELECT \"IdIngrediente\" FROM \"RecIng\" WHERE \"IdReceta\" = ? "
                                               "ORDER BY \"IdIngrediente\""),
                                {id});
                    while (q.next())
                        ids.push_back(int(q.integer(0)));
                    return ids;
                };
                p.AlertaTresmo = cache.texto(p.Receta, p.Gramos, generales, [&](GeneralAlerts& g) {
                    return AlertaDeCelda(banco, medicamentos, r, lookups, g);
                });
                conAlerta += !p.AlertaTresmo.isEmpty();
            }
    }
    state.counters["cells_with_alert"] = conAlerta;
    state.counters["general_alerts"] = generales.size();
}
// Arg 0: the first marking (nothing kept); 1: a marking after one cell changed.
BENCHMARK(BM_InteractionAlerts31x30FiveMedicines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PrepareInteractionBank(benchmark::State& state)
{
    const auto rows = interacciones({});
    for (auto _ : state) {
        Interactions::PreparedBank banco(*rows);
        benchmark::DoNotOptimize(&banco);
    }
}
BENCHMARK(BM_PrepareInteractionBank)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
