#pragma once
// The automatic diet generator ("Autómata") as a steppable engine.
//
// A run first puts a random admissible recipe of its group, with a drawn
// portion, into every empty cell that takes part (unlocked, with a group),
// then improves the diet cell by cell: each visit evaluates the cell's day
// with the cell apart, tries a few other candidates of the group (or other
// portions of the same recipe) and keeps a change only when it strictly lowers
// the day's largest premise error. The number of tries per visit grows with
// the passes over the days: pass p gives p div (days of the diet) tries, with
// p at most 140.
//
// The engine holds the whole state of a run and advances a bounded amount of
// work per call of step(), always stopping between two cells, so the diet
// window can drive it from a timer and stop it at once, and tests and
// benchmarks can drive it directly. Between steps the diet is always whole:
// every cell holds either its old content or a kept candidate. The caller
// stops the run before it changes the shape of the diet. Random choices
// come from the given source, so a seed gives the same diet every time.
//
// When the descent stalls (a few sweeps over the days at full tries without
// a kept change) it has reached a diet that no single-cell change improves.
// The run then keeps the best diet found so far, shakes a few cells of one
// of the worst days (new recipes drawn from their groups, or new portions in
// Solo Gramos) and descends again; a stall that ends worse than the best diet
// starts again from the best one. Until the first stall nothing of this
// happens, so a run that reaches its goal by the descent alone is unchanged.
// Stopping a run leaves the best diet it found.

#include "diet/DietModel.h"
#include "diet/ExclusionRules.h"
#include "diet/PremiseEvaluation.h"
#include "diet/RecipeFacts.h"
#include "diet/RepetitionRules.h"

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <vector>

class NutrientMatrix;
class RandomSource;

// Settings of the configuration page read at the start of a run.
struct GeneratorSettings
{
    bool BtnChkGramosBase = false;          // every portion is the recipe's base grams
    bool BtnChkAutomataRedondeo10 = false;  // portions rounded to tens
};

enum class GeneratorMode {
    Flex,       // the whole diet
    Dia,        // only day DiaTotales
    SoloGramos, // recipes stay, only portions change
    Recalcular, // the whole diet after emptying the unlocked cells (done by the caller first)
};

// The portion of a recipe for an energy target in kcal (the generator passes
// 0): its base grams with BtnChkGramosBase, else a draw from GrMin up to the
// largest portion for the energy (times FactorRacionMaxima), rounded to tens
// when asked and kept within GrMin .. largest portion.
int EligeGramos(const RecipeFact& receta, int kcal, const GeneratorSettings& settings, int FactorRacionMaxima,
                RandomSource& random);

// A portion rounded to the nearest multiple of 10, an exact half to the even
// ten (125 gives 120, 135 gives 140).
long long RedondeaADiez(long long gramos);

// "Autómata Recalcular" empties every unlocked cell (recipe 0; group and grams
// stay) before the run.
void VaciarCeldasNoBloqueadas(TDieta_Q11& dieta);

constexpr double AciertoParaParar = 99.95;
constexpr int PasadaMaxima = 140;

class DietGenerator
{
public:
    struct Inputs
    {
        TDieta_Q11& dieta;
        const tArrayCCa& premisas;
        const NutrientMatrix& matriz;
        EvaluationOptions opciones;
        const Exclusion::ExclusionTables& exclusiones; // current (HacerExclusionesTRV done)
        const RecipeFacts& recetas;
        const RepetitionRules& repeticiones;
        RandomSource& random;
    };
    struct Run
    {
        GeneratorMode modo = GeneratorMode::Flex;
        int DiaTotales = 1;    // Día mode: the day improved (1-based)
        bool fitness = false;  // fitness bank: the fill does not refuse repetitions
        GeneratorSettings settings;
        bool escapes = true;   // leave stalled descents (off: the plain descent, for comparison)
    };
    enum class Phase { Fill, Improve, Done };

    // A change the run made to a cell: by the fill (antes and despues are
    // then 0) or a kept candidate of the improvement (the day's error before
    // and after, despues < antes).
    struct Cambio
    {
        int dia = 0;
        int columna = 0;
        bool relleno = false;
        bool agitada = false; // shaken to leave a stall, or put back to the best diet (antes, despues 0)
        double antes = 0;
        double despues = 0;
    };

