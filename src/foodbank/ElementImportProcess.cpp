/*
 * Copies the elements chosen in an import list from a source food bank into the editor's bank.
 * Indecisos and DecidirTodos settle open choices and CompruebaDependencias looks for uncovered
 * references; Copiar calls neither, so they belong before it. Copiar then runs one pass per
 * element kind inside a transaction, and copiaElemento writes the row while enlaces writes its
 * link rows. Later passes read the Accion.IdFinal values set by earlier ones, found through
 * m_indice, which indexa must have filled before elemento, cubierto or alergenoDestino is used.
 */
#include "foodbank/ElementImportProcess.h"

#include "core/Errors.h"
#include "core/TextRoutines.h"
#include "diet/BankLookups.h"
#include "diet/BankSchema.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>

namespace AdquirirABS {

namespace {

using BankEditor::Tabla;

// Gives the editor table for a kind. On false, as for teFormato, t is left untouched and
// copiaElemento writes the row with PostRow instead of the editor's Post.
bool tablaEditor(tTipoElemento tipo, Tabla& t)
{
    switch (tipo) {
    case teReceta: t = Tabla::Rec; return true;
    case teIngrediente: t = Tabla::Ing; return true;
    case teGrupo: t = Tabla::Gru; return true;
    case teFamilia: t = Tabla::Fam; return true;
    case teSit: t = Tabla::Sit; return true;
    case teEquivalencia: t = Tabla::Equ; return true;
    case tePalabra: t = Tabla::Pal; return true;
    case teAlergenico: t = Tabla::Ale; return true;
    default: return false;
    }
}

// Column names become lower-case keys, so callers must look values up in lower case
// ("exclusiones", not "Exclusiones"). A missing row gives an empty map; pass encontrada to be told
// about it directly.
QVariantMap leeFila(db::Database& db, const QString& tabla, int id, bool* encontrada = nullptr)
{
    QVariantMap m;
    db::Query q(db, QStringLiteral("SELECT * FROM \"%1\" WHERE Id = ?").arg(tabla), {id});
    const bool hay = q.next();
    if (hay)
        for (int c = 0; c < q.columnCount(); ++c)
            m.insert(q.columnName(c).toLower(), q.value(c));
    if (encontrada)
        *encontrada = hay;
    return m;
}

bool existe(db::Database& db, const QString& tabla, int id)
{
    db::Query q(db, QStringLiteral("SELECT 1 FROM \"%1\" WHERE Id = ?").arg(tabla), {id});
    return q.next();
}

bool existeEnlace(db::Database& db, const QString& tabla, const QString& c1, int v1, const QString& c2, int v2)
{
    db::Query q(db, QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ? AND \"%3\" = ?").arg(tabla, c1, c2),
                {v1, v2});
    return q.next();
}

// Turns a source value into the type the destination field expects. A null comes back as an
// invalid QVariant, which then stands for NULL in the values posted, so a NULL does not turn into
// 0 or an empty text. Dates travel as doubles.
QVariant convierte(const QVariant& v, BankSchema::FieldType tipo)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (tipo) {
    case BankSchema::FieldType::Text:
    case BankSchema::FieldType::Memo: return v.toString();
    case BankSchema::FieldType::Integer:
    case BankSchema::FieldType::SmallInt: return v.toLongLong();
    case BankSchema::FieldType::Boolean: return v.toBool();
    case BankSchema::FieldType::Float:
    case BankSchema::FieldType::DateTime: return v.toDouble();
    }
    return v;
}

// Exclusion-list letters and the import kinds they name.
tTipoElemento tipoDeExclusion(QChar l)
{
    // Both A and L name an allergen. An unknown letter gives teCero.
    switch (l.unicode()) {
    case u'R': return teReceta;
    case u'I': return teIngrediente;
    case u'G': return teGrupo;
    case u'F': return teFamilia;
    case u'S': return teSit;
    case u'E': return teEquivalencia;
    case u'P': return tePalabra;
    case u'A':
    case u'L': return teAlergenico;
    default: return teCero;
    }
}

// The two actions that create a new row, and so need an id of their own in the destination.
bool anade(tTipoAccion a) { return a == taAnadir || a == taAnadirConOtroNombre; }
// The actions that take the source's field values and links. taCambiarNombre is not among them: it
// posts just the id and the name on an existing row and leaves its links alone.
bool copia(tTipoAccion a) { return anade(a) || a == taSobreescribirExistente; }

} // namespace

Proceso::Proceso(Analisis& analisis, BankEditor::Motor& editor) : m_a(analisis), m_ed(editor) {}

// Returns positions in m_a.Elementos, not element ids.
QList<int> Proceso::Indecisos() const
{
    QList<int> l;
    for (int i = 0; i < m_a.Elementos.size(); ++i)
        if (m_a.Elementos[i].Accion.TipoAccion == taCero)
            l << i;
    return l;
}

