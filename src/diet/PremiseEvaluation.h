#pragma once
// Nutrient totals of a diet and the evaluation of its premise rows.
//
// PremiseEvaluator::Calcula is a function of the diet, the premise rows and
// the bank's nutrient matrix: it reads them and writes only into the
// evaluator, which belongs to its caller. The diet window, its charts and the
// automatic generator each keep their own evaluator and never disturb one
// another; a caller that shows the figures on the premise rows copies them
// there itself (applyToRows, applyMacroTargets).
//
// The totals are kept in two parts, the base (every cell of the range but
// one) and the cell being tried, so that trying a recipe in a cell costs one
// cell: evaluate once with tafTodo or tafBase and the cell's day and column,
// then with tafCell for every candidate put into that cell.

#include "diet/DietModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class NutrientMatrix;

// Nutrient ids with a fixed role in the evaluation.
namespace NutrienteId {
constexpr int Energia = 1;
constexpr int Proteinas = 2;
constexpr int Glucidos = 3;
constexpr int Lipidos = 4;
constexpr int FraccionGrasa7 = 7;
constexpr int FraccionGrasa8 = 8;
constexpr int FraccionGrasa9 = 9;
}

// Energy factors in kcal per gram.
namespace FactorEnergia {
constexpr double Proteinas = 3.9;
constexpr double Glucidos = 4.1;
constexpr double Lipidos = 9.0;
}

// True for the nutrients evaluated as a percentage (2, 3, 4, 7, 8, 9).
bool EsNutrientePorcentual(int idNutriente);

// Score of a diet ("Acierto"): 100 − |largest premise error|, within 0..100.
double Acierto(double errorMax);

// Days whose error is recorded one by one (UltErrorDia), days 1..42.
constexpr int DiasDeErrorDia = 42;

// What the evaluation reads of the module besides the diet and the rows.
struct EvaluationOptions
{
    bool HayQueCalcularTotalesDias = false;
    bool CalculaGrasaPMSxKcal = false;
    bool FrmMain_EsModoDeportivo = false;
    int ToleranciaDesvio = 10;
    std::array<bool, MealSlotCount> ComidasEnUso{};
};

// The figures of one premise row.
struct RowOutcome
{
    double Real = 0;
    double Error = 0;
    double EnGramos = 0; // percentage nutrients only; 0 for the others
    bool operator==(const RowOutcome&) const = default;
};

// The per-meal macro targets of one cell (sports mode): Obtenido and Desvio
// computed for the cell's Objetivo values.
struct MacroTargetOutcome
{
    int dia = 0;
    int columna = 0;
    std::array<tPremisaPlato, 4> premisas{};
    bool operator==(const MacroTargetOutcome&) const = default;
};

class PremiseEvaluator
{
public:
    // The evaluation. Dia 0 evaluates the whole diet, Dia n (1-based) day n
    // only; d and h are the day (0-based) and column of the cell being tried,
    // -1 when none. The nutrient columns of the rows are resolved once and
    // kept while the rows' nutrients and kinds and the matrix stay the same.
    // tafCell trusts them without looking: the rows must not change between
    // the evaluation that set up the base and the cells tried on it.
    void Calcula(const TDieta_Q11& dieta, const tArrayCCa& cca, const NutrientMatrix& matrix,
                 const EvaluationOptions& options, tafAction a, int Dia, int d = -1, int h = -1);
    // The next evaluation rebuilds its arrays and resolves the rows' nutrient
    // columns again (what adding a row asks).
    void Invalida()
    {
        LastDia = -2;
        m_plan.clear();
    }

    // Results of the last evaluation, one per premise row.
    const std::vector<RowOutcome>& filas() const { return m_filas; }
    const std::vector<MacroTargetOutcome>& objetivosPorComida() const { return m_objetivos; }
    double ErrorMax = 0;
    double UltErrorMax = 0;
    // The largest per-meal macro deviation counted (0 outside sports mode).
    double ErrorObjetivosComida = 0;

