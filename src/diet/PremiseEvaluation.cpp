/*
 * Measures how far a diet lies from its premise rows and per-meal macro targets, and condenses the
 * result into one maximum error. Calcula drives it: the arrays and the row plan are prepared,
 * dishes are summed into a base and a separate cell, combine joins the two, and actual values and
 * errors are derived from the totals. The split lets a caller evaluate the base once with one cell
 * left out and then try recipes in that cell without summing the rest again. This relies on state
 * kept between calls, so a base must come before the cell evaluations that use it. Results stay in
 * the evaluator until applyToRows and applyMacroTargets copy them into the rows and the diet.
 */
#include "diet/PremiseEvaluation.h"

#include "diet/NutrientMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Per-day targets are met within 6 % either side.
constexpr double BandaDiaArriba = 1.06;
constexpr double BandaDiaAbajo = 0.94;
// Per-meal shares count only when more than 2 points off.
constexpr double HolguraReparto = 2.0;
// Macro deviations above 50 % are compressed.
constexpr double UmbralCompresion = 50.0;

// For whole-day rows these nutrients are judged as a percentage of energy, not in grams;
// actualValues and combine both depend on this split.
bool esMacroPorcentual(int id)
{
    return id == NutrienteId::Proteinas || id == NutrienteId::Glucidos || id == NutrienteId::Lipidos;
}

// Whole-day rows of these nutrients are a percentage of total fat, or of energy when
// CalculaGrasaPMSxKcal is set.
bool esFraccionGrasa(int id)
{
    return id == NutrienteId::FraccionGrasa7 || id == NutrienteId::FraccionGrasa8 ||
           id == NutrienteId::FraccionGrasa9;
}

// The default branch stands for Lipidos, so the id must already have passed esMacroPorcentual;
// another id would silently get the fat factor.
double factorEnergia(int id)
{
    switch (id) {
    case NutrienteId::Proteinas: return FactorEnergia::Proteinas;
    case NutrienteId::Glucidos: return FactorEnergia::Glucidos;
    default: return FactorEnergia::Lipidos;
    }
}

// out[i] := g × values[i] / 100 for an even count n, two at a time: the
// same rounding as one at a time, at half the divisions.
void porCien(double g, const double* values, double* out, size_t n)
{
    using Par = double __attribute__((vector_size(16)));
    const Par gg = {g, g};
    const Par cien = {100, 100};
    // An odd n would read and write one element past the end, which is why the premise columns are
    // padded to pairs.
    for (size_t i = 0; i < n; i += 2) {
        Par v;
        // memcpy loads the pair without demanding 16-byte alignment, which a position inside the
        // arrays need not have.
        std::memcpy(&v, values + i, sizeof v);
        const Par a = gg * v / cien;
        std::memcpy(out + i, &a, sizeof a);
    }
}

// Meal slot of a column, or -1 when the diet has no valid slot for it.
int slotOf(const TDieta_Q11& dieta, int column)
{
    if (column < 0 || column >= int(dieta.Comidas.size()))
        return -1;
    const int slot = int(dieta.Comidas[size_t(column)]);
    // Callers must still test for slot >= 0 before using the result as an index.
    return slot < MealSlotCount ? slot : -1;
}

// The deviation of a per-meal macro after the tolerance, as the cell keeps it.
float desvioTrasTolerancia(float objetivo, float obtenido, int tolerancia)
{
    if (objetivo == 0)
        return 0;
    // Percentage above or below the target: 50 obtained for a target of 40 gives 50 * 100 / 40 -
    // 100 = 25. The zero target was ruled out above, so the division is defined.
    float desvio = float(double(obtenido) * 100 / double(objetivo) - 100);
    if (tolerancia > 0) {
        const float t = float(tolerancia);
        // A tolerance of 100 switches the check off altogether. Otherwise the tolerance is taken
        // off the deviation, so with a tolerance of 10 a deviation of 25 becomes 15, -25 becomes
        // -15 and 8 becomes 0.
        if (tolerancia == 100 || (desvio >= -t && desvio <= t))
            desvio = 0;
        else if (desvio > t)
            desvio -= t;
        else
            desvio += t;
    }
    return desvio;
}