QString Proceso::MensajeIndecisos() const
{
    const QList<int> ind = Indecisos();
    QStringList nombres;
    // At most four names are listed and the rest are counted: with 6 undecided elements the text
    // ends in "... y 2 mas.".
    for (int i = 0; i < ind.size() && i < 4; ++i) {
        const tElemento& e = m_a.Elementos[ind[i]];
        // The final name is still empty for some elements; the source name then stands in for it.
        nombres << (e.Accion.NombreFinal.isEmpty() ? e.NombreO : e.Accion.NombreFinal);
    }
    QString lista = nombres.join(QStringLiteral(", "));
    if (ind.size() > 4)
        lista += u' ' + t(QStringLiteral("... y %s mas.")).replace(QStringLiteral("%s"), QString::number(ind.size() - 4));
    return (t(QStringLiteral("Antes de procesar es necesario que decida que desea hacer con algunos de los elementos "
                             "de la lista, como por ejemplo con")) +
            QStringLiteral(" \"") + lista + QStringLiteral("\"."))
        .toUpper();
}

QString Proceso::BotonesIndecisos() const
{
    return t(QStringLiteral(
        "Mostrar=Muestra el primer elemento que requiere tomar una decisión.|Añadir Todos=Añade todos los elementos "
        "dudosos como nuevos elementos. Pueden aparecer elementos duplicados que posteriormente podrán ser "
        "eliminados.|Sobreescribir Todos=Sobreescribe los elementos actuales con los nuevos.|No Hacer Nada=Deja los "
        "elementos tal y como están. Posteriormente podrá decidir que hace con dichos elemetos.|"));
}

// Only buttons 2 and 3 are told apart. Any other number, 1 ("Mostrar") included, picks
// taNoHacerNada, so do not call this when the user just wants to see the element.
void Proceso::DecidirTodos(int boton)
{
    const tTipoAccion a = boton == 2 ? taAnadir : boton == 3 ? taSobreescribirExistente : taNoHacerNada;
    // Indecisos() is evaluated once, before the loop, so choosing an action for one element does
    // not shift the positions still to be visited.
    for (int i : Indecisos()) {
        tElemento& e = m_a.Elementos[i];
        // Old selections are cleared first because copiaElemento later writes the new id into each
        // suggestion still marked as selected.
        for (tAccion& s : e.Sugerencias)
            s.Seleccionada = false;
        e.Elegir(a);
    }
    m_a.ActualizarElementos();
}

// Tells whether a referenced element will be available in the destination. An element absent from
// the list is not covered. The answer comes from m_indice, so indexa must have run on the present
// list.
bool Proceso::cubierto(tTipoElemento tipo, int idO) const
{
    const tElemento* e = elemento(tipo, idO);
    if (!e)
        return false;
    const tTipoAccion a = e->Accion.TipoAccion;
    if (a != taCero && a != taNoHacerNada)
        return true;
    // For an element left undecided or set to do nothing, the last suggestion decides: one that
    // adds under another name, overwrites or uses the existing row counts as covered.
    const tTipoAccion ultima = e->Sugerencias.isEmpty() ? taCero : e->Sugerencias.last().TipoAccion;
    return ultima == taAnadirConOtroNombre || ultima == taSobreescribirExistente || ultima == taUsarElExistente;
}

