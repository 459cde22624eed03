/*
 * Reads the lists that links are chosen from and writes link rows, lines with grams and single
 * fields. A Relacion names a link table and its two id fields, so the same functions serve either
 * side of that table: CandidatosDeEnlace reads the current links and AplicaEnlaces writes only the
 * differences. Link and equivalence changes go to the engine's vm() and then call SetModificado
 * here. Recipe lines and single fields end in Motor::Post instead, and for a recipe that post has
 * to come after its lines have changed.
 */
#include "foodbank/BankPanelEdits.h"

#include "diet/BankSchema.h"
#include "foodbank/BankEditorEngine.h"
#include "core/NumberText.h"
#include "platform/db/Query.h"

#include <QHash>

namespace BankEditor {

namespace Relaciones {
// The values are link table, own field, candidate field, candidate table. AlergenosDeIngrediente
// uses the same table with the two fields swapped, so both panels edit the same rows.
Relacion IngredientesDeAlergeno() { return {QStringLiteral("IngAle"), QStringLiteral("IdAlergenico"), QStringLiteral("IdIngrediente"), QStringLiteral("Ing")}; }
Relacion FamiliasDeIngrediente() { return {QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), QStringLiteral("IdFamilia"), QStringLiteral("Fam")}; }
Relacion AlergenosDeIngrediente() { return {QStringLiteral("IngAle"), QStringLiteral("IdIngrediente"), QStringLiteral("IdAlergenico"), QStringLiteral("Ale")}; }
Relacion IngredientesDeFamilia() { return {QStringLiteral("IngFam"), QStringLiteral("IdFamilia"), QStringLiteral("IdIngrediente"), QStringLiteral("Ing")}; }
Relacion GruposDeReceta() { return {QStringLiteral("RecGru"), QStringLiteral("IdReceta"), QStringLiteral("IdGrupo"), QStringLiteral("Gru")}; }
Relacion TipologiasDeReceta() { return {QStringLiteral("RecPal"), QStringLiteral("IdReceta"), QStringLiteral("IdPalabra"), QStringLiteral("Pal")}; }
Relacion RecetasDeTipologia() { return {QStringLiteral("RecPal"), QStringLiteral("IdPalabra"), QStringLiteral("IdReceta"), QStringLiteral("Rec")}; }
Relacion RecetasDeGrupo() { return {QStringLiteral("RecGru"), QStringLiteral("IdGrupo"), QStringLiteral("IdReceta"), QStringLiteral("Rec")}; }
} // namespace Relaciones

namespace {

// The table name must be one BankSchema knows, because the result is dereferenced directly.
const BankSchema::Table& esquemaDe(const QString& tabla)
{
    return *BankSchema::tableByName(tabla);
}

// The relation row's values in the table's own field order.
TVM_Q11::Valores valoresDeEnlace(const Relacion& r, int idActual, int idCandidato)
{
    const auto& s = esquemaDe(r.tabla);
    TVM_Q11::Valores v;
    // The first two schema fields are taken as the id pair. The one named campoPropio gets
    // idActual and the other idCandidato, so RecGru seen from a group puts idActual in IdGrupo,
    // wherever that field stands.
    for (int i = 0; i < 2; ++i) {
        const QString& f = s.fields[i].name;
        v.append({f, f.compare(r.campoPropio, Qt::CaseInsensitive) == 0 ? idActual : idCandidato});
    }
    return v;
}

void borraEnlace(Motor& m, const Relacion& r, int idActual, int idCandidato)
{
    const TVM_Q11::Valores v = valoresDeEnlace(r, idActual, idCandidato);
    // The two ids go by position, so they are taken in schema order from valoresDeEnlace. Passing
    // idActual first would address another pair whenever the own field is the table's second one.
    m.vm().DeleteRow(esquemaDe(r.tabla).tag, v[0].second.toInt(), v[1].second.toInt());
}

} // namespace

QList<CandidatoEnlace> CandidatosDeEnlace(Motor& m, const Relacion& r, int idActual)
{
    QList<CandidatoEnlace> out;
    // EXISTS keeps each candidate to one row and also lists the unlinked ones, which a plain join
    // would drop. Identifiers cannot be bound as parameters, so they are quoted into the text;
    // only the id is bound.
    db::Query q(m.vm().database(),
                QStringLiteral("SELECT c.\"Id\", c.\"Nombre\", EXISTS(SELECT 1 FROM %2 r WHERE r.%3 = c.\"Id\" AND r.%4 = ?) "
                               "FROM %1 c ORDER BY c.\"Id\"")
                    .arg(db::quoteIdent(r.tablaCandidata), db::quoteIdent(r.tabla), db::quoteIdent(r.campoCandidato),
                         db::quoteIdent(r.campoPropio)),
                {idActual});
    while (q.next())
        out.append({int(q.integer(0)), q.text(1), q.integer(2) != 0, QString()});
    return out;
}

