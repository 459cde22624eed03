/*
 * Sums what a diet's cells contribute in nutrients, energy and pyramid levels, and adds missing
 * nutrients to the catalogue. The nutrient sums walk the cells, find each recipe's row in the
 * matrix and scale its per-100 g values by the grams. The pyramid does not use the matrix: it
 * reads ingredients and recipe compositions from the database and spreads a cell's grams over
 * them. The two catalogue functions look for the name first and post a row only when it is absent.
 */
#include "diet/NutrientTotals.h"

#include "diet/BankLookups.h"
#include "diet/BankSchema.h"
#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"
#include "diet/PremiseRows.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/NumberText.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>

namespace {

constexpr int IdYodo = 997;

// A column of -1, a nutrient the matrix lacks, counts as 0, so callers can pass on the result of
// columnOf unchecked.
double valueOf(const NutrientMatrix& matrix, int row, int column)
{
    return column < 0 ? 0.0 : matrix.valueOrZero(row, column);
}

// Gives -1 for a grid column that has no meal slot assigned.
int slotOf(const TDieta_Q11& dieta, int column)
{
    return column < int(dieta.Comidas.size()) ? int(dieta.Comidas[size_t(column)]) : -1;
}

} // namespace

// Collects the ids first and loads the nutrient details after that query has ended. An empty list
// comes back when the database is closed.
std::vector<tTotBroReg> CalculaTotBro(db::Database& database, const TDieta_Q11& dieta, const NutrientMatrix& matrix)
{
    std::vector<tTotBroReg> list;
    if (!database.isOpen())
        return list;
    {
        db::Query q(database, QStringLiteral("SELECT \"Id\" FROM \"Nut\" WHERE \"Totales\" = 'S' ORDER BY \"Orden\", \"Id\""));
        while (q.next()) {
            tTotBroReg entry;
            entry.Nut.Id = int(q.integer(0));
            list.push_back(entry);
        }
    }
    // Runs parallel to list, so the column names are resolved once and not again for every cell.
    std::vector<int> columns;
    for (tTotBroReg& entry : list) {
        CargaNutriente(database, entry.Nut);
        columns.push_back(entry.Nut.Campo.isEmpty() ? -1 : matrix.columnOf(entry.Nut.Campo));
    }
    for (const auto& day : dieta.Platos)
        for (const tPlato& p : day) {
            if (p.Receta == 0 || p.Gramos <= 0)
                continue;
            const int row = matrix.rowOf(p);
            if (row < 0)
                continue;
            // Values are per 100 g: 150 g of a recipe holding 80 adds 120.
            for (size_t i = 0; i < list.size(); ++i)
                list[i].Total += p.Gramos * valueOf(matrix, row, columns[i]) / 100;
        }
    // Days without any dish still count in the divisor. A diet of no days gives 0 and avoids the
    // division.
    const int dias = dieta.GetNumDias();
    for (tTotBroReg& entry : list)
        entry.Total = dias == 0 ? 0.0 : entry.Total / dias;
    return list;
}

