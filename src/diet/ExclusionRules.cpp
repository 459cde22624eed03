/*
 * Works out which recipes and ingredients a diet must leave out, and why. ExclusionBuild reads the
 * token text, the settings and the bank rows, and fills CeI (causes by ingredient) and CeR (causes
 * by recipe); having an entry is what makes an element excluded. Ingredient causes are then passed
 * on to recipes, and RecGruMEM keeps the recipes left in each group. ExclusionCache holds these
 * tables and rebuilds them on demand. The functions at the end empty the diet's cells that hold
 * excluded recipes.
 */
#include "diet/ExclusionRules.h"

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "platform/db/Query.h"

#include <QSet>

namespace Exclusion {

namespace {

const QString CausaFueraDeTemporada = QStringLiteral(".E");
const QString CausaRecetaInactiva = QStringLiteral(".RI");
// The two tests are not mirror images: a group is excluded when its IdActivo is 2, a recipe
// whenever its IdActivo is not 1. A value of 0 therefore excludes a recipe but not a group.
constexpr int GrupoInactivo = 2;
constexpr int RecetaActiva = 1;
constexpr int FilasPorAviso = 10;

// Whether a row's causes name an allergen: ".A<id>" or ".S<sit>/A<id>".
bool CausaDeAlergeno(const QString& causas)
{
    // Matches both forms a cause can take, such as "A5" for a direct token and "S3/A5" for one
    // that came through a situation. A bare "S3" names no allergen.
    for (const QString& c : causas.split(u'.', Qt::SkipEmptyParts))
        if (c.front() == Alergeno || c.contains(QStringLiteral("/A")))
            return true;
    return false;
}

// A cause has a leading dot and no closing one, so causes can be appended to each other and split
// at the dots again.
QString cause(QChar letter, int id) { return u'.' + QString(letter) + QString::number(id); }

QString situationCause(int sit, QChar letter, int id)
{
    return QStringLiteral(".S%1/%2%3").arg(sit).arg(letter).arg(id);
}

// A malformed id stops the whole build with an AppError instead of quietly dropping an exclusion.
int toId(const QString& text)
{
    bool ok = false;
    const int id = text.toInt(&ok);
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return id;
}

} // namespace

// Plain joining is enough because tokensOf looks for a dot followed by a letter, so the double
// dots where two texts meet do no harm.
QString TextoDeExclusiones(const QString& paciente, const QString& dieta, const QString& siempre)
{
    return paciente + dieta + siempre;
}

// A group without an entry, for instance one whose recipes are all excluded, gives a shared empty
// list, so the reference returned is valid in that case too.
const std::vector<int>& ExclusionTables::recetasDeGrupo(int idGrupo) const
{
    static const std::vector<int> none;
    const auto it = RecGruMEM.find(idGrupo);
    return it == RecGruMEM.end() ? none : it->second;
}

// A start date of 0 means none is set, and the current month is used.
int MesDeExclusion(TDateTime fechaInicio)
{
    const TDateTime fecha = fechaInicio == 0 ? Today() : fechaInicio;
    int year = 0, month = 0, day = 0;
    DecodeDate(fecha, year, month, day);
    return month;
}

bool FueraDeTemporada(int mesInicial, int mesFinal, int m)
{
    // For a season from 3 to 6, month 7 is outside. From 10 to 3 the test below applies: month 5
    // is before 10 and after 3, so it is outside, while month 12 is inside.
    if (mesInicial <= mesFinal)
        return m < mesInicial || m > mesFinal;
    return m < mesInicial && m > mesFinal; // a season across the new year
}

// ------------------------------------------------------------------ build

ExclusionBuild::ExclusionBuild(ExclusionLookup& lookup, ExclusionRows& rows, ExclusionTables& tables)
    : m_lookup(lookup), m_rows(rows), m_tables(tables)
{
}

// Causes are appended to whatever an entry holds, so both maps must start empty or the causes of
// the previous build would pile up. The request is kept by pointer and has to outlive the call.
void ExclusionBuild::run(const ExclusionRequest& request)
{
    m_request = &request;
    m_tables.CeR.clear();
    m_tables.CeI.clear();
    // The destructor sends the empty text on every way out, including the exception toId throws
    // for a bad token.
    struct HideProgress
    {
        const ProgressFn& fn;
        ~HideProgress()
        {
            if (fn)
                fn(QString());
        }
    } hide{request.progress};
    if (request.progress)
        request.progress(request.tra ? request.tra(QStringLiteral("Excluyendo...")) : QStringLiteral("Excluyendo..."));

    // The order matters at both ends: propagate needs CeI complete, so the ingredient tokens come
    // first, and fillRecGru needs CeR complete, so it comes last. The steps between them set the
    // order of the causes within a recipe's text.
    ingredientTokens();
    recipePass();
    groupPass();
    recipeAndGroupTokens();
    wordTypeTokens();
    propagate();
    fillRecGru();
}

QList<int> ExclusionBuild::tokensOf(QChar kind) const
{
    // A token is a dot, the kind letter and a whole number up to the next dot.
    QList<int> ids;
    const QString& text = m_request->tokens;
    const QString start = u'.' + QString(kind);
    // The search goes on one character after the dot found, so a dot that closes one token can
    // also open the next, as in ".S1.S2.".
    for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at + 1)) {
        const qsizetype from = at + 2;
        const qsizetype end = text.indexOf(u'.', from);
        // Without a closing dot the id text is empty, and toId rejects it.
        const QString idText = end < 0 ? QString() : text.mid(from, end - from);
        // Tokens of the food-drug interaction lists are not exclusions.
        if (EsTokenDeInteraccion(kind + text.mid(from, 2)))
            continue;
        // Ids are not made unique: a token that appears twice has its cause noted twice.
        ids << toId(idText);
    }
    return ids;
}

