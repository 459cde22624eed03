/*
 * Rates recipes as candidates for one cell of a diet and explains the results. FinderSources takes
 * a snapshot of the diet, the bank and the rules; Iniciar fills the row table and prepares a pass,
 * Paso evaluates rows in small batches so that the caller stays responsive, and terminar publishes
 * the finished state. Visibles then filters and sorts by index without moving the rows. A pass
 * lives only while its token equals SesionGlobal, so changing that text stops it. The free
 * functions at the end write exclusion causes, nutrient differences and recipe details as text.
 */
#include "foodbank/RecipeFinder.h"

#include "core/DateText.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "diet/DietWorkspace.h"
#include "diet/MealSlots.h"
#include "diet/ModuleEvaluation.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <algorithm>
#include <cmath>

using namespace RecipeFinderIds;

// ------------------------------------------------------------------ sources

void FinderSources::indexar()
{
    // Both sets are rebuilt from the group lists, so this must run after recGru and exclusiones
    // are filled. They flatten the lists into one lookup per recipe, which evaluar and Iniciar
    // need for every row.
    conGrupo.clear();
    admisibles.clear();
    for (const auto& [grupo, ids] : recGru)
        for (int id : ids)
            conGrupo.insert(id);
    for (const auto& [grupo, ids] : exclusiones.RecGruMEM)
        for (int id : ids)
            admisibles.insert(id);
}

std::shared_ptr<FinderSources> FinderSources::desdeModulo(TVM_Q11& vm, DietCaches& caches,
                                                          const DietSettings& settings, bool gramosBase)
{
    auto s = std::make_shared<FinderSources>();
    s->dieta = vm.Dieta;
    s->cca = vm.CCA;
    s->matriz = vm.matrizNutrientes();
    // Refreshed on the module first, because the options on the next line are taken from the
    // module in this state.
    vm.ComidasEnUso = MealSlots::ComidasEnUso(vm.Dieta);
    s->opciones = opcionesDeEvaluacion(vm);
    s->exclusiones = caches.exclusiones(settings);
    s->recetas = caches.recetas();
    s->repeticiones = settings.repeticiones;
    s->BtnChkGramosBase = gramosBase;
    db::Database& d = vm.database();
    db::Query rec(d, QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Rec\" ORDER BY \"Id\""));
    while (rec.next()) {
        const int id = int(rec.integer(0));
        s->idsRecetas.push_back(id);
        s->nombres.insert(id, rec.text(1));
    }
    // The order by group and then recipe leaves each group's list in ascending recipe id.
    db::Query links(d, QStringLiteral("SELECT \"IdReceta\", \"IdGrupo\" FROM \"RecGru\" ORDER BY \"IdGrupo\", \"IdReceta\""));
    while (links.next())
        s->recGru[int(links.integer(1))].push_back(int(links.integer(0)));
    db::Query gru(d, QStringLiteral("SELECT \"ID\", \"Nombre\" FROM \"Gru\""));
    while (gru.next())
        s->grupos.insert(int(gru.integer(0)), gru.text(1));
    db::Query nut(d, QStringLiteral("SELECT \"Id\", \"Nombre\", \"Campo\", \"Formato\" FROM \"Nut\""));
    while (nut.next())
        s->nutrientes.insert(int(nut.integer(0)), {nut.text(1), nut.text(2), nut.text(3)});
    s->indexar();
    return s;
}

// ------------------------------------------------------------------ terms

QStringList TerminosDeFiltro(const QString& texto)
{
    // Splits the text into signed terms without accents and in capitals: "arroz con-pollo" becomes
    // "+ARROZ CON" and "-POLLO". A blank text gives no terms, which PasaTerminos takes as no
    // filter.
    QStringList terminos;
    QString t = UpperStr(StripAccents(texto));
    if (t.isEmpty())
        return terminos;
    if (!t.startsWith(u'+') && !t.startsWith(u'-'))
        t.prepend(u'+');
    // The extra sign closes the last term, so the loop needs no special case at the end of the
    // text.
    t.append(u'+');
    qsizetype inicio = 0;
    for (qsizetype i = 1; i < t.size(); ++i) {
        if (t[i] != u'+' && t[i] != u'-')
            continue;
        // Spaces inside a term belong to it ("+arroz con"); those around it
        // only separate it from the next sign, so a term at the end of a name
        // still matches.
        const QString cuerpo = t.mid(inicio + 1, i - inicio - 1).trimmed();
        // Two signs in a row leave an empty body, which is dropped; in "+-pollo" the sign next to
        // the word counts, giving "-POLLO".
        if (!cuerpo.isEmpty())
            terminos << (t[inicio] + cuerpo);
        inicio = i;
    }
    return terminos;
}

