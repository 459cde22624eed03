/*
 * Handles diets cooked for a whole family. The members travel as one comma-separated text, each
 * gets an energy need, and the sum of those needs over the diet's calories gives a factor that
 * scales the dishes. The shopping list and the intake by food family both apply that factor
 * through one shared walk over the dishes, reading the bank through a caching adapter. Each
 * person's consumo must be set before the factor is asked for, as it is only summed there.
 */
#include "reports/FamilyDiet.h"

#include "core/ClinicalFormulas.h"
#include "core/CommaLine.h"
#include "platform/error/Q11Error.h"
#include "patients/UnitLibBio.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace dietreport {

// Writes six fields a person, in the order FamiliaDesdeTexto reads them, so the two must change
// together. consumo is not stored and has to be worked out again after reading.
QString FamiliaATexto(const std::vector<PersonaFamilia>& fam)
{
    QString line;
    for (const PersonaFamilia& p : fam) {
        CsvPutStr(line, p.nombre);
        CsvPutStr(line, p.sexo);
        CsvPutInt(line, p.edad);
        CsvPutInt(line, p.altura);
        CsvPutInt(line, p.actividad);
        CsvPutInt(line, p.peso);
    }
    return line;
}

// The text is taken by value because each read consumes its front. A field that raises Q11Error
// ends the loop: the half-read person is dropped and those before it are kept.
std::vector<PersonaFamilia> FamiliaDesdeTexto(QString texto)
{
    std::vector<PersonaFamilia> out;
    // A person takes six fields; a cut text keeps the persons before the cut.
    while (texto.count(u',') >= 6) {
        PersonaFamilia p;
        try {
            p.nombre = CsvGetStr(texto).left(99);
            p.sexo = CsvGetStr(texto).left(1);
            p.edad = int(CsvGetInt(texto));
            p.altura = int(CsvGetInt(texto));
            p.actividad = int(CsvGetInt(texto));
            p.peso = int(CsvGetInt(texto));
        } catch (const Q11Error&) {
            break;
        }
        out.push_back(p);
    }
    return out;
}

// The holder with an energy range gets its midpoint, held between 1000 and 2500: 1800 to 2200
// gives 2000, while 2600 to 3000 gives 2500. Anyone else, or a holder without a range, gets the
// basal need plus the part for activity.
int ConsumoPersona(const PersonaFamilia& p, bool esTitular, std::optional<std::pair<double, double>> rangoEnergia)
{
    if (esTitular && rangoEnergia) {
        const double mid = std::clamp((rangoEnergia->first + rangoEnergia->second) / 2, 1000.0, 2500.0);
        // In the default rounding mode a half goes to the even number, so 1500.5 becomes 1500.
        return int(std::nearbyint(mid));
    }
    // With incomplete data the person counts as 0 and adds nothing to the family's total.
    if (p.peso <= 0 || p.edad <= 0 || p.altura <= 0)
        return 0;
    // Only "H" selects the man's formula; any other value, even an empty one, takes the other.
    const bool man = p.sexo == QLatin1String("H");
    const int basal = HarrisBenedict(man, p.peso, p.altura, p.edad);
    return basal + ConsumoPorActividad(man, p.actividad, basal);
}

// Members of 2000 and 1500 on a 2000 kcal diet give 3500 / 2000 = 1.75. With kCal 0 the default
// result is returned before anything is summed, so its total does not reflect the members either.
FactorResultado FactorDeFamilia(const std::vector<PersonaFamilia>& fam, double kCal)
{
    FactorResultado r;
    if (kCal == 0)
        return r;
    for (const PersonaFamilia& p : fam)
        r.kCalTotal += p.consumo;
    r.factor = r.kCalTotal * (1 / kCal);
    return r;
}

namespace {

// Keeps every answer by id, including "not found", so a repeated question costs no query. Changes
// made to the bank during the object's life may therefore go unnoticed. It holds only a reference
// to the database, which must outlive it.
class SqlBancoCompra : public BancoCompra
{
public:
    explicit SqlBancoCompra(db::Database& d) : m_db(d) {}

