/*
 * Reads recipes, ingredients, measures and allergens from the database and turns a dish position
 * of the diet into its printed texts: title, ingredients, elaboration and alternatives, plus the
 * day's oil. Each text starts from PlatoEn, looks the recipe up through the context's bank and
 * then applies the options chosen for the report. ObtenerTituloPlato also writes to the context:
 * it gathers the day's footnotes, so titles are to be asked day by day from position 0 before
 * those notes are read. The bank keeps ingredient and allergen rows in memory after the first
 * read, while recipes, groups and measures are queried on each call.
 */
#include "reports/DishTexts.h"

#include "core/NumberText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <cmath>

namespace dietreport {

namespace {

// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
double Round(double v) { return std::nearbyint(v); }

QString Grams(double g) { return FormatFloat(QStringLiteral("#,##0"), g); }

} // namespace

// ---- The bank ----

std::optional<RecetaBanco> SqlDishBank::receta(int id)
{
    db::Query q(m_db, QStringLiteral("SELECT Id, Nombre, Elaboracion, \"NoImprimirElaboración\", IdIngrediente, GramosBase, "
                                     "Precio, Protidos, Glucidos, Lipidos, GrasasSatur, GrasasPoliInSatur, GrasasMonoInSatur "
                                     "FROM Rec WHERE Id = ?"),
                {id});
    if (!q.next())
        return std::nullopt;
    RecetaBanco r;
    r.id = int(q.integer(0));
    r.nombre = q.text(1);
    r.elaboracion = q.text(2);
    r.noImprimirElaboracion = int(q.integer(3));
    r.idIngrediente = int(q.integer(4));
    r.gramosBase = q.real(5);
    r.precio = q.real(6);
    // Columns 7 to 12 fill macros in the order of the SELECT. A column added before them shifts
    // the indexes here, and both recipes compared in ObtenerRecetasAlternativas rely on the same
    // order.
    for (int i = 0; i < 6; ++i)
        r.macros[size_t(i)] = q.real(7 + i);
    return r;
}

std::optional<QString> SqlDishBank::grupo(int id)
{
    db::Query q(m_db, QStringLiteral("SELECT Nombre FROM Gru WHERE ID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return q.text(0);
}

std::vector<IngredienteReceta> SqlDishBank::ingredientes(int idReceta)
{
    // An empty list is remembered as well, so a recipe without ingredients is queried once. Rows
    // changed after the first read are not seen by this bank object.
    if (auto it = m_ingredientes.find(idReceta); it != m_ingredientes.end())
        return it->second;
    std::vector<IngredienteReceta> out;
    // The LEFT JOIN keeps an ingredient whose Ing row is gone, with an empty name. The largest
    // amount comes first and equal amounts go by id, which fixes the order of the printed list.
    db::Query q(m_db, QStringLiteral("SELECT r.IdIngrediente, r.Gramos, COALESCE(i.Nombre, '') FROM RecIng r "
                                     "LEFT JOIN Ing i ON i.Id = r.IdIngrediente WHERE r.IdReceta = ? "
                                     "ORDER BY r.Gramos DESC, r.IdIngrediente"),
                {idReceta});
    while (q.next())
        out.push_back({int(q.integer(0)), q.real(1), q.text(2)});
    m_ingredientes[idReceta] = out;
    return out;
}

std::vector<Medida> SqlDishBank::medidas(int idIngrediente)
{
    std::vector<Medida> out;
    // The order matters: when two measures fit an amount equally well, ObtenerTextoIngredientes
    // decides between them partly by which comes first.
    db::Query q(m_db, QStringLiteral("SELECT IdEquivalencia, Gramos FROM IngEqu WHERE IdIngrediente = ? ORDER BY IdEquivalencia"),
                {idIngrediente});
    while (q.next())
        out.push_back({int(q.integer(0)), q.real(1)});
    return out;
}

std::optional<NombreMedida> SqlDishBank::medida(int idEquivalencia)
{
    db::Query q(m_db, QStringLiteral("SELECT Nombre, Plural, Ocultar FROM Equ WHERE ID = ?"), {idEquivalencia});
    if (!q.next())
        return std::nullopt;
    return NombreMedida{q.text(0), q.text(1), q.text(2).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0};
}

std::vector<int> SqlDishBank::recetasDelGrupo(int idGrupo)
{
    std::vector<int> out;
    db::Query q(m_db, QStringLiteral("SELECT IdReceta FROM RecGru WHERE IdGrupo = ? ORDER BY IdReceta"), {idGrupo});
    while (q.next())
        out.push_back(int(q.integer(0)));
    return out;
}

std::vector<int> SqlDishBank::alergenosDeIngrediente(int idIngrediente)
{
    if (auto it = m_alergenosDe.find(idIngrediente); it != m_alergenosDe.end())
        return it->second;
    std::vector<int> out;
    db::Query q(m_db, QStringLiteral("SELECT IdAlergenico FROM IngAle WHERE IdIngrediente = ? ORDER BY rowid"), {idIngrediente});
    while (q.next())
        out.push_back(int(q.integer(0)));
    m_alergenosDe[idIngrediente] = out;
    return out;
}

std::optional<Alergeno> SqlDishBank::alergeno(int id)
{
    // Ids that are not in the table are remembered too, as an empty optional, so they are not
    // queried again.
    if (auto it = m_alergenos.find(id); it != m_alergenos.end())
        return it->second;
    db::Query q(m_db, QStringLiteral("SELECT ID, Nombre, Oculto FROM Ale WHERE ID = ?"), {id});
    std::optional<Alergeno> out;
    if (q.next())
        out = Alergeno{int(q.integer(0)), q.text(1), q.integer(2) == 1};
    m_alergenos[id] = out;
    return out;
}

std::vector<Alergeno> SqlDishBank::alergenos()
{
    std::vector<Alergeno> out;
    // Hidden allergens are returned as well, with their flag set; leaving them out is up to the
    // caller.
    db::Query q(m_db, QStringLiteral("SELECT ID, Nombre, Oculto FROM Ale ORDER BY ID"));
    while (q.next())
        out.push_back({int(q.integer(0)), q.text(1), q.integer(2) == 1});
    return out;
}

// ---- The texts ----

tPlato PlatoEn(const TDieta_Q11& dieta, int d, int p)
{
    // A day or position outside the diet gives an empty dish instead of failing. The position is
    // checked against that day's own row, since the rows need not have equal lengths.
    if (d < 0 || p < 0 || d >= int(dieta.Platos.size()) || p >= int(dieta.Platos[size_t(d)].size()))
        return {};
    return dieta.Platos[size_t(d)][size_t(p)];
}

namespace {

// The result points into c.repetidos, so it must not be kept once that list is cleared or filled
// again.
const TPlatoPrefRep* Repetido(const DishTextContext& c, int p)
{
    for (const TPlatoPrefRep& r : c.repetidos)
        if (r.Hora == p)
            return &r;
    return nullptr;
}

bool EsNotaAlPie(const QString& nota) { return nota.startsWith(QLatin1String("<NotaAlPie>"), Qt::CaseInsensitive); }

QString NombreGrupo(DishTextContext& c, int grupo)
{
    // A group missing from the bank prints as its number in angle brackets, such as <12>.
    const std::optional<QString> name = c.bank->grupo(grupo);
    return name ? *name : u'<' + QString::number(grupo) + u'>';
}

// The dish the ingredient, elaboration and alternative texts describe.
tPlato PlatoDeTexto(const DishTextContext& c, int d, int p) { return PlatoEn(*c.dieta, d < 0 ? 0 : d, p); }

} // namespace

// Chooses the first that applies: the group alone when only groups are printed, the recipe's
// title, the name of a group without a recipe if that option is on, an ordinary note, or nothing.
QString ObtenerTituloPlato(DishTextContext& c, int d, int p, bool conRepetidos, bool conGramos)
{
    // A new day (its position 0, or a day other than the last one asked,
    // the pseudo-day included) starts its footnotes afresh.
    if (p == 0 || c.diaNotas != d)
        c.textoNotasAlPie.clear();
    c.diaNotas = d;

    // Splits repeated dishes between the days and the pseudo-day. Without conRepetidos, a repeated
    // position is empty on ordinary days and filled on day -1. With conRepetidos, ordinary days
    // show their own dish and day -1 is empty. When c.repetidos is empty, ordinary days show
    // everything either way.
    const TPlatoPrefRep* rep = !conRepetidos && !c.repetidos.empty() ? Repetido(c, p) : nullptr;
    tPlato plato;
    if (d == -1) {
        if (rep) {
            plato.Grupo = rep->Grupo;
            plato.Receta = rep->Receta;
            plato.Gramos = rep->Gramos;
            plato.Nota = rep->Nota;
        }
    } else if (!rep) {
        plato = PlatoEn(*c.dieta, d, p);
    }

    // The note is added on each call, so asking for the same title again within a day adds it
    // again. A caller that only wants to test a title has to save and restore the notes, as
    // platoVacio does.
    if (c.choices.option(OptNotas) && EsNotaAlPie(plato.Nota)) {
        if (!c.textoNotasAlPie.isEmpty())
            c.textoNotasAlPie += u'\n';
        QString nota = plato.Nota;
        nota.remove(QStringLiteral("<NotaAlPie>"), Qt::CaseInsensitive);
        c.textoNotasAlPie += QStringLiteral("<b>") + c.traVM(QStringLiteral("Nota al pie")) + QStringLiteral(":</b> ") + nota;
    }

    if (c.choices.option(OptSoloGrupos)) {
        // With this option the title is never empty, since group 0 prints as not assigned. Tests
        // for an empty title therefore find a dish at each position.
        if (plato.Grupo == 0)
            return c.traVM(QStringLiteral("Grupo")) + QStringLiteral(": (") + c.traVM(QStringLiteral("Sin asignar")) + u')';
        return c.traVM(QStringLiteral("Grupo")) + QStringLiteral(": ") + NombreGrupo(c, plato.Grupo);
    }
    if (plato.Receta != 0) {
        const std::optional<RecetaBanco> receta = c.bank->receta(plato.Receta);
        if (!receta)
            return c.traVM(QStringLiteral("Receta Desconocida")) + QStringLiteral(" (") + QString::number(plato.Receta)
                   + QStringLiteral(").");
        const double scaled = Round(plato.Gramos * c.factorFamilia);
        double f = 0;
        // The step rounds down: 187 g with a step of 5 gives 185. The ingredient list rounds to
        // the nearest step instead. Without conGramos, f stays 0 and the title shows no amount.
        if (conGramos)
            f = c.choices.option(OptRedondeo) && c.choices.redondeo > 0
                    ? double(qint64(scaled) / c.choices.redondeo * c.choices.redondeo)
                    : scaled;
        QString title;
        if (f < 1) {
            title = receta->nombre;
            if (plato.Grupo == GrupoRutinas)
                title.remove(QStringLiteral("> "));
        } else {
            title = Grams(f) + u' ' + c.traVM(QStringLiteral("g. de")) + u' ' + receta->nombre;
        }
        // f may be 0 because no grams were wanted or because they rounded down to nothing. The
        // scaled amount takes its place so that the price test below depends on the real portion.
        if (f == 0)
            f = scaled;
        if (!c.ocultarPrecios && f > 0 && c.choices.option(OptPreciosMenu) && receta->precio > 0 && c.money) {
            // The price is that of the dish's own grams, without the family factor: a recipe
            // costing 2.00 for 400 g gives 1.00 for a 200 g dish. A base of 0 gives a price of 0
            // and avoids the division.
            const double price = receta->gramosBase != 0 ? receta->precio / receta->gramosBase * plato.Gramos : 0;
            title += QStringLiteral(" (") + c.money(price).remove(u' ').remove(QChar(0xA0)) + u')';
        }
        return title;
    }
    if (plato.Grupo != 0 && c.choices.option(OptGrupoSinReceta))
        return NombreGrupo(c, plato.Grupo);
    // A footnote is not used as a title, because it has already been added to the day's notes
    // above.
    if (!plato.Nota.isEmpty() && !EsNotaAlPie(plato.Nota))
        return plato.Nota;
    return {};
}

QString ObtenerNombreMedida(const NombreMedida& medida, double count, const QString& strDE)
{
    if (medida.ocultar)
        return {};
    // The plural starts at 2, so one and a half still takes the singular. Without a stored plural,
    // an s is added to the first word only: "taza grande" becomes "tazas grande".
    if (count >= 2) {
        if (!medida.plural.isEmpty())
            return medida.plural + strDE;
        const qsizetype blank = medida.nombre.indexOf(u' ');
        if (blank < 0)
            return medida.nombre + u's' + strDE;
        return medida.nombre.left(blank) + u's' + medida.nombre.mid(blank) + strDE;
    }
    return medida.nombre + strDE;
}

QString ObtenerTextoIngredientes(DishTextContext& c, int d, int p)
{
    if (c.choices.option(OptSoloGrupos))
        return {};
    const tPlato plato = PlatoDeTexto(c, d, p);
    if (plato.Receta == 0)
        return {};
    const std::optional<RecetaBanco> receta = c.bank->receta(plato.Receta);
    if (!receta)
        return {};
    const bool opt1 = c.choices.option(OptRedondeo);
    const bool opt3 = c.choices.option(OptGramosIngredientes);
    const bool opt4 = c.choices.option(OptEquivalencias);
    const bool opt21 = c.choices.option(OptEquivalenciaPrimera);
    QStringList items;
    for (const IngredienteReceta& row : c.bank->ingredientes(plato.Receta)) {
        // Scales the recipe's amount to the dish and the family: 50 g in a 200 g recipe, for a 300
        // g dish and a factor of 2, is 50 / 200 * 300 * 2 = 150.
        double g = receta->gramosBase != 0 ? Round(row.gramos) / receta->gramosBase * plato.Gramos * c.factorFamilia : 0;
        const bool aceite = row.idIngrediente == IngredienteAceite;
        // Small amounts go to fixed steps after the decimals are cut: below 2 gives 0, up to 5
        // gives 5, up to 10 gives 10. Larger ones go to the nearest step, so 63 with a step of 5
        // gives 65. Oil is left exact.
        if (opt1 && !aceite) {
            const qint64 t = qint64(g);
            if (t < 2)
                g = 0;
            else if (t <= 5)
                g = 5;
            else if (t <= 10)
                g = 10;
            else if (c.choices.redondeo > 0)
                g = Round(g / c.choices.redondeo) * c.choices.redondeo;
        }
        // The starting value lies far from any usual amount, so the first candidate replaces it.
        // Without measures, count stays 0 and measure -1, which the code below reads as no measure
        // found.
        double best = -999;
        double count = 0;
        int measure = -1;
        for (const Medida& m : c.bank->medidas(row.idIngrediente)) {
            // Tries each measure in halves from 0.5 to 25 and keeps the closest to g.
            for (int k = 1; k <= 50; ++k) {
                const double n = k * 0.5;
                const double cand = m.gramos * n;
                // Decides ties. For 30 g with measures of 10 g and then 30 g, three of the first
                // and one of the second both fit exactly. With opt21 the earlier measure stays,
                // because a later one must be strictly closer. Otherwise the second wins, as a
                // different measure is taken only if it needs a smaller count, here 1 against 3.
                const bool better = opt21 ? std::abs(cand - g) < std::abs(g - best)
                                          : std::abs(cand - g) <= std::abs(g - best)
                                                && (measure < 0 || measure == m.idEquivalencia || n < count);
                if (better) {
                    best = cand;
                    count = n;
                    measure = m.idEquivalencia;
                }
            }
        }
        QString q;
        if (opt4) {
            // A count of 2.5 prints as 2½ and 0.5 as ½ alone, since a whole part of 0 is left out.
            const qint64 whole = qint64(count);
            if (whole > 0)
                q = Grams(double(whole));
            if (count - double(whole) > 0.3)
                q += QStringLiteral("½");
            const std::optional<NombreMedida> name = measure >= 0 ? c.bank->medida(measure) : std::nullopt;
            if (name)
                q += u' ' + ObtenerNombreMedida(*name, count, c.strDE);
            else if (!opt3)
                q += Grams(g) + u' ' + c.traVM(QStringLiteral("g.")) + c.strDE;
        }
        // Amounts below one measure, or with no measure at all, replace what was built so far with
        // words: under 11 g a pinch, up to 25 g a little. Anything above keeps its figures.
        if (!c.choices.option(OptSinPizca) && count < 1) {
            const qint64 t = qint64(g);
            if (t < 11)
                q = c.traVM(QStringLiteral("una pizca de")) + u' ';
            else if (t <= 25)
                q = c.traVM(QStringLiteral("un poco de")) + u' ';
        }
        if (opt3 && !opt4 && g != 0 && g != -1)
            q += Grams(g) + u' ' + c.traVM(QStringLiteral("g.")) + c.strDE;
        // This must stay after the steps that build q, so that oil is listed by name alone when
        // its amount goes in the day's footer.
        if (aceite && c.choices.option(OptAceite))
            q.clear();
        QString name = row.nombre.trimmed();
        if (opt3 && opt4 && g != 0 && g != -1)
            name += QStringLiteral(" (") + FormatFloat(QStringLiteral("0"), g) + u' ' + c.traVM(QStringLiteral("g.")) + u')';
        items << q + name;
    }
    if (plato.Grupo == GrupoRutinas)
        return {};
    QString list = items.join(QStringLiteral(", "));
    // A recipe without ingredients still returns the label, followed by nothing.
    if (!list.isEmpty())
        list += u'.';
    return c.traVM(QStringLiteral("Ingredientes")) + QStringLiteral(": ") + list;
}

QString ObtenerTextoElaboracion(DishTextContext& c, int d, int p)
{
    if (c.choices.option(OptSoloGrupos))
        return {};
    const tPlato plato = PlatoDeTexto(c, d, p);
    const std::optional<RecetaBanco> receta = plato.Receta != 0 ? c.bank->receta(plato.Receta) : std::nullopt;
    if (!receta || receta->noImprimirElaboracion == 1 || receta->elaboracion.isEmpty())
        return {};
    const QString text = QStringLiteral("<i>") + c.traVM(QStringLiteral("Elaboración")) + QStringLiteral(": ")
                         + receta->elaboracion + QStringLiteral("</i>");
    // The light PDF takes plain text, so any tags inside the stored elaboration go as well as the
    // italics added here.
    return c.pdfLigero ? QuitarEtiquetas(text) : text;
}

QString ObtenerRecetasAlternativas(DishTextContext& c, int d, int p)
{
    const tPlato plato = PlatoDeTexto(c, d, p);
    const std::optional<RecetaBanco> own = plato.Receta != 0 ? c.bank->receta(plato.Receta) : std::nullopt;
    if (!own || !c.excluidas)
        return {};
    struct Candidate
    {
        double distance;
        QString name;
        int id;
    };
    std::vector<Candidate> candidates;
    for (int id : c.bank->recetasDelGrupo(plato.Grupo)) {
        if (c.excluidas->count(id))
            continue;
        const std::optional<RecetaBanco> r = c.bank->receta(id);
        // Recipes with the same main ingredient are no alternative. This test also removes the
        // dish's own recipe from the candidates.
        if (!r || r->idIngrediente == own->idIngrediente)
            continue;
        double distance = 0;
        // The distance is the sum of the differences of the six values: if two of them differ by 2
        // and 3 and the rest are equal, it is 5. The three smallest distances are printed.
        for (size_t i = 0; i < r->macros.size(); ++i)
            distance += std::abs(own->macros[i] - r->macros[i]);
        candidates.push_back({distance, r->nombre, id});
    }
    // Equal distances: by name, then by id, so the choice never depends on the table's order.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.name != b.name)
            return a.name < b.name;
        return a.id < b.id;
    });
    QStringList names;
    for (size_t i = 0; i < candidates.size() && i < 3; ++i)
        names << candidates[i].name;
    return names.isEmpty() ? QString() : names.join(QStringLiteral(", ")) + u'.';
}

double AceiteDelDia(const DishTextContext& c, int d)
{
    // The pseudo-day -1 and days past the end have no oil of their own and give 0.
    if (c.choices.option(OptSoloGrupos) || !c.dieta || d < 0 || d >= int(c.dieta->Platos.size()))
        return 0;
    double total = 0;
    for (int p = 0; p < int(c.dieta->Platos[size_t(d)].size()); ++p) {
        const tPlato plato = PlatoEn(*c.dieta, d, p);
        if (plato.Receta == 0)
            continue;
        const std::optional<RecetaBanco> receta = c.bank->receta(plato.Receta);
        if (!receta || receta->gramosBase == 0)
            continue;
        // Each oil row is rounded to whole grams before it is added, so two dishes with 7.4 g each
        // give 14, not 15. The rounding option of the ingredient list has no effect here.
        for (const IngredienteReceta& row : c.bank->ingredientes(plato.Receta))
            if (row.idIngrediente == IngredienteAceite)
                total += Round(Round(row.gramos) / receta->gramosBase * plato.Gramos * c.factorFamilia);
    }
    return total;
}

} // namespace dietreport