bool PasaTerminos(const QString& nombre, const QStringList& terminos)
{
    if (terminos.isEmpty())
        return true;
    // Only the name is normalised here; the terms must already come in capitals and without
    // accents, as TerminosDeFiltro makes them.
    const QString n = UpperStr(StripAccents(nombre));
    for (const QString& t : terminos) {
        const bool contiene = n.contains(QStringView(t).mid(1));
        // A plus term must be found and a minus term must not, and one failing term rejects the
        // name. With "+ARROZ" and "-POLLO", "Arroz con pollo" fails on the second term.
        if (contiene != (t.front() == u'+'))
            return false;
    }
    return true;
}

int RacionMaximaSegunKcal(int grMin, int grMax, int kcObjetivo)
{
    // Above 3500 kcal the top step goes beyond GrMax: a large energy target
    // asks for large portions. (The core routine stops at GrMax.)
    if (kcObjetivo == 0)
        return grMax;
    // The portion range is scaled by the energy target and cut to whole grams. With 50 to 250 g,
    // 2000 kcal gives 50 + 114 = 164 g, and 4000 kcal gives 50 + 228 = 278 g.
    const long double share = static_cast<long double>(kcObjetivo) * (1.0L / 3500.0L);
    const long long top = grMin + static_cast<long long>(std::trunc(share * static_cast<long double>(grMax - grMin)));
    // Keeps the top from falling below grMin, as it would with a negative target or with grMax
    // smaller than grMin.
    return int(std::max<long long>(top, grMin));
}

// ------------------------------------------------------------------ passes

struct RecipeFinder::Pass
{
    // Copy of SesionGlobal taken at the start; Paso ends the pass once the two differ.
    QString token;
    // Shared ownership keeps the snapshot alive for as long as the pass works on it, even if the
    // caller lets it go.
    std::shared_ptr<const FinderSources> src;
    int d = 0;
    int h = 0;
    TDieta_Q11 dieta; // the pass's own copy: candidates go into its cell
    PremiseEvaluator eval;
    std::unique_ptr<RepetitionRules> reglas;
    FinderModes modos;
    int orden = 0;
    int columnaNutriente = -1;
    std::vector<int> porId; // indexes of Tb in Id order
    // Position in porId of the next row to evaluate; it lets Paso go on where the last batch
    // ended.
    size_t siguiente = 0;
};

// Constructor and destructor are defined here because destroying m_pass needs the complete Pass
// type.
RecipeFinder::RecipeFinder() = default;
RecipeFinder::~RecipeFinder() = default;

void RecipeFinder::Cerrar()
{
    NuevoToken();
    m_pass.reset();
    // With the flag down, the next Iniciar fills the table again whatever group was loaded before.
    m_abierta = false;
    Tb.clear();
}

void RecipeFinder::NuevoToken()
{
    // A running pass is not destroyed here; it finds the changed text at its next Paso and ends as
    // incomplete.
    SesionGlobal = RandomText(8);
}