// Accumulates the energy of each macronutrient first and turns the three sums into percentages at
// the end. A day out of range returns zeros.
TotalesDia CalculaTotalesDia(const TDieta_Q11& dieta, const NutrientMatrix& matrix, int d)
{
    TotalesDia t;
    if (d < 0 || d >= dieta.GetNumDias())
        return t;
    const int kcal = matrix.columnOf(QStringLiteral("kcalorias"));
    const int pro = matrix.columnOf(QStringLiteral("Protidos"));
    const int glu = matrix.columnOf(QStringLiteral("Glucidos"));
    const int lip = matrix.columnOf(QStringLiteral("Lipidos"));
    for (const tPlato& p : dieta.Platos[size_t(d)]) {
        if (p.Receta == 0 || p.Gramos <= 0)
            continue;
        const int row = matrix.rowOf(p);
        if (row < 0)
            continue;
        const double g = p.Gramos;
        // The kcal come from the recipe's own energy column, not from the macronutrients, so k
        // need not equal the sum behind the percentages.
        t.k += g * valueOf(matrix, row, kcal) / 100;
        t.p += g * valueOf(matrix, row, pro) / 100 * FactorEnergia::Proteinas;
        t.g += g * valueOf(matrix, row, glu) / 100 * FactorEnergia::Glucidos;
        t.l += g * valueOf(matrix, row, lip) / 100 * FactorEnergia::Lipidos;
    }
    // Taken before the shares overwrite their own sums. Energies of 100, 200 and 100 give 400 and
    // so 25, 50 and 25 percent.
    const double suma = t.p + t.g + t.l;
    if (suma == 0) {
        t.p = t.g = t.l = 0;
    } else {
        t.p = t.p * 100 / suma;
        t.g = t.g * 100 / suma;
        t.l = t.l * 100 / suma;
    }
    return t;
}

// Only adds to the two totals, so the caller sets their starting values and can accumulate over
// several days. A day out of range leaves both untouched.
void CalculaIngestaDiaHora(const TDieta_Q11& dieta, const NutrientMatrix& matrix, const QString& Campo, int nDia,
                           int nHora, double& TotDia, double& TotHora)
{
    if (nDia < 0 || nDia >= dieta.GetNumDias())
        return;
    const int column = matrix.columnOf(Campo);
    const auto& platos = dieta.Platos[size_t(nDia)];
    for (int l = 0; l < int(platos.size()); ++l) {
        const int row = matrix.rowOf(platos[size_t(l)]);
        if (row < 0)
            continue;
        const double amount = platos[size_t(l)].Gramos * valueOf(matrix, row, column) / 100;
        TotDia += amount;
        // Several grid columns may belong to the same slot, and all that match are added.
        if (slotOf(dieta, l) == nHora)
            TotHora += amount;
    }
}

// Works in grams, not energy: each cell's grams are divided among the recipe's ingredients, and
// these are summed by level and by ingredient.
PiramideDieta Piramide_Llenar(db::Database& database, const TDieta_Q11& dieta)
{
    PiramideDieta result;
    if (!database.isOpen())
        return result;

    struct Ingrediente { int recNo; QString nombre; int nivel; };
    QHash<int, Ingrediente> ingredientes;
    {
        db::Query q(database, QStringLiteral("SELECT \"Id\", \"Nombre\", \"NivelPiramide\" FROM \"Ing\" ORDER BY \"Id\""));
        int recNo = 0;
        // The record number is the position in id order from 1, which makes recNo - 1 the index
        // into PirDes.
        while (q.next())
            ingredientes.insert(int(q.integer(0)), {++recNo, q.text(1), int(q.integer(2))});
        result.PirDes.assign(size_t(recNo), tPirDes{});
    }

    struct Parte { int ingrediente; double gramos; };
    struct Receta { double gramosBase = 0; QList<Parte> partes; };
    QHash<int, Receta> recetas;
    // Reads a recipe's composition on first use and keeps it for the other cells with the same
    // dish. The returned reference points into the hash, so finish with it before asking for
    // another recipe.
    auto receta = [&](int id) -> const Receta& {
        auto it = recetas.find(id);
        if (it != recetas.end())
            return *it;
        Receta r;
        r.gramosBase = database.scalar(QStringLiteral("SELECT \"GramosBase\" FROM \"Rec\" WHERE \"Id\" = ?"), {id}).toDouble();
        db::Query q(database, QStringLiteral("SELECT \"IdIngrediente\", \"Gramos\" FROM \"RecIng\" WHERE \"IdReceta\" = ? "
                                             "ORDER BY \"IdReceta\", \"IdIngrediente\""),
                    {id});
        while (q.next())
            r.partes.append({int(q.integer(0)), q.real(1)});
        return *recetas.insert(id, r);
    };

    std::array<double, NivelesPiramide> acumulado{};
    for (const auto& day : dieta.Platos)
        for (const tPlato& p : day) {
            if (p.Receta == 0 || p.Gramos == 0)
                continue;
            const Receta& r = receta(p.Receta);
            for (const Parte& parte : r.partes) {
                const auto ing = ingredientes.constFind(parte.ingrediente);
                if (ing == ingredientes.cend())
                    continue;
                // Level 0 is counted in the last level, 7. Other values outside 1 to 7 leave the
                // ingredient out altogether.
                const int nivel = ing->nivel == 0 ? NivelesPiramide : ing->nivel;
                if (nivel < 1 || nivel > NivelesPiramide)
                    continue;
                // The ingredient's grams are rounded before scaling: 49.6 g in a recipe of base
                // 200 becomes 50, and a 300 g serving holds 75 g of it. A base of 0 contributes
                // nothing.
                const double h = r.gramosBase == 0 ? 0.0 : RoundHalfEven(parte.gramos) / r.gramosBase * p.Gramos;
                acumulado[size_t(nivel - 1)] += h;
                tPirDes& des = result.PirDes[size_t(ing->recNo - 1)];
                // Record numbers start at 1, so 0 marks an entry not yet filled in.
                if (des.RecNoIng == 0) {
                    des.RecNoIng = ing->recNo;
                    des.Nombre = ing->nombre;
                    des.Nivel = nivel;
                }
                des.Gramos += h;
            }
        }
    double suma = 0;
    for (double a : acumulado)
        suma += a;
    // The shares refer to the grams that reached a level, so skipped ingredients do not lower
    // them.
    for (size_t i = 0; i < acumulado.size(); ++i)
        result.Piramide[i] = suma == 0 ? 0.0 : acumulado[i] * 100 / suma;
    return result;
}