// Unlike tokensOf, this skips a piece with a bad number or an unknown letter without an error. A
// situation listed inside another is not expanded, as none of the callers acts on that letter.
QList<QPair<QChar, int>> ExclusionBuild::itemsOfSituation(int idSituacion)
{
    QList<QPair<QChar, int>> items;
    const QStringList pieces = m_lookup.exclusionesDeSituacion(idSituacion).split(u'.', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        bool ok = false;
        const int id = piece.mid(1).toInt(&ok);
        if (ok && EsLetraDeExclusion(piece.front()))
            items.append({piece.front(), id});
    }
    return items;
}

void ExclusionBuild::showCount(const char* text, qsizetype count)
{
    // The count is the size of the map, so a notice comes at 10, 20 and so on, and is repeated
    // when a further cause is added to an existing entry at that size.
    if (!m_request->progress || count % FilasPorAviso != 0)
        return;
    const QString t = QString::fromUtf8(text);
    m_request->progress((m_request->tra ? m_request->tra(t) : t) + QStringLiteral("... ") + QString::number(count));
}

void ExclusionBuild::AnotaRecetaExcluida(int idReceta, const QString& causa)
{
    // Creates the entry at the first cause and lengthens its text at later ones, so a recipe
    // excluded for several reasons keeps them all.
    m_tables.CeR[idReceta] += causa;
    showCount("Excluyendo Recetas", m_tables.CeR.size());
}

void ExclusionBuild::AnotaIngredienteExcluido(int idIngrediente, const QString& causa)
{
    m_tables.CeI[idIngrediente] += causa;
    showCount("Excluyendo Ingredientes", m_tables.CeI.size());
}

void ExclusionBuild::ExcluyeFamilia(int idFamilia, const QString& causa)
{
    // An empty cause means the family was named directly and gets its own; a situation passes its
    // own cause instead. ExcluyeAlergeno follows the same rule.
    const QString c = causa.isEmpty() ? cause(Familia, idFamilia) : causa;
    for (int ing : m_lookup.ingredientesDeFamilia(idFamilia))
        AnotaIngredienteExcluido(ing, c);
}

void ExclusionBuild::ExcluyeAlergeno(int idAlergeno, const QString& causa)
{
    const QString c = causa.isEmpty() ? cause(Alergeno, idAlergeno) : causa;
    for (int ing : m_lookup.ingredientesConAlergeno(idAlergeno))
        AnotaIngredienteExcluido(ing, c);
}