// Checks only elements whose values will be copied, and stops at the first gap. Recipes need their
// ingredients, formats need the groups and recipes they list, and both formats and teSit rows need
// the allergens in their exclusions.
std::optional<Proceso::Fallo> Proceso::CompruebaDependencias() const
{
    db::Database& org = m_a.origen();
    // The list may have changed since the last call, so the index is rebuilt before cubierto and
    // alergenoSinCubrir use it.
    indexa();
    for (const tElemento& e : m_a.Elementos) {
        if (!copia(e.Accion.TipoAccion))
            continue;
        if (e.TipoElemento == teSit || e.TipoElemento == teFormato) {
            const QString tabla = TablaDeTipo(e.TipoElemento);
            const QString ex = leeFila(org, tabla, e.IdO).value(QStringLiteral("exclusiones")).toString();
            if (const QString falta = alergenoSinCubrir(ex); !falta.isEmpty()) {
                // The element to show is the one being checked, unless the missing allergen is
                // itself in the list; then that one is shown, since the decision is to be taken
                // there. The match is by name because alergenoSinCubrir returns a name.
                int idx = m_a.IndiceElemento(e.TipoElemento, e.IdO);
                for (const tElemento& m : m_a.Elementos)
                    if (m.TipoElemento == teAlergenico && m.NombreO == falta)
                        idx = m_a.IndiceElemento(teAlergenico, m.IdO);
                return Fallo{idx, Llena(t(QStringLiteral("Para procesar \"%s\" es necesario que el alérgeno \"%s\" "
                                                         "este en el banco de alimentos.")),
                                        {e.NombreO, falta})};
            }
        }
        if (e.TipoElemento == teReceta) {
            for (int ing : Analisis::Miembros(org, QStringLiteral("RecIng"), QStringLiteral("IdReceta"),
                                              QStringLiteral("IdIngrediente"), e.IdO))
                if (!cubierto(teIngrediente, ing))
                    return Fallo{m_a.IndiceElemento(teIngrediente, ing),
                                 Llena(t(QStringLiteral("Para procesar la receta \"%s\" es necesario que el "
                                                        "ingrediente \"%s\" este en el banco de alimentos.")),
                                       {e.NombreO, GetRtlName(org, QStringLiteral("Ing"), ing)})};
        } else if (e.TipoElemento == teFormato) {
            const QVariantMap f = leeFila(org, QStringLiteral("Formatos"), e.IdO);
            QString lista = f.value(QStringLiteral("listaplatos")).toString();
            // Line breaks become dots so that a single split separates the entries. The first
            // piece is skipped. For example "X\r\nD=12|34" gives "X" and "D=12|34", and the second
            // yields group 12 and recipe 34.
            lista.replace(QStringLiteral("\r\n"), QStringLiteral("."));
            const QStringList items = lista.split(u'.');
            for (int i = 1; i < items.size(); ++i) {
                const int eq = items[i].indexOf(u'=');
                if (eq < 0)
                    continue;
                const QStringList p = items[i].mid(eq + 1).split(u'|');
                const QString g = p.value(0), r = p.value(1);
                auto falla = [&](tTipoElemento tipo, const QString& id, const char* msg, const char* tabla) {
                    // An empty id or "0" means that the entry refers to nothing, so there is
                    // nothing to cover.
                    if (id.isEmpty() || id == QStringLiteral("0") || cubierto(tipo, id.toInt()))
                        return std::optional<Fallo>();
                    const int idx = m_a.IndiceElemento(tipo, id.toInt());
                    return std::optional<Fallo>(
                        Fallo{idx, Llena(t(QString::fromUtf8(msg)),
                                         {e.NombreO, GetRtlName(org, QString::fromLatin1(tabla), id.toInt())})});
                };
                if (auto f1 = falla(teGrupo, g,
                                    "Para procesar el formato \"%s\" es necesario que el grupo \"%s\" este en el banco "
                                    "de alimentos.",
                                    "Gru"))
                    return f1;
                if (auto f2 = falla(teReceta, r,
                                    "Para procesar el formato \"%s\" es necesario que la receta \"%s\" este en el "
                                    "banco de alimentos.",
                                    "Rec"))
                    return f2;
            }
        }
    }
    return std::nullopt;
}

// Reports progress and is also the only point where the user can cancel. Calls less than 250 ms
// after the last report return at once, so a cancel is noticed at the next report. The exception
// unwinds through Copiar, which undoes the copy.
void Proceso::avisa(const QString& nombre)
{
    const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
    if (ahora - m_ultimoAviso < 250)
        return;
    m_ultimoAviso = ahora;
    if (progreso && progreso(QStringLiteral("Import... \r\n") + nombre))
        throw AppError(QStringLiteral("Canceled by user"));
}

// The key packs the kind into the high 32 bits and the id into the low 32: kind 2 with id 5 gives
// 2 * 4294967296 + 5 = 8589934597. The quint32 cast stops a negative id from spreading its sign
// into the kind. If a kind and id occur twice, the later position wins.
void Proceso::indexa() const
{
    m_indice.clear();
    for (int i = 0; i < m_a.Elementos.size(); ++i)
        m_indice.insert(qint64(m_a.Elementos[i].TipoElemento) << 32 | quint32(m_a.Elementos[i].IdO), i);
}

// The pointer leads into m_a.Elementos, so it holds only while that list is neither resized nor
// replaced. Null means the list has no such element.
const tElemento* Proceso::elemento(tTipoElemento tipo, int idO) const
{
    const auto it = m_indice.constFind(qint64(tipo) << 32 | quint32(idO));
    return it == m_indice.constEnd() ? nullptr : &m_a.Elementos[*it];
}