    // Counters of the run.
    struct Cuentas
    {
        long long evaluacionesCelda = 0; // candidate evaluations (one cell recalculated)
        long long evaluacionesDia = 0;   // evaluations of a day with a cell apart
        long long intentos = 0;          // tries, including those refused as repetitions
        long long aceptados = 0;         // kept candidates
        long long visitas = 0;           // cell visits of the improvement
        long long escapes = 0;           // stalls left by shaking cells
        long long mejoras = 0;           // kept changes, then (once escaping) new best diets
    };

    // Sets up the run: the tolerance of the per-meal macro targets becomes
    // 10, the portion factor 1, and every day is evaluated once (UltErrorDia).
    DietGenerator(Inputs inputs, Run run);

    // Names of the groups of the taking-part cells that no admissible recipe
    // is left for, joined by ", ", each once, in the order of the cells.
    QString gruposSinRecetas() const;

    // Advances the run by about `trabajo` units (one per try and per cell
    // filled, one per column for each evaluation of a day), never stopping
    // inside a cell. Returns false once the
    // run is over.
    bool step(int trabajo);
    // Ends the run (whatever its phase): the whole diet is evaluated once
    // more. A finished run stays finished.
    void stop();

    // The score of the last whole evaluation (in Día mode, of day DiaTotales),
    // after evaluating it now: what the window's timer looks at.
    double score();
    bool scoreIsEnough() { return score() > AciertoParaParar; }

    Phase phase() const { return m_phase; }
    int pasada() const { return m_p; }
    double UltErrorMax() const { return m_eval.UltErrorMax; }
    // Error of each day (1-based, days 1..42) as the run last measured it.
    double UltErrorDia(int dia) const { return dia >= 1 && dia <= DiasDeErrorDia ? m_ultErrorDia[size_t(dia - 1)] : 0; }
    const Cuentas& cuentas() const { return m_cuentas; }
    const PremiseEvaluator& evaluador() const { return m_eval; }

    // The plain descent, without leaving stalls (for comparisons); before the first step.
    void sinEscapes() { m_run.escapes = false; }

    // Told of every change the run makes to a cell (to repaint it).
    std::function<void(const Cambio&)> alCambiar;

private:
    struct Candidato
    {
        int id = 0;
        int hecho = -1; // index in RecipeFacts
        int fila = -1;  // row of the nutrient matrix, -1 when it has none
    };
    using Lista = std::vector<Candidato>;

    // The cell, or nullptr when its day is shorter than the first one.
    tPlato* celda(int d, int h) const;
    bool participa(const tPlato& p) const { return p.Bloqueado == 0 && p.Grupo > 0; }
    const Lista& candidatosDe(int grupo) const;
    bool repetida(int d, int h, const Candidato& c) const;
    void pon(int d, int h, const Candidato& c, int gramos);
    int gramosPara(const Candidato& c);

    int rellenaCelda(int d, int h);
    void terminaRelleno();
    int trabajoDeDia() const;
    int empiezaDia();
    int visitaCelda(int d, int h);
    void siguienteCelda();
    void calculaTodo(int Dia, int d, int h);
    void calculaCelda(int Dia, int d, int h);
    void anotaErrorDia(int d);

    // Leaving a stalled descent.
    struct Guardada
    {
        int receta = 0, gramos = 0, rn = 0, hecho = -1;
    };
    double errorActual();
    bool estancada() const;
    void guardaMejor(double error);
    void vuelveAMejor();
    void escapa();
    void agita(int d, int h);
    void revisaMejor();

    Inputs m_in;
    Run m_run;
    int m_dias = 0;
    int m_columnas = 0;
    int FactorRacionMaxima = 1;
    std::map<int, Lista> m_candidatos;
    RecipeGrid m_grid;
    PremiseEvaluator m_eval;
    std::array<double, DiasDeErrorDia> m_ultErrorDia{};
    Cuentas m_cuentas;

    Phase m_phase = Phase::Fill;
    int m_celda = 0;       // fill: next cell (day * columns + column)
    int m_primerDia = 0;   // improvement: the day range
    int m_ultimoDia = 0;
    int m_dia = 0;         // improvement: current day and column
    int m_col = -1;        // -1: the day's start is next
    int m_p = 1;

    int m_celdasEnJuego = 0;          // taking-part cells of the day range
    long long m_visitasSinCambio = 0; // visits with tries since the last kept change
    bool m_escapando = false;         // a stall was met: the best diet is kept
    double m_mejorError = 0;
    std::vector<Guardada> m_mejor;    // the best diet's cells (day * columns + column)
};
