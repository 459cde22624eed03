/*
 * Keeps results derived from the bank and the diet current, recalculates the diet's errors and
 * drives one generator run, working on the module passed in by reference. The caches compare their
 * inputs with those of the last build at each read, so a changed diet or bank needs no notice. A
 * run copies the tables it takes from those caches, then follows each slice of work by copying day
 * errors into vm.UltErrorDia. The recalculation fills that same array and the score reads it, so a
 * day's score is only as fresh as the last of these.
 */
#include "diet/DietWorkspace.h"

#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"

#include <cmath>

// BtnChkVerificaPorcentajesTotales is left out, so toggling it keeps the tables. A new setting
// that affects them must be added here, because the cache key compares settings through this
// operator.
bool DietSettings::operator==(const DietSettings& o) const
{
    const auto& a = exclusiones;
    const auto& b = o.exclusiones;
    return generador.BtnChkGramosBase == o.generador.BtnChkGramosBase
           && generador.BtnChkAutomataRedondeo10 == o.generador.BtnChkAutomataRedondeo10
           && a.BtnChkExcluyeIngPrin == b.BtnChkExcluyeIngPrin
           && a.BtnChkExcPorEstacionalidad == b.BtnChkExcPorEstacionalidad
           && a.BtnChkExcPorFaltaNutriente == b.BtnChkExcPorFaltaNutriente
           && a.BtnChkExcluirBloqueadas == b.BtnChkExcluirBloqueadas
           && repeticiones.BtnChkRepeticionesPorNombre == o.repeticiones.BtnChkRepeticionesPorNombre
           && repeticiones.BtnChkRepeticionesPorTipologia == o.repeticiones.BtnChkRepeticionesPorTipologia
           && BtnChkGrasasPMSxKcal == o.BtnChkGrasasPMSxKcal;
}

// ------------------------------------------------------------ caches

std::uint64_t DietCaches::bankStamp()
{
    // Stamp 0 stands for a closed module, whose matrix is not asked for.
    if (!m_vm.estaAbierta())
        return 0;
    // The matrix reloads when the bank file, its rows or its structure
    // changed, and every load takes a new generation.
    return m_vm.matrizNutrientes().generation();
}

QString DietCaches::tokens() const
{
    return Exclusion::TextoDeExclusiones(exclusionesPaciente, m_vm.Dieta.Exclusiones, exclusionesSiempre);
}

QString DietCaches::expansion()
{
    std::pair<std::uint64_t, QString> key{bankStamp(), tokens()};
    if (!m_expansionKey || *m_expansionKey != key) {
        // The text is read from key.second here, so the key may be moved into the member only
        // afterwards.
        m_expansion = m_vm.estaAbierta() ? m_vm.GetExclusionesImplicitas(key.second) : QString();
        m_expansionKey = std::move(key);
    }
    return m_expansion;
}

DietCaches::Key DietCaches::keyNow(const DietSettings& settings)
{
    Key k;
    k.banco = bankStamp();
    k.tokens = tokens();
    k.mes = Exclusion::MesDeExclusion(m_vm.Dieta.FechaInicio);
    // Premise fields enter the key only while this setting is on; otherwise, editing the premise
    // rows keeps the tables.
    if (settings.exclusiones.BtnChkExcPorFaltaNutriente) {
        for (const tCcaRegQ11& r : m_vm.CCA)
            k.campos << r.Nut.Campo;
    }
    k.settings = settings;
    return k;
}

const Exclusion::ExclusionTables& DietCaches::exclusiones(const DietSettings& settings,
                                                          const Exclusion::ProgressFn& progress)
{
    const Key k = keyNow(settings);
    if (m_key && !(*m_key == k))
        m_cache.CerrarExclusionesYBorrarCaches();
    if (!m_cache.actuales()) {
        Exclusion::ExclusionRequest request;
        request.tokens = k.tokens;
        request.fechaInicio = m_vm.Dieta.FechaInicio;
        request.premisas = &m_vm.CCA;
        request.settings = settings.exclusiones;
        request.progress = progress;
        // Cleared before the build and set after it, so an exception in between cannot leave the
        // old key describing half-built tables.
        m_key.reset();
        m_cache.HacerExclusionesTRV(m_vm, request);
        m_key = k;
    }
    return m_cache.tablas();
}

const RecipeFacts& DietCaches::recetas()
{
    const std::uint64_t banco = bankStamp();
    // The empty test is needed beside the stamp, since m_recetasBanco starts at 0, which is also a
    // closed module's stamp.
    if (!m_recetas || m_recetasBanco != banco) {
        m_recetas = RecipeFacts::load(m_vm);
        m_recetasBanco = banco;
    }
    return *m_recetas;
}