void RecipeFinder::Iniciar(std::shared_ptr<const FinderSources> sources, int d, int h)
{
    auto p = std::make_unique<Pass>();
    SesionGlobal = RandomText(12);
    p->token = SesionGlobal;
    p->src = std::move(sources);
    const FinderSources& s = *p->src;
    p->d = d;
    p->h = h;
    p->dieta = s.dieta;
    // The pass works on its own copy of the modes, so a button pressed between two batches does
    // not mix two ways of rating in evaluar.
    p->modos = modos;
    p->orden = modos.ordenEfectivo();
    m_completa = false;
    m_evaluaciones = 0;

    // The rows are kept when the same group setting was loaded by a completed pass. After a
    // stopped pass UltimoGrupoCargado still holds the earlier setting, so a change that was
    // interrupted fills the table again.
    const bool rellenar = !m_abierta || modos.BtnGrupo != UltimoGrupoCargado;
    if (rellenar) {
        Tb.clear();
        if (modos.BtnGrupo != 0) {
            auto it = s.recGru.find(Grupo_Mostrar);
            if (it != s.recGru.end())
                for (int id : it->second) {
                    FinderRow r;
                    r.Id = id;
                    // A group link may point to a recipe that the bank lacks; its row then shows
                    // the id, such as <123>.
                    r.Nombre = s.nombres.contains(id) ? s.nombres.value(id) : u'<' + QString::number(id) + u'>';
                    Tb.push_back(r);
                }
        } else {
            for (int id : s.idsRecetas) {
                FinderRow r;
                r.Id = id;
                r.Nombre = s.nombres.value(id);
                // Only the full list can hold recipes without a group, since the rows of the other
                // branch come from a group's own links.
                if (!s.conGrupo.contains(id))
                    r.Estado = SinGrupo;
                Tb.push_back(r);
            }
        }
        m_abierta = true;
    }
    // Filling counts as one unit per row and evaluating as another, plus five percent shown from
    // the start. For 100 new rows the maximum is 200 + 10 = 210 and the progress starts at 10 +
    // 100 = 110; the 100 evaluations then bring it exactly to 210.
    m_progresoMax = int(Tb.size()) * (rellenar ? 2 : 1);
    m_progreso = int(std::lround(m_progresoMax * 0.05));
    m_progresoMax += m_progreso;
    if (rellenar)
        m_progreso += int(Tb.size());

    p->porId.resize(Tb.size());
    for (size_t i = 0; i < Tb.size(); ++i)
        p->porId[i] = int(i);
    // Only the index list is sorted, so Tb keeps its order and indexes into it stay valid.
    std::stable_sort(p->porId.begin(), p->porId.end(), [this](int a, int b) { return Tb[size_t(a)].Id < Tb[size_t(b)].Id; });

    if (p->orden == 2) {
        // The chosen nutrient's column; none when the catalogue lacks it.
        auto n = s.nutrientes.find(modos.TxtNutriente);
        p->columnaNutriente = n != s.nutrientes.end() ? s.matriz.columnOf(n->Campo) : -1;
    }
    p->reglas = std::make_unique<RepetitionRules>(s.recetas, s.repeticiones);
    const bool celdaValida = d >= 0 && h >= 0 && size_t(d) < p->dieta.Platos.size()
                             && size_t(h) < p->dieta.Platos[size_t(d)].size();
    // Without a cell to put candidates into there is nothing to measure, so order 0 is used, and
    // evaluar then returns before it reaches into Platos.
    if (!celdaValida)
        p->orden = 0;
    // The evaluator runs once with tafBase on the unchanged diet; evaluar then calls the same
    // object with tafCell for each candidate, so this run has to come first.
    if (p->orden != 0)
        p->eval.Calcula(p->dieta, s.cca, s.matriz, s.opciones, tafBase, d + 1, d, h);
    m_pass = std::move(p);
}