void PonHintsDeRecetas(Motor& m, QList<CandidatoEnlace>& recetas)
{
    QHash<int, QStringList> lineas;
    // One query collects the lines of all recipes instead of one query per candidate. The LEFT
    // JOIN keeps a line whose ingredient row is gone, shown as "<Ing7>" for id 7.
    db::Query q(m.vm().database(), QStringLiteral("SELECT l.\"IdReceta\", l.\"Gramos\", coalesce(i.\"Nombre\", '<Ing' || "
                                                  "l.\"IdIngrediente\" || '>') FROM \"RecIng\" l LEFT JOIN \"Ing\" i ON "
                                                  "i.\"Id\" = l.\"IdIngrediente\" ORDER BY l.\"IdReceta\", l.\"Gramos\" DESC"));
    while (q.next())
        lineas[int(q.integer(0))] << FormatFloat(QStringLiteral("0.##"), q.real(1)) + QStringLiteral(" g de ") + q.text(2);
    for (CandidatoEnlace& c : recetas) {
        const auto it = lineas.constFind(c.id);
        // A recipe without lines has its hint cleared, so a text set earlier does not remain.
        c.hint = it == lineas.constEnd() ? QString()
                                         : QStringLiteral("Ingredientes:\r\n") + it->join(QStringLiteral("\r\n"));
    }
}

bool AplicaEnlaces(Motor& m, const Relacion& r, int idActual, const QSet<int>& incluidos, const QSet<int>& excluidos)
{
    // The links are read before anything is written, so asking for a link that exists, or removing
    // one that does not, writes nothing and leaves cambio false.
    QSet<int> enlazados;
    for (const CandidatoEnlace& c : CandidatosDeEnlace(m, r, idActual))
        if (c.enlazado)
            enlazados.insert(c.id);
    bool cambio = false;
    {
        db::Database::Transaction tx(m.vm().database());
        for (int id : incluidos)
            if (!enlazados.contains(id)) {
                m.vm().PostRow(esquemaDe(r.tabla).tag, valoresDeEnlace(r, idActual, id));
                cambio = true;
            }
        for (int id : excluidos)
            if (enlazados.contains(id) && !incluidos.contains(id)) {
                // An id given in both sets stays linked: incluidos wins over excluidos.
                borraEnlace(m, r, idActual, id);
                cambio = true;
            }
        tx.commit();
    }
    if (cambio)
        m.SetModificado(true);
    return cambio;
}

void GuardaCampo(Motor& m, Tabla t, int id, const QString& campo, const QVariant& valor)
{
    m.Post(t, {{QStringLiteral("Id"), id}, {campo, valor}});
}

void GuardaLineaEquivalencia(Motor& m, int idIngrediente, int idEquAnterior, int idEquivalencia, double gramos)
{
    db::Database::Transaction tx(m.vm().database());
    // The equivalence is part of what identifies the line, so changing it from 3 to 5 deletes the
    // row of 3 and posts one for 5. With the same equivalence the row is only posted again with
    // its grams.
    if (idEquAnterior != 0 && idEquAnterior != idEquivalencia)
        m.vm().DeleteRow(BankSchema::TagIngEqu, idIngrediente, idEquAnterior);
    m.vm().PostRow(BankSchema::TagIngEqu, {{QStringLiteral("IdIngrediente"), idIngrediente},
                                           {QStringLiteral("IdEquivalencia"), idEquivalencia},
                                           {QStringLiteral("Gramos"), gramos}});
    tx.commit();
    m.SetModificado(true);
}

void EliminaLineaEquivalencia(Motor& m, int idIngrediente, int idEquivalencia)
{
    m.vm().DeleteRow(BankSchema::TagIngEqu, idIngrediente, idEquivalencia);
    m.SetModificado(true);
}

void GuardaLineaReceta(Motor& m, int idReceta, int idIngAnterior, int idIngrediente, double gramos)
{
    {
        // The block ends the transaction before the recipe is posted, so the computation starts
        // from lines already committed.
        db::Database::Transaction tx(m.vm().database());
        if (idIngAnterior != 0 && idIngAnterior != idIngrediente)
            m.vm().DeleteRow(BankSchema::TagRecIng, idReceta, idIngAnterior);
        m.vm().PostRow(BankSchema::TagRecIng, {{QStringLiteral("IdReceta"), idReceta},
                                               {QStringLiteral("IdIngrediente"), idIngrediente},
                                               {QStringLiteral("Gramos"), gramos}});
        tx.commit();
    }
    // The recipe posted again computes its values from its lines.
    m.Post(Tabla::Rec, {{QStringLiteral("Id"), idReceta}});
}

void EliminaLineaReceta(Motor& m, int idReceta, int idIngrediente)
{
    // The line is deleted first, since the post computes the recipe from the lines that remain.
    m.vm().DeleteRow(BankSchema::TagRecIng, idReceta, idIngrediente);
    m.Post(Tabla::Rec, {{QStringLiteral("Id"), idReceta}});
}

} // namespace BankEditor