// The existing row is recognised by its name, not by its id.
void CrearNutrientesNuevosTRV(TVM_Q11& vm)
{
    db::Query q(vm.database(), QStringLiteral("SELECT 1 FROM \"Nut\" WHERE \"Nombre\" = 'Yodo'"));
    if (q.next())
        return;
    vm.PostRow(BankSchema::TagNut, {{QStringLiteral("Id"), IdYodo},
                                    {QStringLiteral("Nombre"), QStringLiteral("Yodo")},
                                    {QStringLiteral("Campo"), QStringLiteral("Yodo")},
                                    {QStringLiteral("Formato"), QStringLiteral("#,##0 mcg.")},
                                    {QStringLiteral("FinEscala"), 1000.0},
                                    {QStringLiteral("Decimales"), 0},
                                    {QStringLiteral("Unidades"), QStringLiteral("mcg.")},
                                    {QStringLiteral("Orden"), 99}});
}

int AgregarNutriente(TVM_Q11& vm, const QString& Nombre)
{
    {
        // Names are compared here and not in SQL, so the case folding also covers accented
        // letters. The inner block ends the query before the row is posted.
        db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\" FROM \"Nut\""));
        while (q.next())
            if (q.text(0).compare(Nombre, Qt::CaseInsensitive) == 0)
                return 0;
    }
    // The name given also becomes Campo, the column name under which the totals look up the
    // nutrient's values.
    vm.PostRow(BankSchema::TagNut, {{QStringLiteral("Id"), NextIdABS(vm.database(), BankSchema::TagNut)},
                                    {QStringLiteral("Nombre"), Nombre},
                                    {QStringLiteral("Campo"), Nombre},
                                    {QStringLiteral("Formato"), QStringLiteral("#,##0.00 mg")},
                                    {QStringLiteral("FinEscala"), 1000.0},
                                    {QStringLiteral("Decimales"), 2},
                                    {QStringLiteral("Unidades"), QStringLiteral("mg")},
                                    {QStringLiteral("Orden"), 999}});
    return 0;
}