// Runs the passes, then builds the summary from m_contador. A failure puts the element list and
// the editor's flags back as they were and rethrows, so the caller can try again with the same
// decisions.
Proceso::Resultado Proceso::Copiar()
{
    TVM_Q11& vm = m_ed.vm();
    // copiaElemento writes new ids into the elements, so the list is kept here for the catch
    // block, along with the two editor flags that the copy changes.
    const QList<tElemento> antes = m_a.Elementos;
    const bool estabaModificado = m_ed.Modificado();
    const bool masiva = m_ed.EditarSinActualizarRecetas;
    std::memset(m_contador, 0, sizeof m_contador);
    indexa();
    // Zero makes the first avisa of this copy report at once, however recent the last report of an
    // earlier copy.
    m_ultimoAviso = 0;
    try {
        // lectura, tx and the guard below live inside the try block, so they are destroyed before
        // the catch body runs. By then the uncommitted transaction is over and value sharing is
        // switched off.
        db::Database::ReadSnapshot lectura(m_a.origen());
        db::Database::Transaction tx(vm.database());
        m_ed.EditarSinActualizarRecetas = true;
        // The copy writes its ingredients through the editor's Post: its
        // recipes can share the values they read, until the copy is over.
        m_ed.CompartirValoresDeIngredientes(true);
        const auto compartidos = qScopeGuard([this] { m_ed.CompartirValoresDeIngredientes(false); });
        // The order matters. Ingredients come before recipes, and both before the kinds that link
        // to them, so that IdFinal is known when links are written. teSit and formats come last
        // because their exclusions need the destination's allergen ids, and mezclaSit drops tokens
        // whose row is not yet there.
        for (tTipoElemento tipo : {teIngrediente, teReceta, teEquivalencia, teFamilia, tePalabra, teAlergenico, teGrupo,
                                   teSit, teFormato}) {
            bool primero = true;
            for (tElemento& e : m_a.Elementos) {
                if (e.TipoElemento != tipo)
                    continue;
                // Called before the action is looked at, so a long run of skipped elements still
                // shows progress and can be cancelled.
                avisa(e.NombreO);
                const tTipoAccion a = e.Accion.TipoAccion;
                if (a == taCero || a == taUsarElExistente || a == taNoHacerNada)
                    continue;
                // primero stays true until an element of this kind is really written, so a kind
                // with nothing to write is not announced.
                if (primero && tipo != teFormato && alEmpezarTabla)
                    alEmpezarTabla(tipo);
                primero = false;
                if (alEditar)
                    alEditar(true);
                copiaElemento(e);
                if (alEditar)
                    alEditar(false);
            }
        }
        // The earlier flag is restored first, then the mass edit is closed. Both happen before the
        // commit, so an error while closing it still undoes the whole copy.
        m_ed.EditarSinActualizarRecetas = masiva;
        m_ed.TerminaEdicionMasiva();
        tx.commit();
    } catch (...) {
        // The error may have come between the true and false calls around copiaElemento. After a
        // cancel in avisa this false comes without a true before it, which the receiver must
        // accept.
        if (alEditar)
            alEditar(false);
        m_ed.EditarSinActualizarRecetas = masiva;
        m_a.Elementos = antes;
        m_ed.SetModificado(estabaModificado);
        throw;
    }

    Resultado r;
    r.titulo = t(QStringLiteral("Importar de")) + QStringLiteral(" \"") + QFileInfo(m_a.ficheroOrigen()).fileName() +
               u'"';
    QString resumen;
    // Row 0 of the counter is left out because kinds start at 1. Each kind and action pair with a
    // count gets its own line.
    for (int k = 1; k <= 9; ++k)
        for (int a = 0; a <= 6; ++a)
            if (m_contador[k][a] > 0)
                resumen += t(CaptionTipo(tTipoElemento(k))) + QStringLiteral(", ") + t(CaptionAccion(tTipoAccion(a))) +
                           QStringLiteral(" x ") + QString::number(m_contador[k][a]) + QStringLiteral("\r\n");
    // Each call of copiaElemento raises a counter, so an empty summary means that nothing was
    // written; escrito stays false and the modified flag is not touched.
    if (resumen.isEmpty()) {
        r.texto = t(QStringLiteral("No se encontrarón datos a importar."));
    } else {
        r.escrito = true;
        m_ed.SetModificado(true);
        r.texto = resumen + QStringLiteral("\r\n") +
                  t(QStringLiteral("Los nuevos elementos se asignaros al grupo de \"Recetas Importadas\" y a la familia "
                                   "de \"Ingredientes Importados\", no olvide asignarlos a las familias y grupos "
                                   "correspondientes para que puedan ser usados por el autómata."));
    }
    return r;
}