    // Totals, one entry per premise row.
    std::vector<tTotReg> TotBase, TotCelda, Tot;
    // Per day, row by row (rows × days): filled for per-day rows when per-day
    // totals are wanted.
    double TotDiaBase(int fila, int dia) const { return m_totDiaBase[dayIndex(fila, dia)]; }
    double TotDiaCelda(int fila, int dia) const { return m_totDiaCelda[dayIndex(fila, dia)]; }
    double TotDia(int fila, int dia) const { return m_totDia[dayIndex(fila, dia)]; }
    int diasTotales() const { return m_dias; }

    double PglBase = 0, PglCelda = 0, PglTot = 0;
    double PmsBase = 0, PmsCelda = 0, PmsTot = 0;
    double ProBase = 0, ProCelda = 0, ProTot = 0;
    int LastDia = -2;

private:
    struct RowPlan
    {
        int column = -1;    // matrix column of the nutrient, -1 for none
        int nutriente = 0;
        bool porcentual = false;
        bool repartoDias = false;
        bool repartoComidas = false;
    };
    // Places of the fixed values at the start of a dense row; the premise
    // rows' values follow from Ancho on.
    struct Fijas
    {
        enum : size_t { Kcal, Protidos, Glucidos, Lipidos, Saturada, Poli, Mono, Ancho = 8 };
    };

    size_t dayIndex(int fila, int dia) const { return size_t(fila) * size_t(m_dias) + size_t(dia); }
    void prepareArrays(const TDieta_Q11& dieta, int rows, tafAction a, int Dia);
    void preparePlan(const tArrayCCa& cca, const NutrientMatrix& matrix, tafAction a);
    bool planMatches(const tArrayCCa& cca, const NutrientMatrix& matrix) const;
    void prepareDense(const NutrientMatrix& matrix, const std::vector<int>& columns);
    // The dense values of a recipe row: its premise columns only, nulls as 0.
    const double* denseRow(int recipe) const { return m_dense.data() + size_t(recipe) * m_denseWidth; }
    void addBase(const TDieta_Q11& dieta, const NutrientMatrix& matrix, int first, int last, int d, int h,
                 bool perDay);
    void addCell(const TDieta_Q11& dieta, const NutrientMatrix& matrix, int d, int h, bool perDay);
    void combine(int Dia, int J, int first, int last, bool perDay);
    void actualValues(const tArrayCCa& cca, const EvaluationOptions& options);
    double macroTargets(const TDieta_Q11& dieta, const NutrientMatrix& matrix, const EvaluationOptions& options,
                        int first, int last);
    void errors(const tArrayCCa& cca, const EvaluationOptions& options, int first, int last, bool perDay);
    static double energia(const double* values);
    static double grasas(const double* values);
    // g × value / 100 of every premise row for a recipe's dense row, in a
    // buffer of the evaluator (rows without a nutrient column give 0).
    const double* cantidades(double g, const double* values);

    std::vector<RowPlan> m_plan;
    std::vector<QString> m_planCampos; // the Campo each row's column was resolved from
    // The recipes' values that the energy and the rows need, copied from the
    // matrix so that one recipe's values lie in a few cache lines: the fixed
    // values (Fijas), then one value per premise row, padded to pairs.
    std::vector<int> m_denseColumns; // matrix columns, in dense order; -1 for 0
    std::vector<size_t> m_filasPorDia; // per-day rows with a nutrient column
    size_t m_filasPares = 0;           // rows rounded up to pairs
    std::vector<double> m_cantidades;  // buffer of cantidades()
    std::vector<double> m_dense;
    size_t m_denseWidth = 0;
    const NutrientMatrix* m_planMatrix = nullptr;
    std::uint64_t m_planGeneration = 0;

    int m_dias = 0;
    std::vector<double> m_totDiaBase, m_totDiaCelda, m_totDia;
    std::vector<RowOutcome> m_filas;
    std::vector<MacroTargetOutcome> m_objetivos;
};

// Copies the figures of the last evaluation onto the premise rows (Real,
// Error, and EnGramos of the percentage nutrients), for the panels that show
// them. The rows must be the ones evaluated.
void applyToRows(const PremiseEvaluator& evaluator, tArrayCCa& cca);
// Copies Obtenido and Desvio of the per-meal macro targets into the diet's cells.
void applyMacroTargets(const PremiseEvaluator& evaluator, TDieta_Q11& dieta);