// Works on the absolute value, so falling short and overshooting weigh the same in the maximum
// error.
double desvioComprimido(float desvio)
{
    double x = std::fabs(double(desvio));
    // The excess over the threshold grows only with its square root: 150 becomes 2 * sqrt(100) +
    // 50 = 70. At exactly 50 both forms give 50, so there is no jump.
    if (x > UmbralCompresion)
        x = 2 * std::sqrt(x - UmbralCompresion) + UmbralCompresion;
    return x;
}

// The day's amount from the slots, added pairwise: the same order everywhere,
// and short dependency chains for the tried-cell loop.
double sumaDia(const std::array<double, MealSlotCount>& h)
{
    // The sum below spells out its twelve terms; a different slot count must stop the build rather
    // than leave slots out of the day.
    static_assert(MealSlotCount == 12);
    return (((h[0] + h[1]) + (h[2] + h[3])) + ((h[4] + h[5]) + (h[6] + h[7]))) + ((h[8] + h[9]) + (h[10] + h[11]));
}

} // namespace

// Turns an error into a score from 0 to 100, ignoring its sign: -15 gives 85, and an error of 130
// gives 0 instead of a negative score.
double Acierto(double errorMax)
{
    return std::clamp(100 - std::fabs(errorMax), 0.0, 100.0);
}

// combine leaves these nutrients as sums over the days instead of averages, and applyToRows copies
// grams only for them, so a nutrient added here changes both.
bool EsNutrientePorcentual(int idNutriente)
{
    return esMacroPorcentual(idNutriente) || esFraccionGrasa(idNutriente);
}

// ------------------------------------------------------------ preparation

void PremiseEvaluator::prepareArrays(const TDieta_Q11& dieta, int rows, tafAction a, int Dia)
{
    const int dias = dieta.GetNumDias();
    const size_t n = size_t(rows);
    // A different row count or a different Dia makes the stored sums meaningless, so everything
    // restarts from zero. When neither changed, the base survives, which is what a later cell
    // evaluation builds on.
    if (TotBase.size() != n || TotCelda.size() != n || Tot.size() != n || a == tafBorra || Dia != LastDia) {
        TotBase.assign(n, tTotReg{});
        TotCelda.assign(n, tTotReg{});
        Tot.assign(n, tTotReg{});
        m_filas.assign(n, RowOutcome{});
        m_dias = dias;
        m_totDiaBase.assign(n * size_t(dias), 0.0);
        m_totDiaCelda.assign(n * size_t(dias), 0.0);
        m_totDia.assign(n * size_t(dias), 0.0);
    } else if (dias != m_dias) {
        // Keep what each row had for the days that remain.
        auto resize = [&](std::vector<double>& v) {
            // Each row's days lie next to each other, so a new day count moves where rows start:
            // going from 7 days to 5, row 2 moves from index 14 to index 10. Added days start at
            // 0.
            std::vector<double> resized(n * size_t(dias), 0.0);
            const int keep = std::min(dias, m_dias);
            for (size_t r = 0; r < n; ++r)
                std::copy_n(v.begin() + std::ptrdiff_t(r * size_t(m_dias)), keep,
                            resized.begin() + std::ptrdiff_t(r * size_t(dias)));
            v.swap(resized);
        };
        resize(m_totDiaBase);
        resize(m_totDiaCelda);
        resize(m_totDia);
        // Set only after the three copies, because the lambda still needs the old day count to
        // find where each row started.
        m_dias = dias;
    }
    LastDia = Dia;
}