// Settles the destination id, collects the field values, settles the name, then posts the row and
// its links. Added ingredients and recipes are finally put into the import family or group. It
// relies on Copiar for the transaction and the index, and throws when an expected row is missing.
void Proceso::copiaElemento(tElemento& e)
{
    TVM_Q11& vm = m_ed.vm();
    db::Database& dst = vm.database();
    const QString tabla = TablaDeTipo(e.TipoElemento);
    const BankSchema::Table* def = BankSchema::tableByName(tabla);
    const tTipoAccion a = e.Accion.TipoAccion;
    ++m_contador[e.TipoElemento][a];

    QVariantMap fila; // destination values by lower-case name
    if (anade(a)) {
        // An added element keeps its source id when that is free in the destination: id 57 stays
        // 57 unless a row 57 exists, and only then is a new one drawn. Link rows and later passes
        // read the result from Accion.IdFinal.
        const int nuevo = existe(dst, tabla, e.IdO) ? vm.NextIdABS(def->tag) : e.IdO;
        e.Accion.IdFinal = nuevo;
        for (tAccion& s : e.Sugerencias)
            if (s.Seleccionada)
                s.IdFinal = nuevo;
    } else {
        // Overwriting and renaming need an existing target row. Its present values are kept in
        // fila because the teSit merge below starts from them.
        bool hay = false;
        fila = leeFila(dst, tabla, e.Accion.IdFinal, &hay);
        if (!hay)
            throw AppError(QStringLiteral("DA1807: No locate idfinal %1 on %2").arg(e.Accion.IdFinal).arg(tabla));
    }
    const int idFinal = e.Accion.IdFinal;

    TVM_Q11::Valores valores;
    // The first field of the table definition is taken as its id, which is why the loop over the
    // source values starts at 1.
    valores.append({def->fields.front().name, idFinal});
    if (copia(a)) {
        const QVariantList src = filaOrigen(*def, e.IdO);
        if (src.isEmpty())
            throw AppError(QStringLiteral("DA1823: No locate IdO %1").arg(e.IdO));
        const bool esFormatos = e.TipoElemento == teFormato;
        for (int i = 1; i < def->fields.size(); ++i) {
            const BankSchema::Field& f = def->fields[i];
            // A field skipped here is not named in the post at all. That covers columns the source
            // lacks and FechaRecUtc. Condiciones and Exclusiones cannot be copied as they stand
            // for teSit, which merges them below.
            if (!src[i].isValid() || f.name == u"Condiciones" || (f.name == u"Exclusiones" && !esFormatos) ||
                f.name == BankSchema::FechaRecUtc)
                continue;
            QVariant v = convierte(src[i], f.type);
            // A format's exclusions carry source allergen numbers, which mean something else in
            // the destination, so they are translated. NULL stays NULL.
            if (esFormatos && f.name == u"Exclusiones" && !v.isNull())
                v = alergenosAlDestino(v.toString());
            valores.append({f.name, v});
        }
        if (e.TipoElemento == teSit) {
            // For an added row fila is empty, so the merge starts from nothing and takes just the
            // source's tokens.
            QVariantMap dstSit = fila;
            const QVariantMap srcSit{{QStringLiteral("condiciones"), src[def->fieldIndex(QStringLiteral("Condiciones"))]},
                                     {QStringLiteral("exclusiones"), src[def->fieldIndex(QStringLiteral("Exclusiones"))]}};
            mezclaSit(e, dstSit, srcSit);
            valores.append({QStringLiteral("Condiciones"), dstSit.value(QStringLiteral("condiciones"))});
            valores.append({QStringLiteral("Exclusiones"), dstSit.value(QStringLiteral("exclusiones"))});
        }
    }
    // A plain taAnadir leaves nombre empty and so keeps the source's name copied above. The same
    // happens if NombreFinal is empty.
    QString nombre;
    if (a == taSobreescribirExistente || a == taAnadirConOtroNombre)
        nombre = e.Accion.NombreFinal;
    else if (a == taCambiarNombre)
        nombre = e.NombreO;
    if (!nombre.isEmpty()) {
        // A name already among the values is replaced in place, so that the field is not given
        // twice; clearing nombre marks it as done. When renaming, the values hold just the id and
        // the name is appended.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            if (it->first.compare(QStringLiteral("Nombre"), Qt::CaseInsensitive) == 0) {
                it->second = nombre;
                nombre.clear();
                break;
            }
        if (!nombre.isEmpty())
            valores.append({QStringLiteral("Nombre"), nombre});
    }

    // A recipe's lines go first: posting the recipe computes it from them.
    const bool lineasAntes = e.TipoElemento == teReceta && copia(a);
    if (lineasAntes)
        enlaces(e);
    Tabla te;
    if (tablaEditor(e.TipoElemento, te))
        m_ed.Post(te, valores);
    else
        vm.PostRow(def->tag, valores);
    // Links of the other kinds are written once their own row has been posted.
    if (copia(a) && !lineasAntes)
        enlaces(e);

    // The family is created when first needed, in the same transaction, so undoing the copy
    // removes it too. Overwritten ingredients are not put into it.
    if (anade(a) && e.TipoElemento == teIngrediente) {
        if (!existe(dst, QStringLiteral("Fam"), IdImportados))
            m_ed.Post(Tabla::Fam, {{QStringLiteral("ID"), IdImportados},
                                   {QStringLiteral("Nombre"), QStringLiteral("> Ingredientes Importados")}});
        vm.PostRow(BankSchema::TagIngFam, {{QStringLiteral("IdIngrediente"), idFinal},
                                           {QStringLiteral("IdFamilia"), IdImportados}});
    } else if (anade(a) && e.TipoElemento == teReceta) {
        // Same rule as for ingredients, with the group created as active.
        if (!existe(dst, QStringLiteral("Gru"), IdImportados))
            m_ed.Post(Tabla::Gru, {{QStringLiteral("ID"), IdImportados},
                                   {QStringLiteral("Nombre"), QStringLiteral("> Recetas Importadas")},
                                   {QStringLiteral("IdActivo"), 1}});
        vm.PostRow(BankSchema::TagRecGru, {{QStringLiteral("IdReceta"), idFinal},
                                           {QStringLiteral("IdGrupo"), IdImportados}});
    }
}