    double gramosBase(int id) override
    {
        auto it = m_base.find(id);
        if (it == m_base.end()) {
            db::Query q(m_db, QStringLiteral("SELECT GramosBase FROM Rec WHERE Id = ?"), {id});
            // A recipe not in the bank is remembered with base 0, which the walk below turns into
            // zero grams.
            it = m_base.emplace(id, q.next() ? q.real(0) : 0.0).first;
        }
        return it->second;
    }
    std::vector<std::pair<int, double>> ingredientes(int id) override
    {
        auto it = m_ing.find(id);
        if (it == m_ing.end()) {
            std::vector<std::pair<int, double>> v;
            db::Query q(m_db, QStringLiteral("SELECT IdIngrediente, Gramos FROM RecIng WHERE IdReceta = ? ORDER BY rowid"), {id});
            while (q.next())
                v.emplace_back(int(q.integer(0)), q.real(1));
            it = m_ing.emplace(id, std::move(v)).first;
        }
        return it->second;
    }
    std::optional<IngredienteCompra> ingrediente(int id) override
    {
        auto it = m_ingr.find(id);
        if (it == m_ingr.end()) {
            db::Query q(m_db, QStringLiteral("SELECT Nombre, Precio, OcultarEnLC FROM Ing WHERE Id = ?"), {id});
            std::optional<IngredienteCompra> r;
            if (q.next())
                r = IngredienteCompra{q.text(0), q.real(1), q.text(2) == QLatin1String("S")};
            it = m_ingr.emplace(id, r).first;
        }
        return it->second;
    }
    std::vector<int> familiasDe(int id) override
    {
        auto it = m_fams.find(id);
        if (it == m_fams.end()) {
            std::vector<int> v;
            // The order matters to the callers: the intake table takes the first family and the
            // shopping list tries the first three.
            db::Query q(m_db, QStringLiteral("SELECT IdFamilia FROM IngFam WHERE IdIngrediente = ? ORDER BY IdFamilia"), {id});
            while (q.next())
                v.push_back(int(q.integer(0)));
            it = m_fams.emplace(id, std::move(v)).first;
        }
        return it->second;
    }
    std::optional<FamiliaBanco> familia(int id) override
    {
        auto it = m_fam.find(id);
        if (it == m_fam.end()) {
            db::Query q(m_db, QStringLiteral("SELECT Nombre, NoUsarEnListaCompra FROM Fam WHERE Id = ?"), {id});
            std::optional<FamiliaBanco> r;
            if (q.next())
                r = FamiliaBanco{id, q.text(0), q.integer(1) != 0};
            it = m_fam.emplace(id, r).first;
        }
        return it->second;
    }

private:
    db::Database& m_db;
    std::map<int, double> m_base;
    std::map<int, std::vector<std::pair<int, double>>> m_ing;
    std::map<int, std::optional<IngredienteCompra>> m_ingr;
    std::map<int, std::vector<int>> m_fams;
    std::map<int, std::optional<FamiliaBanco>> m_fam;
};

// Walks every ingredient row of every dish: (day, ingredient id, grams eaten).
template <typename F>
void RecorrerIngredientes(const TDieta_Q11& dieta, BancoCompra& bank, double factor, F&& f)
{
    for (size_t d = 0; d < dieta.Platos.size(); ++d) {
        const auto& dia = dieta.Platos[d];
        // Dishes beyond the diet's number of meals are skipped, even if the day's row is longer.
        for (size_t p = 0; p < dia.size() && p < dieta.Comidas.size(); ++p) {
            const tPlato& plato = dia[p];
            if (plato.Receta <= 0)
                continue;
            const double base = bank.gramosBase(plato.Receta);
            for (const auto& [ing, gramos] : bank.ingredientes(plato.Receta)) {
                // The recipe's grams are rounded before scaling: 50.4 g in a 200 g base, for a 300
                // g dish and factor 2, gives 50 / 200 * 300 * 2 = 150 g. With base 0 the
                // ingredient is still reported, with 0 g, so it still gets a row.
                const double g = base == 0 ? 0 : std::nearbyint(gramos) / base * plato.Gramos * factor;
                f(int(d), ing, g);
            }
        }
    }
}

} // namespace

std::unique_ptr<BancoCompra> NuevoBancoCompra(db::Database& database)
{
    return std::make_unique<SqlBancoCompra>(database);
}