void ExclusionBuild::ExcluyeGrupo(int idGrupo, const QString& causa)
{
    for (int rec : m_lookup.recetasDeGrupo(idGrupo))
        AnotaRecetaExcluida(rec, causa);
}

void ExclusionBuild::ExcluyeTipologia(int idPalabra, const QString& causa)
{
    for (int rec : m_lookup.recetasDePalabra(idPalabra))
        AnotaRecetaExcluida(rec, causa);
}

void ExclusionBuild::ingredientTokens()
{
    for (int ing : tokensOf(Ingrediente))
        AnotaIngredienteExcluido(ing, cause(Ingrediente, ing));
    for (int fam : tokensOf(Familia))
        ExcluyeFamilia(fam, QString());
    for (int ale : tokensOf(Alergeno))
        ExcluyeAlergeno(ale, QString());
    for (int sit : tokensOf(Situacion)) {
        // An ingredient listed by situation 3 gets just ".S3", while those reached through its
        // allergen 5 get ".S3/A5". CausaDeAlergeno depends on that second form.
        for (const auto& [letter, id] : itemsOfSituation(sit)) {
            if (letter == Ingrediente)
                AnotaIngredienteExcluido(id, cause(Situacion, sit));
            else if (letter == Familia)
                ExcluyeFamilia(id, situationCause(sit, Familia, id));
            else if (letter == Alergeno)
                ExcluyeAlergeno(id, situationCause(sit, Alergeno, id));
        }
    }
}

void ExclusionBuild::recipePass()
{
    const ExclusionSettings& s = m_request->settings;
    const int month = MesDeExclusion(m_request->fechaInicio);
    // Premises whose nutrient names a recipe column; others cannot be tested.
    QStringList columns;
    QList<int> nutrients;
    if (s.BtnChkExcPorFaltaNutriente && m_request->premisas) {
        const BankSchema::Table* rec = BankSchema::tableByTag(BankSchema::TagRec);
        for (const tCcaRegQ11& row : *m_request->premisas) {
            if (row.Nut.Campo.isEmpty() || !rec->hasField(row.Nut.Campo))
                continue;
            // Both lists grow together, so position i stands for the same nutrient in columns,
            // nutrients and the recipe's sinValor.
            columns << row.Nut.Campo;
            nutrients << row.Nut.Id;
        }
    }
    m_rows.recetas(columns, [&](const ExclusionRows::Receta& r) {
        if (s.BtnChkExcPorEstacionalidad && FueraDeTemporada(r.mesInicial, r.mesFinal, month))
            AnotaRecetaExcluida(r.id, CausaFueraDeTemporada);
        // Not tied to a setting, unlike the season and missing-nutrient tests. The tests are
        // independent, so one recipe can collect several causes.
        if (r.idActivo != RecetaActiva)
            AnotaRecetaExcluida(r.id, CausaRecetaInactiva);
        for (qsizetype i = 0; i < nutrients.size() && i < r.sinValor.size(); ++i)
            if (r.sinValor.at(i))
                AnotaRecetaExcluida(r.id, QStringLiteral(".FN") + NumToText(99, false, nutrients.at(i)));
    });
}

void ExclusionBuild::groupPass()
{
    // Excludes the recipes of an inactive group, not the group itself; fillRecGru then leaves them
    // out of their other groups as well.
    for (int grp : m_rows.gruposInactivos())
        ExcluyeGrupo(grp, QStringLiteral(".GI") + QString::number(grp));
}

void ExclusionBuild::recipeAndGroupTokens()
{
    for (int rec : tokensOf(Receta))
        AnotaRecetaExcluida(rec, cause(Receta, rec));
    for (int grp : tokensOf(Grupo))
        ExcluyeGrupo(grp, cause(Grupo, grp));
    for (int sit : tokensOf(Situacion)) {
        // Handles the letters that ingredientTokens and wordTypeTokens pass over. A recipe listed
        // directly gets the situation's cause alone, and one reached through a group gets the
        // group added after the slash.
        for (const auto& [letter, id] : itemsOfSituation(sit)) {
            if (letter == Grupo)
                ExcluyeGrupo(id, situationCause(sit, Grupo, id));
            else if (letter == Receta)
                AnotaRecetaExcluida(id, cause(Situacion, sit));
        }
    }
}