// Returns one value per field of def, in schema order, so that src[i] belongs to def.fields[i]. An
// empty list means the row does not exist.
QVariantList Proceso::filaOrigen(const BankSchema::Table& def, int id)
{
    // Where each column of the source's "SELECT *" lies among the table's
    // fields, worked out on the table's first row.
    const QString sql = QStringLiteral("SELECT * FROM \"%1\" WHERE Id = ?").arg(def.name);
    db::Query q(m_a.origen(), sql, {id});
    if (!q.next())
        return {};
    // The column positions are kept per table for the life of this object, so they hold only while
    // the source's column order stays the same. With fields Id and Nombre, source columns Id,
    // Extra, Nombre give 0, a negative number and 1, and Extra is ignored.
    auto it = m_columnasOrigen.find(def.name);
    if (it == m_columnasOrigen.end()) {
        QList<int> posiciones;
        for (int c = 0; c < q.columnCount(); ++c)
            posiciones << def.fieldIndex(q.columnName(c));
        it = m_columnasOrigen.insert(def.name, posiciones);
    }
    // A column the source file lacks stays an invalid value; a NULL it holds
    // becomes a valid null value, copied as NULL.
    QVariantList fila(def.fields.size());
    // If two columns map to the same field, the first one wins, even when it holds NULL, because
    // NULL is stored as a valid value.
    for (int c = 0; c < it->size(); ++c)
        if (const int at = it->at(c); at >= 0 && !fila[at].isValid()) {
            const QVariant v = q.value(c);
            fila[at] = v.isValid() ? v : QVariant(QMetaType::fromType<std::nullptr_t>());
        }
    return fila;
}

int Proceso::alergenoDestino(int idO) const
{
    // The row the import writes the allergen into (added, or overwritten with
    // the source's name); else the destination's allergen of the same name.
    // Allergens are known by name, not by number: each bank numbers its own.
    if (!existe(m_a.origen(), QStringLiteral("Ale"), idO))
        return 0;
    const QString nombre = GetRtlName(m_a.origen(), QStringLiteral("Ale"), idO);
    // An IdFinal of 0 means that no destination row has been settled yet, as can be the case
    // before the copy; the search by name below then decides.
    if (const tElemento* m = elemento(teAlergenico, idO); m && m->Accion.TipoAccion != taCero && m->Accion.IdFinal != 0) {
        if (copia(m->Accion.TipoAccion))
            return m->Accion.IdFinal;
        // Left as the destination has it: the allergen the analysis matched,
        // unless only the number matched (a new-only import matches by id).
        const QString destino = GetRtlName(m_a.destino(), QStringLiteral("Ale"), m->Accion.IdFinal);
        // Equal numbers prove nothing: if source allergen 3 is "Soja" and destination row 3 is
        // "Huevo", the match is refused and "Soja" is searched by name.
        if (StripAccents(destino).compare(StripAccents(nombre), Qt::CaseInsensitive) == 0)
            return m->Accion.IdFinal;
    }
    return m_a.BuscaPorNombre(QStringLiteral("Ale"), nombre);
}

// Tokens are a letter followed by an id, such as "A12". Other letters and tokens without a number
// are passed over, and so are allergens the source itself lacks.
QString Proceso::alergenoSinCubrir(const QString& exclusiones) const
{
    for (const QString& tok : exclusiones.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = tok.mid(1).toInt(&ok);
        if (!ok || (tok.at(0) != u'A' && tok.at(0) != u'L'))
            continue;
        if (!existe(m_a.origen(), QStringLiteral("Ale"), id))
            continue;
        const QString nombre = GetRtlName(m_a.origen(), QStringLiteral("Ale"), id);
        const tElemento* m = elemento(teAlergenico, id);
        // An allergen about to be copied counts as covered even though it may have no destination
        // id yet. That is why its action is tested before alergenoDestino is asked.
        if (!(m && copia(m->Accion.TipoAccion)) && alergenoDestino(id) == 0)
            return nombre;
    }
    return {};
}

// Renumbers allergen tokens, keeping their letter, and passes other tokens through. If source
// allergen 3 is row 12 in the destination, ".A3.R7." becomes ".A12.R7.".
QString Proceso::alergenosAlDestino(const QString& exclusiones) const
{
    // Each allergen token names the destination's row of that allergen; a
    // token of an allergen the source bank lacks excluded nothing and goes.
    QString r;
    for (const QString& tok : exclusiones.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = tok.mid(1).toInt(&ok);
        QString nuevo = tok;
        if (ok && (tok.at(0) == u'A' || tok.at(0) == u'L')) {
            if (!existe(m_a.origen(), QStringLiteral("Ale"), id))
                continue;
            const int idD = alergenoDestino(id);
            // Dropping the token would silently lose an exclusion, so the copy is given up
            // instead.
            if (idD == 0)
                throw AppError(Llena(t(QStringLiteral("El alérgeno \"%s\" no está en el banco de alimentos.")),
                                     {GetRtlName(m_a.origen(), QStringLiteral("Ale"), id)}));
            nuevo = tok.at(0) + QString::number(idD);
        }
        r += u'.' + nuevo;
    }
    return r.isEmpty() ? exclusiones : r + u'.';
}