void RecipeFinder::evaluar(FinderRow& row)
{
    Pass& p = *m_pass;
    const FinderSources& s = *p.src;
    // SinGrupo was set when the table was filled and is kept; such a row skips the exclusion and
    // repetition tests but is still rated below. The other rows get a fresh state in every pass,
    // with exclusion taking precedence over repetition.
    if (row.Estado != SinGrupo) {
        int estado = Util;
        if (!s.admisibles.contains(row.Id))
            estado = Excluida;
        else if (p.modos.BtnChkRecetaRepetida && p.modos.ordenHabilitado()
                 && p.reglas->PlatoRepetido(p.dieta, p.d, p.h, row.Id))
            estado = Repetida;
        row.Estado = estado;
    }
    // Without a rating order each row simply stands for 100 g.
    if (p.orden == 0) {
        row.Gramos = 100;
        return;
    }
    const int idx = s.recetas.indexOf(row.Id);
    // Rows that no step improves show no fit and sort last.
    row.Acierto = 100;
    if (p.orden == 1)
        row.Gramos = 0;
    if (idx < 0)
        return;
    const RecipeFact& f = s.recetas.at(idx);
    tPlato& celda = p.dieta.Platos[size_t(p.d)][size_t(p.h)];
    // Taken from the snapshot, not from the pass's diet, so it is the real content of the cell
    // whatever candidate was tried before.
    const tPlato original = s.dieta.Platos[size_t(p.d)][size_t(p.h)];
    if (p.orden == 2) {
        row.Gramos = s.BtnChkGramosBase ? f.gramosBase : f.grMax;
        const int fila = s.matriz.rowOf(row.Id);
        // The matrix value counts per 100 g: 20 with a portion of 150 g gives 30. A missing column
        // or recipe row gives 0, which sorts last among positive amounts.
        row.Nutriente = p.columnaNutriente >= 0 && fila >= 0
                            ? s.matriz.valueOrZero(fila, p.columnaNutriente) / 100 * row.Gramos
                            : 0;
        return;
    }
    celda.Receta = row.Id;
    celda.RN_Rec = 0;
    // A step must beat 100 to be recorded, and the comparison is strict, so of two equally good
    // portions the one tried first, the smaller, stays.
    double best = 100;
    const bool esLaDeLaCelda = row.Id == Receta_Mostrar;
    const int top = RacionMaximaSegunKcal(f.grMin, f.grMax, KcObjetivo);
    for (int i = 0; i < PasosDeRacion; ++i) {
        int g;
        // The recipe already in the cell is measured at its present grams, so its row shows how
        // the diet stands now. Other recipes use their base grams, or steps that climb evenly from
        // grMin towards top, cut to whole grams.
        if (esLaDeLaCelda)
            g = original.Gramos;
        else if (s.BtnChkGramosBase)
            g = f.gramosBase;
        else
            g = int(std::trunc(double(top - f.grMin) / (PasosDeRacion - 1) * i + f.grMin));
        celda.Gramos = g;
        p.eval.Calcula(p.dieta, s.cca, s.matriz, s.opciones, tafCell, p.d + 1, p.d, p.h);
        ++m_evaluaciones;
        const double e = p.eval.ErrorMax;
        // The cell's own recipe is recorded even when its error is 100 or more; the clamp keeps
        // the shown value between 0 and 100.
        if (e < best || esLaDeLaCelda) {
            row.Acierto = std::clamp(e, 0.0, 100.0);
            row.Gramos = g;
            best = e;
        }
        // In these two cases the grams do not depend on the step, so further rounds would repeat
        // the same evaluation.
        if (esLaDeLaCelda || s.BtnChkGramosBase)
            break;
    }
    // The cell is put back so that the repetition test and the evaluation of the next row start
    // from the real diet and not from this candidate.
    celda = original;
}

bool RecipeFinder::Paso(int filas, const std::function<bool()>& parar)
{
    // True means that rows remain and the caller should come back; false means finished, stopped
    // or nothing to do, and m_completa tells a finished pass from a stopped one.
    if (!m_pass)
        return false;
    // Compared once per call, so within a batch only parar can stop the work; small batches make a
    // changed token take effect sooner.
    if (SesionGlobal != m_pass->token) {
        terminar(false);
        return false;
    }
    for (int n = 0; n < filas && m_pass->siguiente < m_pass->porId.size(); ++n) {
        if (parar && parar()) {
            terminar(false);
            return false;
        }
        evaluar(Tb[size_t(m_pass->porId[m_pass->siguiente])]);
        ++m_pass->siguiente;
        ++m_progreso;
    }
    // Tested after the loop, so the batch that rates the last row also closes the pass, and an
    // empty table completes at the first call.
    if (m_pass->siguiente >= m_pass->porId.size()) {
        terminar(true);
        return false;
    }
    return true;
}

void RecipeFinder::Completar()
{
    // Runs the pass to its end without a stop function. The loop also ends when there is no pass
    // or the token has changed.
    while (Paso(1000)) {
    }
}

