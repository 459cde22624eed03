/*
 * Builds a diet from a fitness plan and supplies a bank with the fitness group it needs. Each
 * filled plan day is matched by its code to a stored template: the first one is loaded as the
 * whole diet, and each later one fills one more day, column by column. Training columns are
 * inserted only after all days are in place, so they do not disturb the matching of meals. The
 * work is done directly on the module's diet and conditions, which are put back if any step
 * throws.
 */
#include "diet/FitnessDiet.h"

#include "core/Errors.h"
#include "diet/BankSchema.h"
#include "diet/DietStructure.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace FitnessDiet {

namespace {

// The two vectors run in parallel: index r in both is the same template entry.
struct Plantilla
{
    QString nombre;
    std::vector<tComidaQ11> kinds; // entry r's meal kind
    std::vector<tPlato> platos;    // entry r's dish of the first day
};

// Takes the first template in rowid order whose name contains the code, ignoring case, and gives
// nullopt when none does. Meals are read as key=value lines. A missing "ComidasCount" reads as 0
// and yields a template without entries.
std::optional<Plantilla> buscaPlantilla(TVM_Q11& vm, const QString& codigo)
{
    db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\", \"ListaComidas\", \"ListaPlatos\" FROM \"Formatos\" ORDER BY rowid"));
    while (q.next()) {
        if (!q.text(0).contains(codigo, Qt::CaseInsensitive))
            continue;
        Plantilla p;
        p.nombre = q.text(0);
        QHash<QString, QString> comidas;
        for (const QString& l : q.text(1).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
            const qsizetype eq = l.indexOf(u'=');
            if (eq > 0)
                comidas.insert(l.left(eq).trimmed(), l.mid(eq + 1).trimmed());
        }
        // Empty lines are kept here, unlike in the meal list, because dishes are found by line
        // position and a dropped line would shift all that follow.
        const QStringList platos = q.text(2).split(QRegularExpression(QStringLiteral("\r\n|\n")));
        const int count = comidas.value(QStringLiteral("ComidasCount")).toInt();
        for (int r = 0; r < count; ++r) {
            p.kinds.push_back(tComidaQ11(comidas.value(QStringLiteral("Comida%1").arg(r)).toInt()));
            // The first line is skipped, so entry 0 is read from the second one. A line that is
            // absent gives an empty text, which still yields a plate and keeps both vectors
            // equally long.
            QString linea = platos.value(r + 1);
            const qsizetype eq = linea.indexOf(u'=');
            tPlato plato = DietFile::readPlate(eq >= 0 ? linea.mid(eq + 1) : QString());
            // Line breaks inside a note are stored as this marker, since a real one would split
            // the dish list.
            plato.Nota.replace(QStringLiteral("<13><10>"), QStringLiteral("\n"));
            plato.Alerta.clear();
            plato.BorrarPremisas();
            p.platos.push_back(plato);
        }
        return p;
    }
    return std::nullopt;
}

void vaciarColumna(TDieta_Q11& d, int j)
{
    // Rows may differ in length, so a day that does not reach column j is left alone.
    for (auto& dia : d.Platos)
        if (j < int(dia.size()))
            dia[size_t(j)] = tPlato{};
}

void fijaRango(TVM_Q11& vm, int nut, double min)
{
    // Works through the index, finding an existing range condition or creating one, so a repeated
    // call for the same nutrient overwrites its limits.
    const int i = vm.CcaFindOrCreate(nut, tcRangoNutriente_Q11);
    vm.CCA[size_t(i)].Min = min;
    vm.CCA[size_t(i)].Max = CcaMarker::SinMaximo;
}

int recetaDeEntreno(TVM_Q11& vm, const QString& keyword)
{
    const Fitness::Entreno e = Fitness::PalabraYDuracion(keyword);
    // Training recipes are looked up by names that start with "> " and the word. The upper bound
    // with "zzzzz" makes the comparison act as a prefix search: for a word W, "> W 30" lies
    // between "> W" and "> Wzzzzz". The first name in order that also contains the duration wins,
    // and an empty duration accepts the first row.
    const QString desde = QStringLiteral("> ") + e.palabra;
    db::Query q(vm.database(),
                QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Rec\" WHERE \"Nombre\" >= ? AND \"Nombre\" <= ? ORDER BY \"Nombre\""),
                {desde, desde + QStringLiteral("zzzzz")});
    while (q.next())
        if (e.duracion.isEmpty() || q.text(1).contains(e.duracion, Qt::CaseInsensitive))
            return int(q.integer(0));
    throw AppError(QStringLiteral("E831: No se encontró receta para \"%1\" ... \"%2\"").arg(e.palabra, e.duracion));
}