// Merges source into destino, which holds the destination's present values or nothing for an added
// row. Both lists are dot-separated tokens; conditions are matched by key, exclusions by the whole
// token.
void Proceso::mezclaSit(const tElemento& e, QVariantMap& destino, const QVariantMap& origen)
{
    Q_UNUSED(e);
    db::Database& dst = m_ed.vm().database();
    // Conditions: a source token replaces the destination token of the same key.
    QString cond = destino.value(QStringLiteral("condiciones")).toString();
    for (const QString& tok : origen.value(QStringLiteral("condiciones")).toString().split(u'.', Qt::SkipEmptyParts)) {
        const QString clave = tok.section(u'~', 0, 0);
        // The dot and the tilde around the key keep "K" from matching inside "AK" or "K2". For
        // ".K~1.M~2." and the token "K~5", p is 0 and fin is 4, so three characters are replaced
        // and the list becomes ".K~5.M~2.".
        const QString busca = u'.' + clave + u'~';
        const int p = cond.indexOf(busca);
        if (p >= 0) {
            int fin = cond.indexOf(u'.', p + 1);
            // The last token may lack a closing dot; it then runs to the end of the text.
            if (fin < 0)
                fin = int(cond.size());
            cond.replace(p + 1, fin - p - 1, tok);
        } else {
            cond = SepFieldAppend(cond, tok, u'.');
        }
    }
    if (cond.isEmpty())
        cond = QStringLiteral(".");
    destino.insert(QStringLiteral("condiciones"), cond);

    // Exclusions: source tokens of rows the destination holds, ids of added
    // elements replaced by their new ids; the destination's own tokens stay.
    static const QHash<QChar, QString> tablaDeLetra{
        {u'R', QStringLiteral("Rec")}, {u'I', QStringLiteral("Ing")}, {u'G', QStringLiteral("Gru")},
        {u'F', QStringLiteral("Fam")}, {u'S', QStringLiteral("Sit")}, {u'E', QStringLiteral("Equ")},
        {u'P', QStringLiteral("Pal")}, {u'L', QStringLiteral("Ale")}, {u'A', QStringLiteral("Ale")}};
    QString ex = destino.value(QStringLiteral("exclusiones")).toString();
    // From here on allergen tokens already carry destination ids.
    const QString exOrigen = alergenosAlDestino(origen.value(QStringLiteral("exclusiones")).toString());
    for (const QString& tok : exOrigen.split(u'.', Qt::SkipEmptyParts)) {
        const QChar l = tok.at(0);
        bool ok = false;
        int id = tok.mid(1).toInt(&ok);
        if (!ok || !tablaDeLetra.contains(l))
            continue;
        const tTipoElemento tipo = tipoDeExclusion(l);
        // Allergens are left out because alergenosAlDestino has already translated them; mapping
        // the id again could turn it into another allergen.
        if (const tElemento* m = elemento(tipo, id);
            tipo != teAlergenico && m && anade(m->Accion.TipoAccion) && m->Accion.IdFinal != 0)
            id = m->Accion.IdFinal;
        const QString nuevo = l + QString::number(id);
        if (!existe(dst, tablaDeLetra.value(l), id))
            continue;
        // The enclosing dots make this compare whole tokens, so "R1" is not taken as present
        // because of ".R12.".
        if (ex.contains(u'.' + nuevo + u'.'))
            continue;
        // The list is kept with a dot at both ends, which the search above relies on: adding R7 to
        // an empty list gives ".R7.".
        if (ex.isEmpty())
            ex = QStringLiteral(".");
        if (!ex.endsWith(u'.'))
            ex += u'.';
        ex += nuevo + u'.';
    }
    destino.insert(QStringLiteral("exclusiones"), ex);
}

// Gives the destination id of a linked member, or 0 when no link should be written, as for a
// member that is undecided or not in the list. A member without a final id keeps its source id;
// with soloComo it does so only if its second suggestion is to add under another name.
int Proceso::idMiembro(tTipoElemento tipo, int idO, bool soloComo) const
{
    const tElemento* m = elemento(tipo, idO);
    if (!m || m->Accion.TipoAccion == taCero)
        return 0;
    if (m->Accion.IdFinal != 0)
        return m->Accion.IdFinal;
    if (soloComo)
        return m->Sugerencias.size() > 1 && m->Sugerencias[1].TipoAccion == taAnadirConOtroNombre ? idO : 0;
    return idO;
}