void RecipeFinder::terminar(bool completa)
{
    // Only a full pass publishes its order and group. After a stop, Visibles goes on sorting by
    // the order of the last completed pass, while the rows rated so far keep their new values.
    if (completa && m_pass) {
        m_orden = m_pass->orden;
        UltimoGrupoCargado = modos.BtnGrupo;
        NumRecGrupo = int(Tb.size());
        SesionGlobal.clear();
    }
    m_completa = completa;
    m_pass.reset();
}

bool RecipeFinder::filaVisible(const FinderRow& row) const
{
    // Only excluded recipes can be hidden by state; repeated ones and those without a group stay
    // in the list, subject to the text filter.
    if (row.Estado == Excluida && modos.BtnVisibles == 1)
        return false;
    return PasaTerminos(row.Nombre, PxFiltros);
}

std::vector<int> RecipeFinder::Visibles() const
{
    // The result holds positions in Tb, not recipe ids, and is good only until the table is filled
    // again.
    std::vector<int> v;
    v.reserve(Tb.size());
    for (size_t i = 0; i < Tb.size(); ++i)
        if (filaVisible(Tb[i]))
            v.push_back(int(i));
    auto porNombre = [this](int a, int b) {
        return QString::compare(Tb[size_t(a)].Nombre, Tb[size_t(b)].Nombre, Qt::CaseInsensitive) < 0;
    };
    switch (m_orden) {
    case 1:
        // Sorting by name first and then stably by the rating leaves equal ratings in name order.
        // Acierto is an error, so the lowest comes first and rows left at 100 come last.
        std::stable_sort(v.begin(), v.end(), porNombre);
        std::stable_sort(v.begin(), v.end(), [this](int a, int b) { return Tb[size_t(a)].Acierto < Tb[size_t(b)].Acierto; });
        break;
    case 2:
        std::stable_sort(v.begin(), v.end(), porNombre);
        // Here the larger amount is the better one, so the order is descending.
        std::stable_sort(v.begin(), v.end(),
                         [this](int a, int b) { return Tb[size_t(a)].Nutriente > Tb[size_t(b)].Nutriente; });
        break;
    default: std::stable_sort(v.begin(), v.end(), porNombre); break;
    }
    return v;
}

int RecipeFinder::indiceDeId(int id) const
{
    for (size_t i = 0; i < Tb.size(); ++i)
        if (Tb[i].Id == id)
            return int(i);
    return -1;
}

// ------------------------------------------------------------------ details

