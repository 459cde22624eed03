#pragma once
// What the diet window computes on its module without any widget: the
// caches built from the bank and the diet (the exclusion tables and the
// recipe facts), which carry the state they were built from so that no reader
// can use stale tables; the recalculation behind `CalculaYRepinta`; and the
// generator run that the window drives from its timer.

#include "diet/DietGenerator.h"
#include "diet/ExclusionRules.h"
#include "diet/NutrientMatrix.h"
#include "diet/RecipeFacts.h"
#include "diet/RepetitionRules.h"

#include "core/Identifiers.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TVM_Q11;

// The diet planner's settings of the configuration page, read at the moment
// of use by the window and handed to the engine.
struct DietSettings
{
    GeneratorSettings generador;
    Exclusion::ExclusionSettings exclusiones;
    RepetitionSettings repeticiones{false, true};
    bool BtnChkGrasasPMSxKcal = false;
    // The percentage rule of the premises (not a cache input).
    bool BtnChkVerificaPorcentajesTotales = false;
    bool operator==(const DietSettings& o) const;
};

// The exclusion tables and the recipe facts of the module's bank and diet.
class DietCaches
{
public:
    explicit DietCaches(TVM_Q11& vm) : m_vm(vm) {}

    // The exclusion levels besides the diet's own text: the open patient's
    // item "Exclusiones" and that of the practice record 14000003.
    QString exclusionesPaciente;
    QString exclusionesSiempre;

    // The tables for the current bank, diet exclusions, start month, premise
    // rows and settings; built again when any of them changed since the
    // last build, or after CerrarExclusionesYBorrarCaches.
    const Exclusion::ExclusionTables& exclusiones(const DietSettings& settings,
                                                  const Exclusion::ProgressFn& progress = {});
    // The recipe facts of the current bank, loaded again when it changed.
    const RecipeFacts& recetas();
    // Closes the exclusion tables (and the hooks of other caches built from
    // them) and drops the recipe facts.
    void CerrarExclusionesYBorrarCaches();

    Exclusion::ExclusionCache& cache() { return m_cache; }
    int construcciones() const { return m_cache.construcciones(); }
    // The whole text of the three levels for the module's diet.
    QString tokens() const;
    // That text expanded down to recipes (the diet's exclusion alerts read
    // it), kept while the text and the bank stay the same.
    QString expansion();

private:
    struct Key
    {
        std::uint64_t banco = 0;
        QString tokens;
        int mes = 0;
        QStringList campos;
        DietSettings settings;
        bool operator==(const Key&) const = default;
    };
    Key keyNow(const DietSettings& settings);
    std::uint64_t bankStamp();

    TVM_Q11& m_vm;
    std::optional<std::pair<std::uint64_t, QString>> m_expansionKey;
    QString m_expansion;
    Exclusion::ExclusionCache m_cache;
    std::optional<Key> m_key;
    std::optional<RecipeFacts> m_recetas;
    std::uint64_t m_recetasBanco = 0;
};

// The recalculation of `CalculaYRepinta`: with Dia 0 and the days wanted,
// every day 1..dias is evaluated on an evaluator of its own and its largest
// error goes to vm.UltErrorDia; then the module evaluates day Dia (0: the
// whole diet) with no cell apart, onto its own rows. The days' evaluations
// never touch the module's rows or results.
void Recalcular(TVM_Q11& vm, PremiseEvaluator& diasEvaluator, int Dia, bool PintaDias, bool CalculaGrasaPMSxKcal);

// The score the window shows and the generator's timer tests: of the whole
// diet, or of day DiaTotales in Día mode.
double AciertoDe(const TVM_Q11& vm, bool SoloDia, int DiaTotales);

// One run of the generator on the module's diet, holding its own copies of
// the tables it draws from, so that nothing the window does between two
// steps can leave it reading freed tables.
class GeneratorRun
{
public:
    // Sets ToleranciaDesvio to 10 and takes EsBancoFitness from the module.
    GeneratorRun(TVM_Q11& vm, DietCaches& caches, const DietSettings& settings, GeneratorMode modo, int DiaTotales,
                 quint64 seed);
    ~GeneratorRun();

    // Names of the groups no admissible recipe is left for ("" when none).
    QString gruposSinRecetas() const { return m_gen->gruposSinRecetas(); }
    // One slice of work; the day errors go to vm.UltErrorDia. False once over.
    bool step(int trabajo);
    // Slices of `trabajo` for about `ms` milliseconds, or until the run
    // ends. False once over.
    bool stepFor(int trabajo, int ms);
    // Milliseconds since the run last kept a change (once it leaves stalls,
    // since it last found a better diet). The passes that give no tries yet
    // (the first days' worth) count as progress.
    qint64 msSinCambios() const { return m_sinCambios.elapsed(); }
    // The clock time spent in stepFor since the run began, in nanoseconds.
    qint64 nsEnPasos() const { return m_nsEnPasos; }
    // Ends the run: the whole diet evaluated once more, the day errors copied.
    void stop();
    bool running() const { return m_gen->phase() != DietGenerator::Phase::Done; }
    double score() { return m_gen->score(); }
    DietGenerator& generador() { return *m_gen; }
    GeneratorMode modo() const { return m_modo; }

private:
    void copiaErroresDia();

    TVM_Q11& m_vm;
    GeneratorMode m_modo;
    NutrientMatrix m_matriz;
    Exclusion::ExclusionTables m_tablas;
    RecipeFacts m_recetas;
    std::unique_ptr<RepetitionRules> m_reglas;
    RandomSource m_random;
    std::unique_ptr<DietGenerator> m_gen;
    QElapsedTimer m_sinCambios;
    long long m_aceptados = -1;
    qint64 m_nsEnPasos = 0;
};