// Needs e.Accion.IdFinal to be set. A recipe's lines are replaced as a whole, while the other
// kinds only gain the links they lack, so links already in the destination survive an overwrite.
void Proceso::enlaces(const tElemento& e)
{
    TVM_Q11& vm = m_ed.vm();
    db::Database& dst = vm.database();
    db::Database& org = m_a.origen();
    const int idFinal = e.Accion.IdFinal;

    auto miembros = [&](const char* tabla, const char* clave, const char* miembro, int tag, tTipoElemento tipoMiembro,
                        bool soloComo, bool conGramos) {
        const QString tb = QString::fromLatin1(tabla), cl = QString::fromLatin1(clave), mi = QString::fromLatin1(miembro);
        db::Query q(org, QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ? ORDER BY \"%3\"").arg(tb, cl, mi),
                    {e.IdO});
        // The query selects all columns, so the member's position is looked up by name.
        const int cm = [&] {
            for (int c = 0; c < q.columnCount(); ++c)
                if (q.columnName(c).compare(mi, Qt::CaseInsensitive) == 0)
                    return c;
            return -1;
        }();
        QList<QPair<int, QVariant>> filas;
        while (q.next()) {
            QVariant gramos;
            if (conGramos)
                for (int c = 0; c < q.columnCount(); ++c)
                    if (q.columnName(c).compare(QStringLiteral("Gramos"), Qt::CaseInsensitive) == 0)
                        gramos = q.value(c);
            filas << qMakePair(int(q.integer(cm)), gramos);
        }
        for (const auto& [idO, gramos] : filas) {
            const int id = idMiembro(tipoMiembro, idO, soloComo);
            // An existing link is left as it is, its grams included.
            if (id == 0 || existeEnlace(dst, tb, cl, idFinal, mi, id))
                continue;
            TVM_Q11::Valores v{{cl, idFinal}, {mi, id}};
            // NULL grams are posted as NULL, not as 0.
            if (conGramos)
                v.append({QStringLiteral("Gramos"), gramos.isNull() ? QVariant() : QVariant(gramos.toDouble())});
            vm.PostRow(tag, v);
        }
    };

    switch (e.TipoElemento) {
    case teReceta: {
        // The old ingredient ids are collected in a block of their own, so the query on RecIng is
        // gone before rows of that table are deleted.
        QList<int> viejos;
        {
            db::Query q(dst, QStringLiteral("SELECT IdIngrediente FROM RecIng WHERE IdReceta = ?"), {idFinal});
            while (q.next())
                viejos << int(q.integer(0));
        }
        for (int ing : viejos)
            vm.DeleteRow(BankSchema::TagRecIng, idFinal, ing);
        db::Query q(org, QStringLiteral("SELECT IdIngrediente, Gramos FROM RecIng WHERE IdReceta = ?"), {e.IdO});
        QList<QPair<int, QVariant>> lineas;
        while (q.next())
            lineas << qMakePair(int(q.integer(0)), q.value(1));
        for (const auto& [ingO, gramos] : lineas) {
            const tElemento* m = elemento(teIngrediente, ingO);
            // An ingredient outside the list, or without a final id, keeps its source id. No check
            // is made here that the destination has it; CompruebaDependencias is the place where
            // that is examined.
            const int ing = m && m->Accion.IdFinal != 0 ? m->Accion.IdFinal : ingO;
            // Grams as the source holds them: 0.4 g of salt stays 0.4 g.
            vm.PostRow(BankSchema::TagRecIng, {{QStringLiteral("IdReceta"), idFinal},
                                               {QStringLiteral("IdIngrediente"), ing},
                                               {QStringLiteral("Gramos"), gramos.isNull() ? QVariant() : QVariant(gramos.toDouble())}});
        }
        break;
    }
    case teGrupo: miembros("RecGru", "IdGrupo", "IdReceta", BankSchema::TagRecGru, teReceta, false, false); break;
    case tePalabra: miembros("RecPal", "IdPalabra", "IdReceta", BankSchema::TagRecPal, teReceta, false, false); break;
    case teFamilia:
        miembros("IngFam", "IdFamilia", "IdIngrediente", BankSchema::TagIngFam, teIngrediente, false, false);
        break;
    // Allergens are the one kind that uses the stricter soloComo rule for members without a final
    // id.
    case teAlergenico:
        miembros("IngAle", "IdAlergenico", "IdIngrediente", BankSchema::TagIngAle, teIngrediente, true, false);
        break;
    // Equivalence links are the ones here that also carry grams.
    case teEquivalencia:
        miembros("IngEqu", "IdEquivalencia", "IdIngrediente", BankSchema::TagIngEqu, teIngrediente, false, true);
        break;
    // teSit and formats have no link tables here; their references lie inside their own text
    // fields.
    default: break;
    }
}

} // namespace AdquirirABS