namespace {

struct ParteDeCausa
{
    QString codigo;
    int id = 0;
};

ParteDeCausa parteDeCausa(const QString& texto)
{
    ParteDeCausa p;
    // A part is a code of one or two letters followed by an id: "G12" gives G and 12, "GI7" gives
    // GI and 7, and a lone "E" gives id 0. The second character decides: a digit there means a
    // one-letter code.
    if (texto.size() == 1) {
        p.codigo = texto;
    } else if (texto.size() > 1 && texto[1].isDigit()) {
        p.codigo = texto.left(1);
        p.id = texto.mid(1).toInt();
    } else if (texto.size() > 1) {
        p.codigo = texto.left(2);
        p.id = texto.mid(2).toInt();
    }
    return p;
}

QString entreComillas(const QString& s)
{
    return u'"' + s + u'"';
}

QString textoDeParte(const ParteDeCausa& p, int posicion, int mes, const NombreDeTabla& nombre, const Traduce& tra,
                     const TraduceClave& traClave)
{
    auto nombreDe = [&](const QString& tabla) {
        // When there is no lookup function, or it finds no name, the id is written instead, such
        // as "ID12".
        const std::optional<QString> n = nombre ? nombre(tabla, p.id) : std::nullopt;
        return entreComillas(n ? *n : QStringLiteral("ID") + QString::number(p.id));
    };
    // Only the second part of a cause brings its own arrow. A third part needs none when it
    // follows an allergen, whose text already ends with one.
    const QString prefijo = posicion == 2 ? QStringLiteral(" >> ") : QString();
    const QString& c = p.codigo;
    if (c.isEmpty())
        return {};
    // The month is put in after translation, so a translated text must keep the %s mark.
    if (c == u"E")
        return traClave(QStringLiteral("251"),
                        QStringLiteral("Excluido por estacionalidad, alguno de los ingredientes de la receta no se "
                                       "suelen encontrar disponibles en el mes de %s, o la receta no suele consumirse "
                                       "en esta epoca del año"))
            .replace(QStringLiteral("%s"), LongMonthName(mes));
    if (c == u"S")
        return tra(QStringLiteral("S.I.N.")) + nombreDe(QStringLiteral("Sit")) + u' ';
    if (c == u"G")
        return (posicion == 1 ? tra(QStringLiteral("Grupo excluido")) + QStringLiteral(": ") : QString())
               + nombreDe(QStringLiteral("Gru"));
    if (c == u"GI")
        return tra(QStringLiteral("Grupo inactivo")) + QStringLiteral(": ") + nombreDe(QStringLiteral("Gru"));
    if (c == u"RI")
        return tra(QStringLiteral("Receta inactiva"));
    if (c == u"A")
        return prefijo + tra(QStringLiteral("Alérgeno excluido")) + QStringLiteral(": ") + nombreDe(QStringLiteral("Ale"))
               + QStringLiteral(" >> ");
    if (c == u"F")
        return (posicion == 1 ? tra(QStringLiteral("Familia excluida")) + QStringLiteral(": ") : QString())
               + nombreDe(QStringLiteral("Fam"));
    if (c == u"I")
        return prefijo + tra(QStringLiteral("Ingrediente excluido")) + QStringLiteral(": ")
               + nombreDe(QStringLiteral("Ing"));
    if (c == u"P")
        return tra(QStringLiteral("Tipología Excluida")) + QStringLiteral(": ") + nombreDe(QStringLiteral("Pal"));
    if (c == u"R")
        return tra(QStringLiteral("Receta excluida")) + QStringLiteral(": ");
    if (c == u"FN")
        return tra(QStringLiteral("Falta información del Nutriente")) + QStringLiteral(": ")
               + nombreDe(QStringLiteral("Nut")) + u' ';
    // An unknown code is shown as it came, with its id, so that no cause is silently lost.
    return QStringLiteral(" (") + c + QString::number(p.id) + QStringLiteral(") ");
}

} // namespace

QString TextoDeCausas(const std::optional<QString>& causas, int estado, int mes, const NombreDeTabla& nombre,
                      const Traduce& traduce, const TraduceClave& traduceClave)
{
    // Missing translators are replaced by functions that return the text unchanged, so the code
    // below can call them without testing.
    const Traduce tra = traduce ? traduce : [](const QString& s) { return s; };
    const TraduceClave traClave
        = traduceClave ? traduceClave : [](const QString&, const QString& texto) { return texto; };
    QString out = tra(QStringLiteral("Causas de Exclusión")) + QStringLiteral(":") + QStringLiteral("\n\r");
    // No value means that no cause is recorded, and the row's state then chooses the sentence. An
    // empty string is a different case: it yields the heading alone.
    if (!causas) {
        if (estado == Repetida)
            out += traClave(QStringLiteral("252"),
                            QStringLiteral("Ninguna, pero no se recomienda su uso al tener una composición o forma de "
                                           "elaboración similar a otra receta cercana."));
        else if (estado == SinGrupo)
            out += traClave(QStringLiteral("253"),
                            QStringLiteral("Ninguna, pero el autómata no la utilizará al no pertenecer a ningún grupo."));
        else
            out += tra(QStringLiteral("Ninguna")) + u'.';
        return out;
    }
    // Causes are separated by points and the parts of one cause by slashes. Untranslated, "G3/I45"
    // becomes: 1.- Grupo excluido: "name of 3" >> Ingrediente excluido: "name of 45".
    const QStringList lista = causas->split(u'.', Qt::SkipEmptyParts);
    int n = 0;
    for (const QString& causa : lista) {
        const QStringList partes = causa.split(u'/');
        QString linea = QString::number(++n) + QStringLiteral(".- ");
        const ParteDeCausa p1 = parteDeCausa(partes.value(0));
        linea += textoDeParte(p1, 1, mes, nombre, tra, traClave);
        if (partes.size() > 1) {
            const ParteDeCausa p2 = parteDeCausa(partes[1]);
            if (p2.codigo != p1.codigo && p2.id != p1.id)
                linea += textoDeParte(p2, 2, mes, nombre, tra, traClave);
        }
        if (partes.size() > 2)
            linea += textoDeParte(parteDeCausa(partes[2]), 3, mes, nombre, tra, traClave);
        out += linea + QStringLiteral(".\n\r");
    }
    return out;
}