// Resolves field names to matrix columns once, so the summing loops work with plain indexes. A
// cell evaluation does not compare the rows themselves: after a change of nutrient or
// distribution, another base or whole evaluation has to run first. Limits such as Min and Max are
// read from the rows directly and need no new plan.
void PremiseEvaluator::preparePlan(const tArrayCCa& cca, const NutrientMatrix& matrix, tafAction a)
{
    // Trying recipes in a cell keeps the rows of the evaluation that set up its
    // base; anything else looks whether the rows still are the ones resolved.
    if (a == tafCell ? m_plan.size() == cca.size() && m_planMatrix == &matrix &&
                           m_planGeneration == matrix.generation()
                     : planMatches(cca, matrix))
        return;
    // Matrix column of every dense value, -1 for a value that is always 0:
    // the fixed columns, then one per premise row, padded to pairs.
    std::vector<int> columns{matrix.columnOf(QStringLiteral("kcalorias")),
                             matrix.columnOf(QStringLiteral("Protidos")),
                             matrix.columnOf(QStringLiteral("Glucidos")),
                             matrix.columnOf(QStringLiteral("Lipidos")),
                             matrix.columnOf(QStringLiteral("GrasasSatur")),
                             matrix.columnOf(QStringLiteral("GrasasPoliInSatur")),
                             matrix.columnOf(QStringLiteral("GrasasMonoInSatur")),
                             -1};
    // The eight fixed columns fill indexes 0 to 7 of a dense row, so the value for premise row r
    // lies at index 8 + r; cantidades relies on that offset.
    static_assert(Fijas::Ancho == 8);
    m_plan.resize(cca.size());
    m_planCampos.resize(cca.size());
    m_filasPorDia.clear();
    for (size_t i = 0; i < cca.size(); ++i) {
        const tCcaRegQ11& row = cca[i];
        RowPlan& p = m_plan[i];
        m_planCampos[i] = row.Nut.Campo;
        p.column = row.Nut.Campo.isEmpty() ? -1 : matrix.columnOf(row.Nut.Campo);
        p.nutriente = row.Nut.Id;
        p.porcentual = EsNutrientePorcentual(row.Nut.Id);
        p.repartoDias = row.EsRepartoDias();
        p.repartoComidas = row.EsRepartoComidas();
        columns.push_back(p.column);
        // Rows without a column would only ever add zeros, so they are left out of the per-day
        // sums.
        if (p.repartoDias && p.column >= 0)
            m_filasPorDia.push_back(i);
    }
    // Rounds up to an even count for porCien: 5 rows give 6, and with the fixed columns a dense
    // row is 14 wide. The extra column is -1 and therefore holds 0.
    m_filasPares = (cca.size() + 1) / 2 * 2;
    columns.resize(Fijas::Ancho + m_filasPares, -1);
    m_cantidades.assign(m_filasPares, 0.0);
    // A change of distribution alone leaves the columns as they were, and the table, which covers
    // every recipe, is then not rebuilt.
    if (m_planMatrix != &matrix || m_planGeneration != matrix.generation() || columns != m_denseColumns)
        prepareDense(matrix, columns);
    m_planMatrix = &matrix;
    m_planGeneration = matrix.generation();
}

// Compares what the plan copied from the rows. The resolved column needs no check of its own,
// since it follows from the field name and the matrix generation.
bool PremiseEvaluator::planMatches(const tArrayCCa& cca, const NutrientMatrix& matrix) const
{
    if (m_plan.size() != cca.size() || m_planMatrix != &matrix || m_planGeneration != matrix.generation())
        return false;
    for (size_t i = 0; i < cca.size(); ++i) {
        const RowPlan& p = m_plan[i];
        const tCcaRegQ11& row = cca[i];
        if (p.nutriente != row.Nut.Id || p.repartoDias != row.EsRepartoDias() ||
            p.repartoComidas != row.EsRepartoComidas() || m_planCampos[i] != row.Nut.Campo)
            return false;
    }
    return true;
}

// Copies the needed matrix columns into one contiguous block, a stretch of m_denseWidth values per
// recipe, in the order of the column list. Summing a dish then reads a single stretch instead of
// looking up each nutrient.
void PremiseEvaluator::prepareDense(const NutrientMatrix& matrix, const std::vector<int>& columns)
{
    m_denseColumns = columns;
    m_denseWidth = columns.size();
    m_dense.resize(size_t(matrix.recipeCount()) * m_denseWidth);
    double* out = m_dense.data();
    for (int r = 0; r < matrix.recipeCount(); ++r)
        for (int c : columns)
            *out++ = c < 0 ? 0.0 : matrix.valueOrZero(r, c);
}

// Energy per gram of dish, computed from the three macros and not from the kcalorias column. The
// values are per 100 g, hence the divisions; callers multiply by the grams alone.
double PremiseEvaluator::energia(const double* v)
{
    return v[Fijas::Protidos] / 100 * FactorEnergia::Proteinas + v[Fijas::Lipidos] / 100 * FactorEnergia::Lipidos +
           v[Fijas::Glucidos] / 100 * FactorEnergia::Glucidos;
}

// Fat per 100 g as the sum of the three fractions, not the Lipidos column. Unlike energia it is
// not reduced to one gram, so callers divide by 100 themselves.
double PremiseEvaluator::grasas(const double* v)
{
    return v[Fijas::Poli] + v[Fijas::Mono] + v[Fijas::Saturada];
}