void ExclusionBuild::wordTypeTokens()
{
    // Excludes the recipes linked to a word, named either by the request or by one of its
    // situations.
    for (int pal : tokensOf(Palabra))
        ExcluyeTipologia(pal, cause(Palabra, pal));
    for (int sit : tokensOf(Situacion))
        for (const auto& [letter, id] : itemsOfSituation(sit))
            if (letter == Palabra)
                ExcluyeTipologia(id, situationCause(sit, Palabra, id));
}

void ExclusionBuild::propagate()
{
    const bool soloPrincipal = m_request->settings.BtnChkExcluyeIngPrin;
    // CeI gains no rows here, so its rows can be walked while CeR grows.
    const QMap<int, QString> ingredients = m_tables.CeI;
    for (auto it = ingredients.cbegin(); it != ingredients.cend(); ++it) {
        const int ing = it.key();
        const QStringList causes = it.value().split(u'.', Qt::SkipEmptyParts);
        // An allergen harms in any amount: an ingredient excluded for one
        // excludes every recipe that holds it, main ingredient or not.
        const QList<int> recipes = soloPrincipal && !CausaDeAlergeno(it.value())
                                       ? m_lookup.recetasConIngredientePrincipal(ing)
                                       : m_lookup.recetasConIngrediente(ing);
        // The ingredient is added to each cause: ".S3/A5" on ingredient 7 becomes ".S3/A5/I7" on
        // the recipe.
        for (int rec : recipes)
            for (const QString& c : causes)
                AnotaRecetaExcluida(rec, u'.' + c + QStringLiteral("/I") + QString::number(ing));
    }
}

void ExclusionBuild::fillRecGru()
{
    // Cleared here and not in run, so the previous lists stay in place until the new exclusions
    // are complete. A group gets an entry when its first recipe that is not excluded turns up.
    m_tables.RecGruMEM.clear();
    for (const auto& [rec, grp] : m_rows.recetasEnGrupos())
        if (!m_tables.CeR.contains(rec))
            m_tables.RecGruMEM[grp].push_back(rec);
}

// ------------------------------------------------------------------ cache

void ExclusionCache::HacerExclusiones(const Sources& sources, const ExclusionRequest& request)
{
    // The two flags open at different moments: m_cerAbierta before the build and m_recGruAbierta
    // after it. If run throws, the second stays false.
    m_cerAbierta = true;
    m_recGruAbierta = false;
    ++m_builds;
    ExclusionBuild(*sources.lookup, *sources.rows, m_tables).run(request);
    m_recGruAbierta = true;
}

void ExclusionCache::HacerExclusiones(TVM_Q11& vm, const ExclusionRequest& request)
{
    // The setting is put on the module before its lookup is made, and stays there after the build.
    // Sources holds plain pointers, so the lookup and the rows have to live until the call
    // returns.
    vm.ExcluirSoloIngredientePrincipal = request.settings.BtnChkExcluyeIngPrin;
    const std::unique_ptr<ExclusionLookup> lookup = vm.exclusionLookup();
    BankExclusionRows rows(vm);
    HacerExclusiones(Sources{lookup.get(), &rows}, request);
}

void ExclusionCache::HacerExclusionesTRV(TVM_Q11& vm, const ExclusionRequest& request)
{
    // actuales() is not given the request, so while it returns true a changed request has no
    // effect here.
    if (!actuales())
        HacerExclusiones(vm, request);
}

void ExclusionCache::HacerExclusionesTRV(const Sources& sources, const ExclusionRequest& request)
{
    if (!actuales())
        HacerExclusiones(sources, request);
}

void ExclusionCache::CerrarExclusionesYBorrarCaches()
{
    // The flags go down before the hooks run, so a hook that checks them finds the exclusions
    // closed. The tables themselves are not emptied here; the next build does that.
    m_recGruAbierta = false;
    m_cerAbierta = false;
    for (const auto& hook : m_hooks)
        hook();
}