void construir(DietDocument& doc, DietFileContext& ctx, const Fitness::Plan& plan, const std::array<QString, 3>& nombresFilas,
               bool esMasculino)
{
    TVM_Q11& vm = ctx.vm;
    // Empty plan days are skipped, so diet and plan days can differ. With plan days 0, 2 and 5
    // filled this holds {0, 2, 5}, and diet day 1 takes its values and exercises from plan day 2.
    std::vector<int> diasDelPlan; // the plan day of each diet day
    for (int d = 0; d < Fitness::Dias; ++d) {
        const Fitness::Dia& dia = plan.dias[size_t(d)];
        if (!Fitness::DiaLleno(dia))
            continue;
        const QString codigo = Fitness::CodigoFiltro(dia, d);
        const std::optional<Plantilla> t = buscaPlantilla(vm, codigo);
        if (!t)
            throw AppError(QStringLiteral("E676: Filtro no encontrado \"%1\"").arg(codigo));
        const int n = int(diasDelPlan.size());
        TDieta_Q11& dieta = vm.Dieta;
        if (n == 0) {
            CargarGuardarDietaABS(doc, ctx, t->nombre, cgCargarFormato);
            // Must follow the load and precede the ranges below: it drops the conditions that came
            // with the template, leaving only those set from here on.
            vm.CcaClear();
            for (int nut = 1; nut <= 4; ++nut)
                fijaRango(vm, nut, 0);
        } else {
            dieta.Platos.resize(size_t(n + 1), std::vector<tPlato>(size_t(dieta.GetNumPlatos())));
            int ocurrencia = 0;
            for (int r = 0; r < int(t->kinds.size()); ++r) {
                // Counts repeats within a run of equal kinds, so that two adjacent entries of one
                // kind go to different columns: kinds 1, 3, 3, 5 give 0, 0, 1, 0.
                ocurrencia = (r == 0 || t->kinds[size_t(r)] != t->kinds[size_t(r - 1)]) ? 0 : ocurrencia + 1;
                const int col = BuscaColumnaDeComida(dieta, vm.CCA, t->kinds[size_t(r)], ocurrencia, r);
                if (col >= 0)
                    dieta.Platos[size_t(n)][size_t(col)] = t->platos[size_t(r)];
            }
        }
        diasDelPlan.push_back(d);
        const int valores[4] = {dia.Calorias, dia.Protidos, dia.Glucidos, dia.Lipidos};
        for (int nut = 1; nut <= 4; ++nut) {
            const int i = vm.CcaFindOrCreate(nut, tcRepartoDias_Q11);
            // Days beyond the size of the distribution array get no share of their own.
            if (n < DistributionDayCount)
                vm.CCA[size_t(i)].RepDia[size_t(n)] = valores[nut - 1];
        }
        // These minimums do not depend on the day, so setting them again on later passes changes
        // nothing.
        fijaRango(vm, 26, 1000);
        fijaRango(vm, 28, esMasculino ? 8 : 18);
        fijaRango(vm, 23, 20);
    }
    if (diasDelPlan.empty())
        throw AppError(QStringLiteral("E690: Empty Template. Plantilla Vacia"));
    // The first template may bring more days than the plan fills.
    vm.Dieta.Platos.resize(diasDelPlan.size());

    // Training columns before mid-morning, lunch and dinner.
    const tComidaQ11 antes[3] = {cMediaManana_Q11, cAlmuerzo_Q11, cCena_Q11};
    const MealSlots::Translate tra = [](const QString& s) { return s; };
    for (int s = 0; s < 3; ++s) {
        TDieta_Q11& dieta = vm.Dieta;
        int c = -1;
        // Searched afresh for each training column, because an earlier insertion has moved the
        // columns after it.
        for (int j = 0; j < int(dieta.Comidas.size()); ++j)
            if (dieta.Comidas[size_t(j)] == antes[s]) {
                c = j;
                break;
            }
        if (c < 0)
            continue;
        int nueva = c;
        if (c > 0) {
            // Inserting after c - 1 puts the new column at c and pushes the meal to c + 1, so the
            // training stands just before it.
            DietStructure::DietaEdit(dieta, vm.CCA, DietStructure::deAddFood, c - 1);
        } else {
            DietStructure::DietaEdit(dieta, vm.CCA, DietStructure::deAddFood, 0);
        }
        // The three training columns take the meal kinds 7, 8 and 9, and the same number selects
        // the slot text to rename.
        dieta.Comidas[size_t(nueva)] = tComidaQ11(7 + s);
        if (!nombresFilas[size_t(s)].isEmpty())
            dieta.ComidasTextos = MealSlots::renameSlot(dieta.ComidasTextos, 7 + s, nombresFilas[size_t(s)], tra);
        for (size_t k = 0; k < dieta.Platos.size(); ++k) {
            const int d = k < diasDelPlan.size() ? diasDelPlan[k] : int(k);
            tPlato& p = dieta.Platos[k][size_t(nueva)];
            p.Grupo = GrupoFitness;
            // Being locked, the cell is passed over by QuitarRecetasExcluidas unless locked cells
            // are included.
            p.Bloqueado = 1;
            p.Receta = recetaDeEntreno(vm, plan.dias[size_t(d)].Ejercicio[size_t(s)]);
            p.Gramos = 0;
        }
    }
    // Computed last, when the columns are final, since the insertions above add meal kinds.
    vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
    vm.AnadirPremisasParaGraficoPastel_TRV();
    vm.CcaRefresh();
}

} // namespace