// ------------------------------------------------------------ the totals

const double* PremiseEvaluator::cantidades(double g, const double* v)
{
    // The buffer is shared and overwritten by the next call, so a caller must finish with one
    // dish's amounts before asking for another's.
    porCien(g, v + Fijas::Ancho, m_cantidades.data(), m_filasPares);
    return m_cantidades.data();
}

// Sums the dishes of the days first to last, leaving out cell (d, h). With d or h at -1 no dish
// matches and the whole range is counted. The cell totals are cleared too, so that an earlier
// tried recipe does not linger in the result.
void PremiseEvaluator::addBase(const TDieta_Q11& dieta, const NutrientMatrix& matrix, int first, int last, int d,
                               int h, bool perDay)
{
    PglBase = PmsBase = ProBase = 0;
    PglCelda = PmsCelda = ProCelda = 0;
    std::fill(TotBase.begin(), TotBase.end(), tTotReg{});
    std::fill(TotCelda.begin(), TotCelda.end(), tTotReg{});
    const size_t rows = m_plan.size();
    for (int dia = first; dia <= last; ++dia) {
        for (size_t r = 0; r < rows; ++r) {
            m_totDiaBase[dayIndex(int(r), dia)] = 0;
            m_totDiaCelda[dayIndex(int(r), dia)] = 0;
        }
        const std::vector<tPlato>& platos = dieta.Platos[size_t(dia)];
        for (int l = 0; l < int(platos.size()); ++l) {
            if (dia == d && l == h)
                continue;
            const tPlato& plato = platos[size_t(l)];
            if (plato.Gramos < 1)
                continue;
            // A dish the matrix does not know has no values to add and is passed over.
            const int recipe = matrix.rowOf(plato);
            if (recipe < 0)
                continue;
            const double g = plato.Gramos;
            const double* v = denseRow(recipe);
            PglBase += g * energia(v);
            PmsBase += g * grasas(v) / 100;
            ProBase += g * v[Fijas::Protidos] / 100;
            const double* amounts = cantidades(g, v);
            // A dish without a valid slot still counts in the energy, fat and per-day sums, but
            // not in the slot totals that Tot is built from.
            const int slot = slotOf(dieta, l);
            if (slot >= 0)
                for (size_t r = 0; r < rows; ++r)
                    TotBase[r].Horas[size_t(slot)] += amounts[r];
            if (perDay)
                for (size_t r : m_filasPorDia)
                    m_totDiaBase[dayIndex(int(r), dia)] += amounts[r];
        }
    }
    const int K = last - first + 1;
    // Protein becomes a daily average here, whereas energy and fat remain sums over the range. An
    // empty range has K = 0 and skips the division.
    if (K > 0)
        ProBase /= K;
}

// Reads the tried recipe from the diet itself, so the caller must have placed it at (d, h)
// beforehand. The cell must also be the one the last base left out; otherwise its dish would be
// counted twice.
void PremiseEvaluator::addCell(const TDieta_Q11& dieta, const NutrientMatrix& matrix, int d, int h, bool perDay)
{
    PglCelda = PmsCelda = ProCelda = 0;
    std::fill(TotCelda.begin(), TotCelda.end(), tTotReg{});
    const size_t rows = m_plan.size();
    if (d >= m_dias)
        return;
    // Cleared before the early exits below, so that a cell which is now empty or unknown does not
    // keep the previous recipe's amounts for that day.
    for (size_t r = 0; r < rows; ++r)
        m_totDiaCelda[dayIndex(int(r), d)] = 0;
    if (h >= int(dieta.Platos[size_t(d)].size()))
        return;
    const tPlato& plato = dieta.Platos[size_t(d)][size_t(h)];
    const int recipe = matrix.rowOf(plato);
    if (recipe < 0)
        return;
    const double g = plato.Gramos;
    const double* v = denseRow(recipe);
    if (g > 0) {
        PglCelda = g * energia(v);
        PmsCelda = g * grasas(v) / 100;
        ProCelda = g * v[Fijas::Protidos] / 100;
    }
    const double* amounts = cantidades(g, v);
    const int slot = slotOf(dieta, h);
    if (slot >= 0)
        for (size_t r = 0; r < rows; ++r)
            TotCelda[r].Horas[size_t(slot)] += amounts[r];
    if (perDay)
        for (size_t r : m_filasPorDia)
            m_totDiaCelda[dayIndex(int(r), d)] = amounts[r];
}