void DietCaches::CerrarExclusionesYBorrarCaches()
{
    m_cache.CerrarExclusionesYBorrarCaches();
    m_key.reset();
    m_recetas.reset();
    m_expansionKey.reset();
}

// ------------------------------------------------------------ recalculation

void Recalcular(TVM_Q11& vm, PremiseEvaluator& diasEvaluator, int Dia, bool PintaDias, bool CalculaGrasaPMSxKcal)
{
    // Both fields are set even when the module is closed and nothing gets evaluated.
    vm.CalculaGrasaPMSxKcal = CalculaGrasaPMSxKcal;
    vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
    if (!vm.estaAbierta())
        return;
    if (Dia == 0 && PintaDias) {
        const NutrientMatrix& matriz = vm.matrizNutrientes();
        const EvaluationOptions opciones = opcionesDeEvaluacion(vm);
        const int dias = std::min(vm.Dieta.GetNumDias(), DiasDeErrorDia);
        for (int d = 1; d <= dias; ++d) {
            diasEvaluator.Calcula(vm.Dieta, vm.CCA, matriz, opciones, tafTodo, d, -1, -1);
            vm.UltErrorDia[size_t(d - 1)] = diasEvaluator.ErrorMax;
        }
    }
    vm.Calcula(tafTodo, Dia, -1, -1);
}

double AciertoDe(const TVM_Q11& vm, bool SoloDia, int DiaTotales)
{
    // A day outside 1..DiasDeErrorDia has no entry of its own and falls back to the whole diet's
    // error.
    if (SoloDia && DiaTotales >= 1 && DiaTotales <= DiasDeErrorDia)
        return Acierto(vm.UltErrorDia[size_t(DiaTotales - 1)]);
    return Acierto(vm.UltErrorMax());
}

// ------------------------------------------------------------ generator run

GeneratorRun::GeneratorRun(TVM_Q11& vm, DietCaches& caches, const DietSettings& settings, GeneratorMode modo,
                           int DiaTotales, quint64 seed)
    : m_vm(vm), m_modo(modo), m_random(seed)
{
    vm.ToleranciaDesvio = 10;
    vm.CalculaGrasaPMSxKcal = settings.BtnChkGrasasPMSxKcal;
    vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
    m_matriz = vm.matrizNutrientes();
    m_tablas = caches.exclusiones(settings);
    m_recetas = caches.recetas();
    // Built from the run's own recipe copy, not the cache's, which a later bank change would
    // replace.
    m_reglas = std::make_unique<RepetitionRules>(m_recetas, settings.repeticiones);
    DietGenerator::Run run;
    run.modo = modo;
    run.DiaTotales = DiaTotales;
    run.fitness = vm.EsBancoFitness;
    run.settings = settings.generador;
    m_gen = std::make_unique<DietGenerator>(
        DietGenerator::Inputs{vm.Dieta, vm.CCA, m_matriz, opcionesDeEvaluacion(vm), m_tablas, m_recetas, *m_reglas,
                              m_random},
        run);
    copiaErroresDia();
    m_sinCambios.start();
}

GeneratorRun::~GeneratorRun() = default;

void GeneratorRun::copiaErroresDia()
{
    const int dias = std::min(m_vm.Dieta.GetNumDias(), DiasDeErrorDia);
    for (int d = 1; d <= dias; ++d)
        m_vm.UltErrorDia[size_t(d - 1)] = m_gen->UltErrorDia(d);
}

bool GeneratorRun::step(int trabajo)
{
    const bool sigue = m_gen->step(trabajo);
    copiaErroresDia();
    // Progress: a kept change, or once the run leaves stalls, a better diet.
    const long long aceptados = m_gen->cuentas().mejoras;
    // The first passes restart the clock whatever they achieve: with 7 days, passes below 7 do so,
    // and from 7 on a changed count is needed. The -1 start of m_aceptados makes a first count of
    // 0 a change too.
    if (aceptados != m_aceptados || !m_sinCambios.isValid()
        || m_gen->pasada() < std::max(1, m_vm.Dieta.GetNumDias())) {
        m_aceptados = aceptados;
        m_sinCambios.start();
    }
    return sigue;
}

bool GeneratorRun::stepFor(int trabajo, int ms)
{
    QElapsedTimer t;
    t.start();
    bool sigue = true;
    // At least one slice runs, and the time is checked only between slices: with ms 20 and slices
    // of 15, two run and take 30.
    do
        sigue = step(trabajo);
    while (sigue && t.elapsed() < ms);
    m_nsEnPasos += t.nsecsElapsed();
    return sigue;
}

void GeneratorRun::stop()
{
    m_gen->stop();
    // Copied after the generator's stop, so that the module gets the errors of its closing
    // evaluation.
    copiaErroresDia();
}