// Makes one row for each week and ingredient. Name, price and family are looked up when the pair
// first appears; later dishes only add grams and update the price.
std::vector<LineaListaCompra> CalcularListaCompra(const TDieta_Q11& dieta, BancoCompra& bank, double factorFamilia)
{
    std::vector<LineaListaCompra> rows;
    std::map<std::pair<int, int>, size_t> at; // (week, ingredient) -> row; hidden ones map to npos
    constexpr size_t hidden = size_t(-1);
    RecorrerIngredientes(dieta, bank, factorFamilia, [&](int d, int ing, double g) {
        // Days count from 0, so days 0 to 6 are week 1 and day 7 opens week 2.
        const int week = d / 7 + 1;
        auto it = at.find({week, ing});
        if (it == at.end()) {
            const std::optional<IngredienteCompra> info = bank.ingrediente(ing);
            if (info && info->oculto) {
                // Remembering the hidden ingredient spares later dishes of that week the same
                // lookup.
                at[{week, ing}] = hidden;
                return;
            }
            LineaListaCompra row;
            row.semana = week;
            row.id = ing;
            // A recipe ingredient missing from the bank is still listed, by its id, so nothing to buy is hidden.
            row.nombre = info ? info->nombre : QStringLiteral("<%1>").arg(ing);
            row.precioKg = info ? info->precio : 0;
            const std::vector<int> fams = bank.familiasDe(ing);
            // The first of up to three families that exists in the bank and is allowed in the list
            // names the row. If none qualifies, familia stays empty and the row sorts to the top
            // of its week.
            for (size_t k = 0; k < fams.size() && k < 3; ++k) {
                const std::optional<FamiliaBanco> fam = bank.familia(fams[k]);
                if (fam && !fam->noUsarEnListaCompra) {
                    row.familia = fam->nombre;
                    break;
                }
            }
            // rows.size() is the index the new row is about to get, so this must come before the
            // push_back. An index stays valid when the vector grows, where a pointer would not.
            it = at.emplace(std::make_pair(week, ing), rows.size()).first;
            rows.push_back(row);
        }
        if (it->second == hidden)
            return;
        LineaListaCompra& row = rows[it->second];
        row.gramos += g;
        // Worked out afresh from the running total, as precioKg is per kilo: 750 g at 4 gives 3.
        row.precio = row.gramos / 1000 * row.precioKg;
    });
    // Sorting has to wait until the walk is over, because the map holds row positions. The id
    // settles equal names, so the order is fully determined.
    std::stable_sort(rows.begin(), rows.end(), [](const LineaListaCompra& a, const LineaListaCompra& b) {
        if (a.semana != b.semana)
            return a.semana < b.semana;
        if (a.familia != b.familia)
            return a.familia < b.familia;
        if (a.nombre != b.nombre)
            return a.nombre < b.nombre;
        return a.id < b.id;
    });
    return rows;
}

// Each ingredient counts wholly under its first family, so no gram is counted twice. Unlike the
// shopping list, this neither drops hidden ingredients nor passes over families barred from that
// list.
std::vector<FilaResFam> CalcularIngestaPorFamilias(const TDieta_Q11& dieta, BancoCompra& bank, double factorFamilia,
                                                   double* grtotal)
{
    std::map<int, FilaResFam> byId;
    RecorrerIngredientes(dieta, bank, factorFamilia, [&](int, int ing, double g) {
        const std::vector<int> fams = bank.familiasDe(ing);
        // Without a family row the grams go to family 0, as for a family not in the bank.
        const int id = fams.empty() ? 0 : fams.front();
        auto it = byId.find(id);
        if (it == byId.end()) {
            const std::optional<FamiliaBanco> fam = id ? bank.familia(id) : std::nullopt;
            it = byId.emplace(id, FilaResFam{id, fam ? fam->nombre : QString(), 0}).first;
        }
        it->second.gramos += g;
    });
    std::vector<FilaResFam> out;
    double total = 0;
    for (auto& [id, row] : byId) {
        // The total includes the grams gathered under family 0.
        total += row.gramos;
        out.push_back(row);
    }
    // Largest amount first; equal amounts go by family id.
    std::stable_sort(out.begin(), out.end(), [](const FilaResFam& a, const FilaResFam& b) {
        if (a.gramos != b.gramos)
            return a.gramos > b.gramos;
        return a.id < b.id;
    });
    // The total is optional; a caller that does not need it passes null.
    if (grtotal)
        *grtotal = total;
    return out;
}

} // namespace dietreport