// Writes only the totals and leaves base and cell as they are, so each further try starts from the
// same base. It must run before actualValues and errors, which read these totals.
void PremiseEvaluator::combine(int Dia, int J, int first, int last, bool perDay)
{
    // Both the whole evaluation and a tried cell judge against base + cell.
    PglTot = PglBase + PglCelda;
    PmsTot = PmsBase + PmsCelda;
    ProTot = ProBase + ProCelda;
    for (size_t r = 0; r < m_plan.size(); ++r) {
        const RowPlan& p = m_plan[r];
        const auto& base = TotBase[r].Horas;
        const auto& cell = TotCelda[r].Horas;
        // Summed in a local array: the totals may not alias the parts, so the
        // loops run without reloading what they store.
        std::array<double, MealSlotCount> horas;
        // The daily average is computed into the totals; the base keeps its
        // sums, so a later cell evaluation never divides them twice.
        if (Dia == 0 && !p.porcentual) {
            // J is the number of days in use; with none, the average is 0 instead of a division by
            // zero.
            for (size_t s = 0; s < size_t(MealSlotCount); ++s)
                horas[s] = J == 0 ? 0.0 : base[s] / J + cell[s] / J;
        } else {
            // Percentage rows stay undivided over several days because PglTot and PmsTot are sums
            // over the same days, so the number of days cancels out.
            for (size_t s = 0; s < size_t(MealSlotCount); ++s)
                horas[s] = base[s] + cell[s];
        }
        Tot[r].Horas = horas;
        Tot[r].Dia = sumaDia(horas);
        if (perDay && p.repartoDias)
            for (int d = first; d <= last; ++d)
                m_totDia[dayIndex(int(r), d)] = m_totDiaBase[dayIndex(int(r), d)] + m_totDiaCelda[dayIndex(int(r), d)];
    }
}

// ------------------------------------------------------ values and errors

void PremiseEvaluator::actualValues(const tArrayCCa& cca, const EvaluationOptions& options)
{
    for (size_t r = 0; r < cca.size(); ++r) {
        const tCcaRegQ11& row = cca[r];
        const int id = row.Nut.Id;
        const double dia = Tot[r].Dia;
        RowOutcome& out = m_filas[r];
        out.EnGramos = 0;
        if (row.Hora <= 0 && esMacroPorcentual(id)) {
            out.EnGramos = dia;
            // Grams become energy and then a share of the total: with 2000 kcal, 100 g and a
            // factor of 4, the result is 100 / 2000 * 100 * 4 = 20 %.
            out.Real = PglTot == 0 ? 0.0 : 100 / PglTot * dia * factorEnergia(id);
        } else if (row.Hora <= 0 && esFraccionGrasa(id)) {
            out.EnGramos = dia;
            // The option changes what the fraction is measured against, so the zero test has to
            // look at the divisor actually used.
            const double divisor = options.CalculaGrasaPMSxKcal ? PglTot : PmsTot;
            if (divisor == 0 || dia == 0)
                out.Real = 0;
            else if (options.CalculaGrasaPMSxKcal)
                out.Real = 100 / PglTot * dia * FactorEnergia::Lipidos;
            else
                out.Real = dia * 100 / PmsTot;
        } else if (row.Hora >= 1) {
            // A row for one meal gets that slot's share of the day: 20 g out of 80 g is 25 %. The
            // bound on Hora keeps the index inside the slot array, and rows distributed by days
            // report 0 because errors judges them day by day.
            if (m_plan[r].repartoDias || dia == 0 || row.Hora >= MealSlotCount)
                out.Real = 0;
            else
                out.Real = 100 / dia * Tot[r].Horas[size_t(row.Hora)];
        } else {
            out.Real = dia;
        }
    }
}

