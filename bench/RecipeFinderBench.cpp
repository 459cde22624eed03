// The recipe finder and the interaction bank:
// - a fit-order pass over a group of about 200 recipes for one cell of a
//   7 x 8 diet with 30 premise rows (16 portion steps per candidate);
// - an all-groups fill of a 10,000-recipe bank (every row at 100 g, by name);
// - loading an interaction bank file of 20,000 scrambled lines.
#include "foodbank/InteractionBank.h"
#include "foodbank/RecipeFinder.h"

#include "diet/BankSchema.h"
#include "diet/DietWorkspace.h"
#include "diet/GeneratorBank.h"
#include "diet/PremiseRows.h"
#include "platform/db/Query.h"

#include <benchmark/benchmark.h>

namespace {

const std::vector<tComidaQ11> Comidas{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                                      cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11,        cCena_Q11};

// A bank, its diet of 7 days by 8 columns filled with recipes of their
// groups, and 30 premise rows (the ten of the generator's set and twenty
// more nutrient ranges).
struct FinderScenario
{
    GeneratorBank bank;
    int grupo = 0;
    int recetasDelGrupo = 0;
    std::unique_ptr<DietCaches> caches;
    DietSettings settings;

    explicit FinderScenario(int recipes) : bank(recipes, 2026)
    {
        TVM_Q11& vm = *bank.vm;
        // The largest group is the one the finder lists.
        db::Query q(vm.database(), QStringLiteral("SELECT IdGrupo, COUNT(*) c FROM RecGru GROUP BY IdGrupo ORDER BY c DESC"));
        if (q.next()) {
            grupo = int(q.integer(0));
            recetasDelGrupo = int(q.integer(1));
        }
        std::vector<int> grupos;
        for (size_t h = 0; h < Comidas.size(); ++h)
            grupos.push_back(h == 3 ? grupo : bank.bank.groupIds[qsizetype(h) % bank.bank.groupIds.size()]);
        vm.Dieta = GeneratorBank::diet(7, Comidas, grupos);
        for (int d = 0; d < 7; ++d)
            for (size_t h = 0; h < Comidas.size(); ++h) {
                tPlato& p = vm.Dieta.Platos[size_t(d)][h];
                db::Query r(vm.database(), QStringLiteral("SELECT IdReceta FROM RecGru WHERE IdGrupo = ? LIMIT 1 OFFSET ?"),
                            {p.Grupo, d});
                if (r.next()) {
                    p.Receta = int(r.integer(0));
                    p.Gramos = 120;
                }
            }
        vm.CCA = bank.premises(true);
        const QStringList columnas = BankSchema::nutrientColumns();
        int anadidas = 0;
        for (int i = 0; i < columnas.size() && anadidas < 20; ++i) {
            const QString campo = columnas[i];
            if (vm.NutxCampo().findKey({campo}))
                continue;
            const int id = 5000 + i;
            vm.PostRow(BankSchema::TagNut, {{QStringLiteral("Id"), id},
                                            {QStringLiteral("Nombre"), campo},
                                            {QStringLiteral("Campo"), campo},
                                            {QStringLiteral("Orden"), id}});
            CcaAdd(vm.database(), vm.CCA, id, CcaMarker::HoraDia, 0, 1000);
            ++anadidas;
        }
        caches = std::make_unique<DietCaches>(vm);
    }
};

void BM_FitOrderPass200(benchmark::State& state)
{
    static FinderScenario s(2000);
    auto sources = FinderSources::desdeModulo(*s.bank.vm, *s.caches, s.settings, false);
    RecipeFinder f;
    f.Grupo_Mostrar = s.grupo;
    f.KcObjetivo = 2000;
    for (auto _ : state) {
        f.Iniciar(sources, 3, 3);
        f.Completar();
        benchmark::DoNotOptimize(f.Tb.data());
    }
    state.counters["candidates"] = double(f.Tb.size());
    state.counters["premiseRows"] = double(s.bank.vm->CCA.size());
    state.counters["evaluations"] = double(f.evaluaciones());
}
BENCHMARK(BM_FitOrderPass200)->Unit(benchmark::kMillisecond);

// What opening the finder costs before the pass: the copies of the diet,
// the matrix, the exclusion tables and the names.
void BM_FinderSources2000(benchmark::State& state)
{
    static FinderScenario s(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FinderSources::desdeModulo(*s.bank.vm, *s.caches, s.settings, false));
}
BENCHMARK(BM_FinderSources2000)->Unit(benchmark::kMillisecond);

void BM_AllGroupsFill10000(benchmark::State& state)
{
    static FinderScenario s(10000);
    auto sources = FinderSources::desdeModulo(*s.bank.vm, *s.caches, s.settings, false);
    RecipeFinder f;
    f.modos.BtnGrupo = 0;
    for (auto _ : state) {
        f.Cerrar(); // the list is refilled
        f.Iniciar(sources, 3, 3);
        f.Completar();
        benchmark::DoNotOptimize(f.Visibles());
    }
    state.counters["rows"] = double(f.Tb.size());
}
BENCHMARK(BM_AllGroupsFill10000)->Unit(benchmark::kMillisecond);

QByteArray bancoDeLineas(int lineas)
{
    QByteArray out;
    const int farmacos = lineas / 10, alimentos = lineas * 3 / 10, interacciones = lineas / 5;
    const int relaciones = lineas - farmacos - alimentos - interacciones;
    auto linea = [&out](const QString& t) { out += LineaCodificada(t) + "\r\n"; };
    for (int i = 1; i <= farmacos; ++i)
        linea(QStringLiteral("|Tabla:CdsF|Medicamentos:Marca %1<13><10>Genérico %1|Nombre:Fármaco %1|Id:%1|").arg(i));
    for (int i = 0; i < relaciones; ++i)
        linea(QStringLiteral("|Tabla:CdsR|IdI:%1|IdA:%2|IdF:%3|")
                  .arg(1 + i % interacciones)
                  .arg(1 + (i * 7) % alimentos)
                  .arg(1 + i % farmacos));
    for (int i = 1; i <= alimentos; ++i)
        linea(QStringLiteral("|Tabla:CdsA|Exclusiones:.I%1.|Lista:Lista del alimento %1|Alimento:Alimento %1|Id:%1|").arg(i));
    for (int i = 1; i <= interacciones; ++i)
        linea(QStringLiteral("|Tabla:CdsI|Recomendacion:Separar las tomas dos horas, evitar en ayunas %1|"
                             "Interaccion:Reduce la absorción del fármaco %1|Id:%1|")
                  .arg(i));
    return out;
}

void BM_LoadInteractionBank20000(benchmark::State& state)
{
    const QByteArray bytes = bancoDeLineas(20000);
    InteractionBank b;
    for (auto _ : state) {
        b.CargarBytes(bytes);
        benchmark::DoNotOptimize(b.CdsR.recordCount());
    }
    state.counters["lines"] = 20000;
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadInteractionBank20000)->Unit(benchmark::kMillisecond);

void BM_SaveInteractionBank20000(benchmark::State& state)
{
    InteractionBank b;
    b.CargarBytes(bancoDeLineas(20000));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Serializar());
}
BENCHMARK(BM_SaveInteractionBank20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