std::vector<FilaDeDiferencia> Diferencias(const FinderSources& s, int d, int h, int idReceta, int gramos,
                                          const Traduce& traduce)
{
    const Traduce tra = traduce ? traduce : [](const QString& x) { return x; };
    std::vector<FilaDeDiferencia> filas;
    if (d < 0 || h < 0 || size_t(d) >= s.dieta.Platos.size() || size_t(h) >= s.dieta.Platos[size_t(d)].size())
        return filas;
    // The candidate is placed in a local copy, because the sources are shared with running passes
    // and must not change.
    TDieta_Q11 dieta = s.dieta;
    PremiseEvaluator eval;
    eval.Calcula(dieta, s.cca, s.matriz, s.opciones, tafTodo, 0);
    // Real values before and after the swap, both in the evaluator's row order; they are paired
    // with the premises in cca by position.
    std::vector<double> ca, cd;
    for (const RowOutcome& r : eval.filas())
        ca.push_back(r.Real);
    tPlato& celda = dieta.Platos[size_t(d)][size_t(h)];
    celda.Receta = idReceta;
    celda.Gramos = gramos;
    celda.RN_Rec = 0;
    eval.Calcula(dieta, s.cca, s.matriz, s.opciones, tafTodo, 0);
    for (const RowOutcome& r : eval.filas())
        cd.push_back(r.Real);
    const QString rep = u'(' + tra(QStringLiteral("Rep.")) + u')';
    // Stops at the shortest of the three lists, so an evaluation with fewer rows than premises is
    // not read past its end.
    for (size_t i = 0; i < s.cca.size() && i < ca.size() && i < cd.size(); ++i) {
        const tCcaRegQ11& row = s.cca[i];
        FilaDeDiferencia f;
        f.nutriente = row.Nut.Nombre;
        // Only nutrient ranges have amounts to compare; the other premises show the repetition
        // mark in all three columns.
        if (row.EsRangoNutriente()) {
            const QString fmt = row.Nut.Formato.isEmpty() ? QStringLiteral("0.00") : row.Nut.Formato;
            f.antes = FormatFloat(fmt, ca[i]);
            f.despues = FormatFloat(fmt, cd[i]);
            // The plus sign is added by hand for a rise or no change; a fall carries its own minus
            // sign.
            f.dif = (cd[i] >= ca[i] ? QStringLiteral("+") : QString()) + FormatFloat(fmt, cd[i] - ca[i]);
        } else {
            f.antes = f.despues = f.dif = rep;
        }
        filas.push_back(f);
    }
    return filas;
}

NombreDeTabla NombresDelBanco(TVM_Q11& vm)
{
    // The returned function holds a reference to the module, so it must not be used after the
    // module is gone.
    return [&vm](const QString& tabla, int id) -> std::optional<QString> {
        // A table name cannot be a bound parameter and goes into the SQL text, so only the names
        // in this list are accepted; others give no name.
        static const QStringList permitidas = {QStringLiteral("Sit"), QStringLiteral("Gru"), QStringLiteral("Ale"),
                                               QStringLiteral("Fam"), QStringLiteral("Ing"), QStringLiteral("Pal"),
                                               QStringLiteral("Nut"), QStringLiteral("Rec")};
        if (!permitidas.contains(tabla) || !vm.estaAbierta())
            return std::nullopt;
        try {
            db::Query q(vm.database(),
                        QStringLiteral("SELECT \"Nombre\" FROM %1 WHERE \"Id\" = ?").arg(db::quoteIdent(tabla)), {id});
            if (q.next())
                return q.text(0);
        } catch (const std::exception&) {
            // a table without names: the caller writes the id
        }
        return std::nullopt;
    };
}