// Compares each meal's macros with the targets stored on its dishes and returns the largest
// compressed deviation, or 0 when sport mode is off or the range is empty. The list is cleared
// before those exits, so applyMacroTargets then finds nothing old to write. It sums from the diet
// directly, so a tried dish is included without going through base and cell.
double PremiseEvaluator::macroTargets(const TDieta_Q11& dieta, const NutrientMatrix& matrix,
                                      const EvaluationOptions& options, int first, int last)
{
    m_objetivos.clear();
    double G = 0;
    if (!options.FrmMain_EsModoDeportivo || first > last)
        return G;
    for (int dia = first; dia <= last; ++dia) {
        const std::vector<tPlato>& platos = dieta.Platos[size_t(dia)];
        const int n = int(platos.size());
        for (int l = 0; l < n; ++l) {
            const auto& targets = platos[size_t(l)].PremisasPlato;
            if (std::none_of(targets.begin(), targets.end(), [](const tPremisaPlato& t) { return t.Objetivo > 0; }))
                continue;
            MacroTargetOutcome out{dia, l, targets};
            for (tPremisaPlato& t : out.premisas)
                t.Obtenido = 0;
            const int slot = slotOf(dieta, l);
            // The targets cover their own dish and the following ones while the slot stays the
            // same: with slots 1, 1, 2 and targets on the first column, the first two columns are
            // added.
            for (int m = l; m < n && slotOf(dieta, m) == slot; ++m) {
                const int recipe = matrix.rowOf(platos[size_t(m)]);
                if (recipe < 0)
                    continue;
                // kcalorias, Protidos, Glucidos and Lipidos lie first in the dense row.
                static_assert(Fijas::Kcal == 0 && Fijas::Protidos == 1 && Fijas::Glucidos == 2 &&
                              Fijas::Lipidos == 3);
                // The four amounts match premisas by position, so its entries must keep the order
                // kcalorias, Protidos, Glucidos, Lipidos.
                double amounts[4];
                porCien(platos[size_t(m)].Gramos, denseRow(recipe), amounts, 4);
                for (size_t k = 0; k < 4; ++k)
                    out.premisas[k].Obtenido = float(out.premisas[k].Obtenido + amounts[k]);
            }
            for (tPremisaPlato& t : out.premisas) {
                t.Desvio = desvioTrasTolerancia(t.Objetivo, t.Obtenido, options.ToleranciaDesvio);
                if (t.Desvio != 0)
                    G = std::max(G, desvioComprimido(t.Desvio));
            }
            m_objetivos.push_back(out);
        }
    }
    return G;
}

void PremiseEvaluator::errors(const tArrayCCa& cca, const EvaluationOptions& options, int first, int last,
                              bool perDay)
{
    for (size_t r = 0; r < cca.size(); ++r) {
        const tCcaRegQ11& row = cca[r];
        RowOutcome& out = m_filas[r];
        // Reset on each run, so rows within their limits, or skipped below, end with no error.
        out.Error = 0;
        if (m_plan[r].repartoDias) {
            if (!perDay)
                continue;
            for (int dia = first; dia <= last && dia < DistributionDayCount; ++dia) {
                const double T = row.RepDia[size_t(dia)];
                if (T <= 0)
                    continue;
                const double A = m_totDia[dayIndex(int(r), dia)];
                double desvio = 0;
                // The deviation is measured from the edge of the band, not from the target: for T
                // = 100 and A = 120, 120 * 100 / 106 is about 113.2, an error of 13.2. Just
                // outside the band the error therefore starts near 0.
                if (A > T * BandaDiaArriba)
                    desvio = std::fabs(100 - A * 100 / (T * BandaDiaArriba));
                else if (A < T * BandaDiaAbajo)
                    desvio = std::fabs(100 - A * 100 / (T * BandaDiaAbajo));
                out.Error = std::max(out.Error, desvio);
            }
        } else if (m_plan[r].repartoComidas) {
            const double dia = Tot[r].Dia;
            const double share = dia == 0 ? 0.0 : 100 / dia;
            for (size_t s = 0; s < size_t(MealSlotCount); ++s) {
                const double T = row.RepCom[s];
                if (!options.ComidasEnUso[s] || T <= 0)
                    continue;
                const double S = dia == 0 ? 0.0 : share * Tot[r].Horas[s];
                const double diferencia = std::fabs(T - S);
                // The slack decides whether a difference counts but is not subtracted: a target of
                // 30 against 27.5 gives the full 2.5, while 28 gives nothing.
                if (diferencia > HolguraReparto)
                    out.Error = std::max(out.Error, diferencia);
            }
        } else if (row.Max > 0 && out.Real > row.Max) {
            // A Max or Min of 0 or less sets no limit. With Max = 50, a value of 60 gives an error
            // of 20.
            out.Error = std::fabs(100 - out.Real * 100 / row.Max);
        } else if (row.Min > 0 && out.Real < row.Min) {
            // The negative sign marks a value below the minimum: Min = 50 with 40 gives -20.
            // ErrorMax takes the absolute value, so both directions count equally.
            out.Error = -std::fabs(100 - out.Real * 100 / row.Min);
        }
    }
}