// ------------------------------------------------------------------ bank rows

void BankExclusionRows::recetas(const QStringList& columnasNutriente, const std::function<void(const Receta&)>& each)
{
    // Four fixed columns come first, so the missing-value flag of nutrient i is read from column 4
    // + i.
    QString sql = QStringLiteral("SELECT \"Id\", \"MesInicial\", \"MesFinal\", \"IdActivo\"");
    for (const QString& column : columnasNutriente)
        sql += QStringLiteral(", ") + db::quoteIdent(column) + QStringLiteral(" IS NULL");
    sql += QStringLiteral(" FROM \"Rec\" ORDER BY \"Id\"");
    db::Query q(m_vm.database(), sql);
    // One object is reused for all rows, so the callback must copy what it wants to keep.
    Receta r;
    while (q.next()) {
        r.id = int(q.integer(0));
        r.mesInicial = int(q.integer(1));
        r.mesFinal = int(q.integer(2));
        r.idActivo = int(q.integer(3));
        r.sinValor.clear();
        for (int i = 0; i < columnasNutriente.size(); ++i)
            r.sinValor << (q.integer(4 + i) != 0);
        each(r);
    }
}

QList<int> BankExclusionRows::gruposInactivos()
{
    QList<int> ids;
    db::Query q(m_vm.database(), QStringLiteral("SELECT \"ID\" FROM \"Gru\" WHERE \"IdActivo\" = ? ORDER BY \"ID\""),
                {GrupoInactivo});
    while (q.next())
        ids << int(q.integer(0));
    return ids;
}

QList<QPair<int, int>> BankExclusionRows::recetasEnGrupos()
{
    QList<QPair<int, int>> rows;
    // Sorting by recipe within the group gives the lists of RecGruMEM ascending ids.
    db::Query q(m_vm.database(),
                QStringLiteral("SELECT \"IdReceta\", \"IdGrupo\" FROM \"RecGru\" ORDER BY \"IdGrupo\", \"IdReceta\""));
    while (q.next())
        rows.append({int(q.integer(0)), int(q.integer(1))});
    return rows;
}

// ------------------------------------------------------------------ cells

int QuitarRecetasExcluidas(TDieta_Q11& dieta, const QString& expansion, bool incluirBloqueadas)
{
    int emptied = 0;
    for (auto& day : dieta.Platos) {
        for (tPlato& p : day) {
            // Empty cells are passed over first, so recipe 0 is not looked up in the expansion.
            if (p.Receta == 0 || !TieneToken(expansion, QString(Receta) + QString::number(p.Receta)))
                continue;
            // A locked cell keeps its recipe unless the caller asks otherwise, and is not counted.
            if (p.Bloqueado != 0 && !incluirBloqueadas)
                continue;
            p.Bloqueado = 0;
            p.Receta = 0;
            p.Gramos = 0;
            p.Selected = true;
            ++emptied;
        }
    }
    return emptied;
}

bool PuedeExcluirReceta(const TDieta_Q11& dieta, int dia, int comida)
{
    // Negative indexes are refused before the casts to size_t, which would turn them into huge
    // values. The meal is checked against its own day's length.
    if (dia < 0 || comida < 0 || dia >= dieta.GetNumDias())
        return false;
    const auto& day = dieta.Platos[size_t(dia)];
    return comida < int(day.size()) && day[size_t(comida)].Receta != 0;
}

void ExcluirRecetaDeLaDieta(TDieta_Q11& dieta, int idReceta)
{
    // The token goes into the diet's own exclusions, so later builds that read them leave the
    // recipe out too. Locked cells are emptied as well, since there is no test of the lock here.
    dieta.Exclusiones = AgregaToken(dieta.Exclusiones, QString(Receta) + QString::number(idReceta));
    for (auto& day : dieta.Platos) {
        for (tPlato& p : day) {
            if (p.Receta != idReceta)
                continue;
            p.Receta = 0;
            p.Bloqueado = 0;
            p.Selected = true;
        }
    }
}

} // namespace Exclusion