QString TextoDeDetalles(TVM_Q11& vm, int modo, const FinderRow& row, const Traduce& traduce)
{
    const Traduce tra = traduce ? traduce : [](const QString& x) { return x; };
    if (!vm.estaAbierta() || row.Id <= 0)
        return {};
    db::Database& d = vm.database();
    // The grams are rounded to a whole number only for this heading; the amounts below use
    // row.Gramos as it is. The translated text must keep the %.0f mark.
    const QString lineaGramos = QStringLiteral(" (")
                                + tra(QStringLiteral("en %.0f g.")).replace(QStringLiteral("%.0f"),
                                                                              QString::number(std::lround(row.Gramos)))
                                + QStringLiteral(")") + QStringLiteral("\n\r");
    db::Query rec(d, QStringLiteral("SELECT \"IdIngrediente\", \"GramosBase\", \"Elaboracion\" FROM \"Rec\" WHERE \"Id\" = ?"),
                  {row.Id});
    const bool existe = rec.next();
    QString out;
    switch (modo) {
    case 1: {
        out = tra(QStringLiteral("Nutrientes")) + u':' + lineaGramos;
        if (!existe)
            break;
        db::Query nut(d, QStringLiteral("SELECT \"Nombre\", \"Campo\", \"Formato\" FROM \"Nut\" WHERE \"Totales\" = 'S' "
                                        "ORDER BY \"Orden\", \"Id\""));
        while (nut.next()) {
            const QString campo = nut.text(1);
            double v = 0;
            // Each nutrient's column is read by its own query, so a failing one drops a single
            // line and not the whole list.
            try {
                db::Query val(d, QStringLiteral("SELECT %1 FROM \"Rec\" WHERE \"Id\" = ?").arg(db::quoteIdent(campo)),
                              {row.Id});
                if (val.next())
                    v = val.real(0);
            } catch (const std::exception&) {
                continue; // a catalogue row without its column
            }
            const QString fmt = nut.text(2).isEmpty() ? QStringLiteral("0.00") : nut.text(2);
            // Stored amounts count per 100 g: 8 in a portion of 250 g gives 20.
            out += FormatFloat(fmt, v / 100 * row.Gramos) + u' ' + tra(QStringLiteral("de")) + u' ' + nut.text(0)
                   + QStringLiteral(".\n");
        }
        break;
    }
    case 2: {
        out = tra(QStringLiteral("Ingredientes")) + u':' + lineaGramos;
        const int idPral = existe ? int(rec.integer(0)) : 0;
        const double base = existe ? rec.real(1) : 0;
        const std::optional<QString> pral = NombresDelBanco(vm)(QStringLiteral("Ing"), idPral);
        out += tra(QStringLiteral("Ing.Pral.")) + u' ' + (pral ? *pral : tra(QStringLiteral("Desconocido")))
               + QStringLiteral("\n\r");
        // The left join keeps links whose ingredient is no longer in Ing; they are listed as
        // unknown, not dropped.
        db::Query ing(d, QStringLiteral("SELECT r.\"Gramos\", i.\"Nombre\" FROM \"RecIng\" r LEFT JOIN \"Ing\" i "
                                        "ON i.\"Id\" = r.\"IdIngrediente\" WHERE r.\"IdReceta\" = ? "
                                        "ORDER BY r.\"Gramos\" DESC"),
                      {row.Id});
        while (ing.next()) {
            // Scales the recipe's own quantities to the portion shown: 60 g in a base of 300 g,
            // served as 150 g, gives 30 g. A base of 0 gives 0 and avoids the division.
            const double g = base == 0 ? 0 : ing.real(0) / base * row.Gramos;
            out += FormatFloat(QStringLiteral("0 g."), g) + u' ' + tra(QStringLiteral("de")) + u' '
                   + (ing.isNull(1) ? tra(QStringLiteral("Desconocido")) : ing.text(1)) + QStringLiteral(".\n");
        }
        break;
    }
    case 3:
        out = tra(QStringLiteral("Elaboración")) + u':' + QStringLiteral("\n\r") + (existe ? rec.text(2) : QString());
        break;
    default: break;
    }
    return out;
}