// ------------------------------------------------------------ Calcula

void PremiseEvaluator::Calcula(const TDieta_Q11& dieta, const tArrayCCa& cca, const NutrientMatrix& matrix,
                               const EvaluationOptions& options, tafAction a, int Dia, int d, int h)
{
    // Without premise rows nothing is evaluated, and the results of the previous call stay as they
    // were.
    if (cca.empty())
        return;
    prepareArrays(dieta, int(cca.size()), a, Dia);
    if (a == tafBorra)
        return;
    preparePlan(cca, matrix, a);

    const int dias = dieta.GetNumDias();
    int first = 0, last = dias - 1;
    // Dia counts from 1 and 0 means the whole diet, while d and the day indexes count from 0. For
    // Dia = 8 in a diet of 7 days, first is 7 and last is 6, so the day loops do not run.
    if (Dia > 0) {
        first = Dia - 1;
        last = Dia <= dias ? Dia - 1 : Dia - 2; // a day past the diet is an empty range
    }
    const int J = dieta.DiasEnUso();
    // The per-day sums are kept only if the option asks for them and some row is distributed by
    // days; without them such rows keep an error of 0.
    const bool perDay = options.HayQueCalcularTotalesDias &&
                        std::any_of(m_plan.begin(), m_plan.end(), [](const RowPlan& p) { return p.repartoDias; });
    const bool tryCell = d >= 0 && h >= 0;

    if (a == tafBase || a == tafTodo)
        addBase(dieta, matrix, first, last, d, h, perDay);
    // A base evaluation ends here: its sums wait for the cell evaluations, and the values and
    // errors of the previous run stay in place.
    if (a != tafCell && a != tafTodo)
        return;
    if (tryCell)
        addCell(dieta, matrix, d, h, perDay);

    combine(Dia, J, first, last, perDay);
    actualValues(cca, options);
    const double G = macroTargets(dieta, matrix, options, first, last);
    ErrorObjetivosComida = G;
    errors(cca, options, first, last, perDay);

    ErrorMax = G;
    for (const RowOutcome& out : m_filas)
        ErrorMax = std::max(ErrorMax, std::fabs(out.Error));
    // Trying recipes or looking at a single day leaves this figure alone, so it holds the error of
    // the last evaluation of the whole diet.
    if (a == tafTodo && Dia == 0)
        UltErrorMax = ErrorMax;
}

// ------------------------------------------------------------ applying

void applyToRows(const PremiseEvaluator& evaluator, tArrayCCa& cca)
{
    // Outcomes are matched to rows by position, so the rows must be in the order they were
    // evaluated in; the double bound covers lists of different length.
    const auto& filas = evaluator.filas();
    for (size_t r = 0; r < cca.size() && r < filas.size(); ++r) {
        cca[r].Real = filas[r].Real;
        cca[r].Error = filas[r].Error;
        if (cca[r].Hora <= 0 && EsNutrientePorcentual(cca[r].Nut.Id))
            cca[r].EnGramos = filas[r].EnGramos;
    }
}

void applyMacroTargets(const PremiseEvaluator& evaluator, TDieta_Q11& dieta)
{
    for (const MacroTargetOutcome& out : evaluator.objetivosPorComida()) {
        // The outcomes carry positions in the diet as it was evaluated; those that no longer exist
        // after days or dishes were removed are skipped.
        if (out.dia >= dieta.GetNumDias() || out.columna >= int(dieta.Platos[size_t(out.dia)].size()))
            continue;
        auto& premisas = dieta.Platos[size_t(out.dia)][size_t(out.columna)].PremisasPlato;
        for (size_t k = 0; k < premisas.size(); ++k) {
            // Only the results are written back; the target values on the dish stay untouched.
            premisas[k].Obtenido = out.premisas[k].Obtenido;
            premisas[k].Desvio = out.premisas[k].Desvio;
        }
    }
}