// Finds the column for occurrence N (from 0) of kind K, adding one where the diet has too few. The
// entry index r only decides whether the diet must grow at its end. The result can be -1, and the
// caller then leaves that dish out.
int BuscaColumnaDeComida(TDieta_Q11& dieta, tArrayCCa& cca, tComidaQ11 K, int N, int r)
{
    int c = 0;
    const int columnas = int(dieta.Comidas.size());
    for (int j = 0; j < columnas; ++j) {
        if (j == columnas - 1 && dieta.GetNumPlatos() <= r) {
            dieta.Comidas.push_back(K);
            // Each day grows together with the list of kinds, so that a column index stays valid
            // in every row.
            for (auto& dia : dieta.Platos)
                dia.emplace_back();
            return columnas;
        }
        if (dieta.Comidas[size_t(j)] == K) {
            if (c == N)
                return j;
            ++c;
        } else if (c > 0) {
            // The run of K ended before occurrence N, so it is extended in place. With kinds 1, 3,
            // 5 and K = 3, N = 1, r = 2, the column goes in after column 1 and 2 is returned. It
            // is emptied for all days, and the caller fills only its own.
            DietStructure::DietaEdit(dieta, cca, DietStructure::deAddFood, j - 1);
            vaciarColumna(dieta, j);
            return j;
        }
    }
    return -1;
}

bool TieneGrupoFitness(TVM_Q11& banco)
{
    return banco.database().scalar(QStringLiteral("SELECT COUNT(*) FROM \"Gru\" WHERE \"ID\" = ?"), {GrupoFitness}).toInt() > 0;
}

// Copies the group, its recipes and their links under the same ids as in the reference. Returns
// false, writing nothing, when the bank already has the group.
bool ActualizaGrupoFitness(TVM_Q11& banco, TVM_Q11& referencia)
{
    const auto tieneGrupo = [](TVM_Q11& vm) { return TieneGrupoFitness(vm); };
    if (tieneGrupo(banco))
        return false;
    if (!tieneGrupo(referencia))
        throw AppError(QStringLiteral("E471: Group Fitness not found."));
    const QString nombreGrupo = referencia.GetRtlName(QStringLiteral("Gru"), GrupoFitness);
    QList<int> recetas;
    {
        db::Query q(referencia.database(),
                    QStringLiteral("SELECT \"IdReceta\" FROM \"RecGru\" WHERE \"IdGrupo\" = ? ORDER BY \"IdGrupo\", \"IdReceta\""),
                    {GrupoFitness});
        while (q.next())
            recetas << int(q.integer(0));
    }
    // All names are read before the transaction opens, so a recipe missing from the reference
    // throws before the bank is touched.
    QList<QPair<int, QString>> filas;
    for (int id : recetas) {
        db::Query q(referencia.database(), QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = ?"), {id});
        if (!q.next())
            throw AppError(QStringLiteral("E496: Rec Fitness not found."));
        filas << qMakePair(id, q.text(0));
    }
    db::Database::Transaction tx(banco.database());
    banco.PostRow(BankSchema::TagGru, {{QStringLiteral("ID"), GrupoFitness}, {QStringLiteral("Nombre"), nombreGrupo}});
    for (const auto& [id, nombre] : filas) {
        // The recipe is posted before the link row that refers to it.
        banco.PostRow(BankSchema::TagRec, {{QStringLiteral("Id"), id}, {QStringLiteral("Nombre"), nombre}});
        banco.PostRow(BankSchema::TagRecGru, {{QStringLiteral("IdReceta"), id}, {QStringLiteral("IdGrupo"), GrupoFitness}});
    }
    tx.commit();
    return true;
}

void CreaDietaFitness(DietDocument& doc, DietFileContext& ctx, const Fitness::Plan& plan,
                      const std::array<QString, 3>& nombresFilas, bool esMasculino)
{
    TVM_Q11& vm = ctx.vm;
    // Full copies, because the build replaces the diet, clears the conditions and may change the
    // document before a later day or exercise fails to be found.
    const TDieta_Q11 dietaAntes = vm.Dieta;
    const tArrayCCa ccaAntes = vm.CCA;
    const DietDocument docAntes = doc;
    try {
        construir(doc, ctx, plan, nombresFilas, esMasculino);
    } catch (...) {
        vm.Dieta = dietaAntes;
        vm.CCA = ccaAntes;
        // Derived from the diet, so it is computed again from the restored one instead of being
        // saved.
        vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
        doc = docAntes;
        throw;
    }
}

} // namespace FitnessDiet
