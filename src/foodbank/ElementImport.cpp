/*
 * Compares elements of an origin bank with a destination bank and works out, for each one, which
 * import actions can be offered and which is preselected; here both banks are read, not written. A
 * selection, or the whole origin, goes through AnalizarElemento, which matches the element, fills
 * its suggestions and, if it is to be written, follows its links into further elements through
 * sigue. CdsExp holds the keys asked for and CdsImp those reached by links, and these sets end the
 * recursion. Elementos keeps the user's choices between runs, so each change of choice has to be
 * followed by ActualizarElementos, which walks the links again and drops what is no longer
 * reached. Lookups in the destination go through indexes that are rebuilt when that bank changes.
 */
#include "foodbank/ElementImport.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "diet/BankLookups.h"
#include "diet/BankSchema.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace AdquirirABS {

namespace {

// Table names by element type. TablaDeTipo takes entry type - 1, so the order here has to follow
// the type enumeration from teReceta on.
const QStringList& tablasDeTipo()
{
    static const QStringList l = QStringLiteral("Rec|Ing|Gru|Fam|Sit|Equ|Pal|Formatos|Ale").split(u'|');
    return l;
}

// One row read whole, as two parallel lists. Fields are found by name because the same field may
// stand at different positions in the two banks.
struct FilaLeida
{
    QStringList nombres;
    QVariantList valores;
    bool encontrada = false;

    // Position of a field, with letter case ignored, or -1. Callers may pass the -1 to
    // valores.value(), which then gives an invalid variant that reads as empty text.
    int indice(const QString& campo) const
    {
        for (int i = 0; i < nombres.size(); ++i)
            if (nombres[i].compare(campo, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

// The table name goes into the SQL text because an identifier cannot be bound; the id is bound. A
// missing row gives encontrada = false and empty lists.
FilaLeida leeFila(db::Database& db, const QString& tabla, int id)
{
    FilaLeida f;
    db::Query q(db, QStringLiteral("SELECT * FROM \"%1\" WHERE Id = ?").arg(tabla), {id});
    if (q.next()) {
        f.encontrada = true;
        for (int c = 0; c < q.columnCount(); ++c) {
            f.nombres << q.columnName(c);
            f.valores << q.value(c);
        }
    }
    return f;
}

bool existeId(db::Database& db, const QString& tabla, int id)
{
    db::Query q(db, QStringLiteral("SELECT 1 FROM \"%1\" WHERE Id = ?").arg(tabla), {id});
    return q.next();
}

// Ascending ids make searches that walk this list return the lowest matching id.
QList<int> idsEnOrden(db::Database& db, const QString& tabla)
{
    QList<int> ids;
    db::Query q(db, QStringLiteral("SELECT Id FROM \"%1\" ORDER BY Id").arg(tabla));
    while (q.next())
        ids << int(q.integer(0));
    return ids;
}

// Dates count as decimals here, so they are compared as numbers with a tolerance and not as text.
bool esDecimal(BankSchema::FieldType t)
{
    return t == BankSchema::FieldType::Float || t == BankSchema::FieldType::DateTime;
}

// Shortens a value for the difference message: 19 characters pass unchanged, 20 become the first
// 19 plus "...".
QString corta19(const QString& s)
{
    return s.size() > 19 ? s.left(19) + QStringLiteral("...") : s;
}

// The text by which non-decimal fields are compared. Null and invalid values give empty text, so
// null equals "". Doubles are cut to 15 significant digits: 0.30000000000000004 gives "0.3".
QString textoDe(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// A value as the difference message shows it: numbers in the program's
// number text, with the decimal comma.
QString textoMostrado(const QVariant& v)
{
    if (v.isValid() && !v.isNull() && v.typeId() == QMetaType::Double)
        return FloatToGeneralText(v.toDouble());
    return textoDe(v);
}

// Link tables of the memberships: (table, key column, member column).
struct Relacion
{
    const char* tabla;
    const char* clave;
    const char* miembro;
};

// Types that are compared by their members have a link table here. The others get null pointers,
// so tabla must be tested before use unless the caller has already narrowed the type.
Relacion relacionDeMiembros(tTipoElemento t)
{
    switch (t) {
    case teGrupo: return {"RecGru", "IdGrupo", "IdReceta"};
    case tePalabra: return {"RecPal", "IdPalabra", "IdReceta"};
    case teFamilia: return {"IngFam", "IdFamilia", "IdIngrediente"};
    case teEquivalencia: return {"IngEqu", "IdEquivalencia", "IdIngrediente"};
    case teAlergenico: return {"IngAle", "IdAlergenico", "IdIngrediente"};
    default: return {nullptr, nullptr, nullptr};
    }
}

// Ids as one text: {3, 7} gives "|3|7|" and an empty list gives "|". Order and duplicates show in
// the result, so callers that want a set key sort and deduplicate first.
QString listaEnmarcada(const QList<int>& ids)
{
    QString s = QStringLiteral("|");
    for (int id : ids)
        s += QString::number(id) + u'|';
    return s;
}

// The form two texts share when they are equal with letter case ignored
// (QString::compare with Qt::CaseInsensitive folds each code point alike).
QString pliega(const QString& s)
{
    // Through UCS-4, so that a character stored as two UTF-16 units is folded as one code point.
    QList<uint> u = s.toUcs4();
    for (uint& c : u)
        c = QChar::toCaseFolded(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), u.size());
}

// Fields MismoContenido leaves out.
bool campoExcluido(const QString& campo, bool novedades)
{
    // MismoContenido tests the same fields on its own. Keep both in step: a field skipped there
    // but kept here would put equal rows under different keys, and BuscaParecido would miss them.
    return campo.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0 ||
           campo.compare(QStringLiteral("Nombre"), Qt::CaseInsensitive) == 0 ||
           campo.compare(BankSchema::FechaRecUtc, Qt::CaseInsensitive) == 0 ||
           (novedades && campo.compare(QStringLiteral("Elaboracion"), Qt::CaseInsensitive) == 0);
}

} // namespace

// Indexes of the destination for the analysis. Rows equal by MismoContenido
// share a key made of their text fields (case folded) and of which decimal
// fields are empty; within a key the rows are sorted by one decimal field,
// so that only rows whose value lies within the comparison's tolerance are
// compared in full. Rows with the same members share the key of their member
// set. Names map to the first row in id order. Everything is rebuilt when the
// destination has changed.
struct Analisis::Indices
{
    // The content index of one table. columnas and decimal run parallel to the destination's
    // columns; an excluded column keeps its place with an empty name, so positions still match the
    // row's values.
    struct Contenido
    {
        QStringList columnas;
        QList<bool> decimal;
        int primaria = -1; // the decimal column the rows are sorted by
        // Row key to (value of the primary column, Id) pairs in ascending order, ready for a
        // binary search.
        QHash<QString, QList<QPair<double, int>>> cubos;
    };
    // State of the destination when the indexes were built; indices() compares both numbers and
    // starts a new object when either differs.
    qint64 cambios = -1;
    qint64 version = -1;
    QHash<QString, QHash<QString, int>> porNombre;
    QHash<QString, Contenido> porContenido;
    QHash<int, QHash<QString, QList<int>>> porMiembros;

    // Built at the first request for each table. The reference points into the hash, so use it
    // before asking for another table.
    const QHash<QString, int>& nombres(db::Database& dst, const QString& tabla)
    {
        auto it = porNombre.find(tabla);
        if (it == porNombre.end()) {
            QHash<QString, int> h;
            db::Query q(dst, QStringLiteral("SELECT Id, Nombre FROM \"%1\" ORDER BY Id").arg(tabla));
            while (q.next()) {
                const QString k = pliega(q.text(1));
                // Rows come in id order and the first one stays; a plain insert would let a later
                // duplicate name replace it.
                if (!h.contains(k))
                    h.insert(k, int(q.integer(0)));
            }
            it = porNombre.insert(tabla, h);
        }
        return *it;
    }

    // The key of a row given as (column → value) through `valor`.
    static QString clave(const Contenido& c, const std::function<QVariant(int)>& valor)
    {
        // Fields are joined in the destination's column order. The row may come from either bank,
        // as long as valor(i) answers for column i of the destination.
        QString k;
        for (int i = 0; i < c.columnas.size(); ++i) {
            if (c.columnas[i].isEmpty())
                continue;
            const QVariant v = valor(i);
            if (c.decimal[i]) {
                // Only whether the value is null goes into the key. Two decimals equal within the
                // tolerance can still differ in their digits, and would end up under different
                // keys if the value were part of it.
                k += v.isNull() ? u'N' : u'v';
                continue;
            }
            QString t = pliega(textoDe(v));
            if (t == u'.' && c.columnas[i].compare(QStringLiteral("Condiciones"), Qt::CaseInsensitive) == 0)
                t.clear(); // "." and empty conditions are the same
            // The length in front keeps neighbouring fields apart: "ab","c" gives "2:ab1:c" while
            // "a","bc" gives "1:a2:bc".
            k += QString::number(t.size()) + u':' + t;
        }
        return k;
    }

    // Reads the table once, builds the key of each row and then picks the sort column, which can
    // be chosen only after the values have been seen. That is why the rows are held in filas until
    // the end.
    const Contenido& contenido(db::Database& dst, const QString& tabla, bool novedades)
    {
        auto it = porContenido.find(tabla);
        if (it != porContenido.end())
            return *it;
        Contenido c;
        // For a table the schema does not know, def is null and its columns are compared as text.
        const BankSchema::Table* def = BankSchema::tableByName(tabla);
        db::Query q(dst, QStringLiteral("SELECT * FROM \"%1\"").arg(tabla));
        int colId = -1;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QString campo = q.columnName(i);
            if (campo.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0 && colId < 0)
                colId = i;
            c.columnas << (campoExcluido(campo, novedades) ? QString() : campo);
            const int fi = def ? def->fieldIndex(campo) : -1;
            c.decimal << (fi >= 0 && esDecimal(def->fields[fi].type));
        }
        QList<QPair<QString, QVariantList>> filas;
        QList<QSet<double>> distintos(c.columnas.size());
        while (q.next()) {
            QVariantList v;
            for (int i = 0; i < q.columnCount(); ++i)
                v << q.value(i);
            // Counts distinct values per compared decimal column. A column's count stops at
            // 100000, which bounds the memory and is still enough to rank it.
            for (int i = 0; i < c.columnas.size(); ++i)
                if (c.decimal[i] && !c.columnas[i].isEmpty() && !v[i].isNull() && distintos[i].size() < 100000)
                    distintos[i].insert(v[i].toDouble());
            filas.append({clave(c, [&](int i) { return v[i]; }), v});
        }
        // The column with the most distinct values splits the rows best: one with 800 values is
        // preferred to one with 5. On a tie the leftmost stays, because the comparison is strict.
        for (int i = 0; i < c.columnas.size(); ++i)
            if (c.decimal[i] && !c.columnas[i].isEmpty() &&
                (c.primaria < 0 || distintos[i].size() > distintos[c.primaria].size()))
                c.primaria = i;
        // Without a decimal column primaria is -1, value(-1) is invalid and primario gives 0.0:
        // the rows of a key then share one position and are all candidates.
        for (const auto& [k, v] : filas)
            if (colId >= 0)
                c.cubos[k].append({primario(c, v.value(c.primaria)), int(v[colId].toLongLong())});
        for (auto& cubo : c.cubos)
            std::sort(cubo.begin(), cubo.end());
        return *porContenido.insert(tabla, c);
    }

    // Null becomes 0.0 without being mixed up with a real zero, because the key already separates
    // null from filled decimals.
    static double primario(const Contenido& c, const QVariant& v)
    {
        return c.primaria < 0 || v.isNull() ? 0.0 : v.toDouble();
    }

    // Maps a member set to the ids of the elements that have exactly that set. The type must have
    // a link table; BuscaParecido has sorted out the others before it calls this.
    const QHash<QString, QList<int>>& miembros(db::Database& dst, tTipoElemento tipo)
    {
        auto it = porMiembros.find(int(tipo));
        if (it != porMiembros.end())
            return *it;
        const Relacion r = relacionDeMiembros(tipo);
        QHash<int, QList<int>> de;
        {
            db::Query q(dst, QStringLiteral("SELECT \"%2\", \"%3\" FROM \"%1\"")
                                 .arg(QString::fromLatin1(r.tabla), QString::fromLatin1(r.clave),
                                      QString::fromLatin1(r.miembro)));
            while (q.next())
                de[int(q.integer(0))].append(int(q.integer(1)));
        }
        QHash<QString, QList<int>> h;
        // Walks the element table and not the link table, so elements without members are indexed
        // too, under "|", and links to elements that do not exist are left out.
        for (int id : idsEnOrden(dst, TablaDeTipo(tipo))) {
            QList<int> m = de.value(id);
            std::sort(m.begin(), m.end());
            // Repeated links count once, as in MismosMiembros, which tests membership and not the
            // number of times.
            m.erase(std::unique(m.begin(), m.end()), m.end());
            h[listaEnmarcada(m)].append(id);
        }
        return *porMiembros.insert(int(tipo), h);
    }
};

// The letter at the type's own position in LetrasTipo. teTodo and teNovedades lie past
// teAlergenico and get a null character, since they name a mode and not a kind of element.
QChar LetraDeTipo(tTipoElemento t)
{
    if (t < teCero || t > teAlergenico)
        return QChar();
    return LetrasTipo.at(int(t));
}

// An unknown letter (-1) and the one at position 0 both give teCero, which AnalizarElemento
// ignores.
tTipoElemento TipoDeLetra(QChar letra)
{
    const int p = LetrasTipo.indexOf(letra);
    return p <= 0 ? teCero : tTipoElemento(p);
}

QString TablaDeTipo(tTipoElemento t)
{
    // teCero, teTodo and teNovedades have no table and give empty text. The -1 below is there
    // because the list starts with teReceta.
    if (t < teReceta || t > teAlergenico)
        return {};
    return tablasDeTipo().at(int(t) - 1);
}

// Fills the "%s" marks from left to right. Surplus arguments are dropped and surplus marks stay in
// the text.
QString Llena(QString mensaje, const QStringList& args)
{
    qsizetype desde = 0;
    for (const QString& a : args) {
        const qsizetype p = mensaje.indexOf(QStringLiteral("%s"), desde);
        if (p < 0)
            break;
        mensaje.replace(p, 2, a);
        // Continues after the inserted text, so a "%s" inside an argument is not filled: "%s y %s"
        // with "a%s" and "b" gives "a%s y b".
        desde = p + a.size();
    }
    return mensaje;
}

// Indexed by the enumeration's value, so the order must follow it. The empty first entry belongs
// to teCero, and values outside the list give empty text.
QString CaptionTipo(tTipoElemento t)
{
    static const QStringList c = QStringLiteral(
        "|Receta|Ingrediente|Grupo|Familia|S.I.N.|Equivalencia|Tipología|Tipo de Dieta|Alérgenos|Todo|Novedades")
                                     .split(u'|');
    return (t >= 0 && t < c.size()) ? c.at(int(t)) : QString();
}

// Untranslated Spanish text; TextoSugerencia passes it through the translation. The order follows
// tTipoAccion.
QString CaptionAccion(tTipoAccion a)
{
    static const QStringList c = QStringLiteral("|Añadir|Añadir como|Sobreescribir|Usar el ingrediente existente|"
                                                "No hacer nada|Cambiar nombre por")
                                     .split(u'|');
    return (a >= 0 && a < c.size()) ? c.at(int(a)) : QString();
}

// Filter 2 keeps additions, 3 changes to existing rows and 4 the elements that write nothing.
// taCero, an element with no suggestion chosen, passes each of them, so an open decision stays in
// view whatever the filter.
bool Visible(int filtro, const tElemento& e)
{
    const tTipoAccion a = e.Accion.TipoAccion;
    switch (filtro) {
    case 2: return a == taCero || a == taAnadir || a == taAnadirConOtroNombre;
    case 3: return a == taCero || a == taSobreescribirExistente || a == taCambiarNombre;
    case 4: return a == taCero || a == taUsarElExistente || a == taNoHacerNada;
    default: return true;
    }
}

// Splits a click zone built as 2000000 + element * 1000 + suggestion. Zone 2003002 gives 2003 -
// 2000 = element 3, suggestion 2. The scheme has room for 1000 elements, and the outputs are not
// touched when the zone is outside the range. Whether both positions exist is checked by
// ElegirSugerencia and MarcarTodas.
bool ZonaDeSugerencia(int zona, int& elemento, int& sugerencia)
{
    if (zona < 2000000 || zona > 2999999)
        return false;
    elemento = zona / 1000 - 2000;
    sugerencia = zona % 1000;
    return true;
}

// Caption plus the final name in quotes, such as: Añadir como "Sopa (2)". Bars in the name become
// spaces in a copy; NombreFinal itself keeps them.
QString TextoSugerencia(const tAccion& s, const std::function<QString(const QString&)>& tra)
{
    QString c = CaptionAccion(s.TipoAccion);
    if (tra)
        c = tra(c);
    if (!s.NombreFinal.isEmpty())
        c += QStringLiteral(" \"") + QString(s.NombreFinal).replace(u'|', u' ') + u'"';
    return c;
}

// ---------------------------------------------------------------- tElemento

tAccion* tElemento::Sugerencia(tTipoAccion a)
{
    // The first suggestion with that action, or null. The pointer leads into Sugerencias and is no
    // longer valid once the list changes.
    for (tAccion& s : Sugerencias)
        if (s.TipoAccion == a)
            return &s;
    return nullptr;
}

const tAccion* tElemento::Sugerencia(tTipoAccion a) const
{
    return const_cast<tElemento*>(this)->Sugerencia(a);
}

// Changes nothing and returns false when the action is not among the suggestions. It updates this
// element alone: the elements that depend on it are brought up to date by
// Analisis::ActualizarElementos.
bool tElemento::Elegir(tTipoAccion a)
{
    if (!Sugerencia(a))
        return false;
    for (tAccion& s : Sugerencias)
        s.Seleccionada = s.TipoAccion == a;
    RecalculaAccion();
    return true;
}

// Accion is a copy of the selected suggestion, so it must be recomputed after each change of
// Seleccionada. With none selected it stays default-built; with several, the last one counts.
void tElemento::RecalculaAccion()
{
    Accion = tAccion{};
    for (const tAccion& s : Sugerencias)
        if (s.Seleccionada)
            Accion = s;
}

// ---------------------------------------------------------------- Analisis

Analisis::Analisis(db::Database& origen, db::Database& destino, const QString& ficheroOrigen)
    : m_org(origen), m_dst(destino), m_fichero(ficheroOrigen)
{
}

// True only the first time a key goes in. Callers analyse on true, which is what makes circular
// links come to an end.
bool Analisis::AgregarSiNuevo(ConjuntoClaves& cds, QChar letra, int id)
{
    return cds.insert({letra.unicode(), id}).second;
}

bool Analisis::EstaEnLista(const ConjuntoClaves& cds, QChar letra, int id)
{
    return cds.count({letra.unicode(), id}) > 0;
}

int Analisis::IndiceElemento(tTipoElemento t, int idO) const
{
    for (int i = 0; i < Elementos.size(); ++i)
        if (Elementos[i].TipoElemento == t && Elementos[i].IdO == idO)
            return i;
    return -1;
}

// The pointer leads into Elementos and must not be kept while elements are being analysed, since
// that appends to the list.
const tElemento* Analisis::Elemento(tTipoElemento t, int idO) const
{
    const int i = IndiceElemento(t, idO);
    return i < 0 ? nullptr : &Elementos[i];
}

// Both numbers are positions in the current lists. False means that nothing changed, either
// because a position does not exist or because the suggestion was already selected.
bool Analisis::ElegirSugerencia(int elemento, int sugerencia)
{
    if (elemento < 0 || elemento >= Elementos.size() || sugerencia < 0 ||
        sugerencia >= Elementos[elemento].Sugerencias.size())
        return false;
    tElemento& e = Elementos[elemento];
    if (e.Sugerencias[sugerencia].Seleccionada)
        return false;
    for (int i = 0; i < e.Sugerencias.size(); ++i)
        e.Sugerencias[i].Seleccionada = i == sugerencia;
    e.RecalculaAccion();
    // May add, remove and reorder elements: the reference e and positions taken earlier no longer
    // hold after this call.
    ActualizarElementos();
    return true;
}

// Applies one choice to the elements of the same type that offer the same action at the same
// position. If position 1 is "Sobreescribir" here, an element with "Añadir" at position 1 keeps
// its own choice. The lists are refreshed once, at the end.
void Analisis::MarcarTodas(int elemento, int sugerencia)
{
    if (elemento < 0 || elemento >= Elementos.size() || sugerencia < 0 ||
        sugerencia >= Elementos[elemento].Sugerencias.size())
        return;
    const tTipoElemento tipo = Elementos[elemento].TipoElemento;
    const tTipoAccion accion = Elementos[elemento].Sugerencias[sugerencia].TipoAccion;
    for (tElemento& e : Elementos) {
        if (e.TipoElemento != tipo || sugerencia >= e.Sugerencias.size() ||
            e.Sugerencias[sugerencia].TipoAccion != accion)
            continue;
        for (int i = 0; i < e.Sugerencias.size(); ++i)
            e.Sugerencias[i].Seleccionada = i == sugerencia;
        e.RecalculaAccion();
    }
    ActualizarElementos();
}

// Clearing Elementos also discards the choices made; ActualizarElementos, by contrast, empties
// only the two key sets.
void Analisis::ReiniciarListas()
{
    Elementos.clear();
    CdsExp.clear();
    CdsImp.clear();
}

// Reports at most once every 250 ms. A callback that returns true cancels by exception, which
// leaves the recursion wherever it is, with the lists partly filled.
void Analisis::avisaProgreso(const QString& nombre)
{
    const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
    if (ahora - m_ultimoAviso < 250)
        return;
    m_ultimoAviso = ahora;
    if (progreso && progreso(t(QStringLiteral("Procesando")) + QStringLiteral("... \r\n") + nombre))
        throw AppError(tk(QStringLiteral("355"), QStringLiteral("Cancelado por el usuario")));
}

void Analisis::analizarClaves(const ConjuntoClaves& claves)
{
    // Copied: the analysis adds to CdsImp only, but a caller may pass it.
    const ConjuntoClaves copia = claves;
    for (const Clave& c : copia)
        AnalizarElemento(QChar(c.first), c.second);
}

// Recomputes what the current choices bring in. Elements already in Elementos keep their
// suggestions and selection; what is walked again is the links.
void Analisis::ActualizarElementos()
{
    if (modoTodo()) {
        AdquirirTodo(false, TipoSeleccionado == teNovedades);
        return;
    }
    // Zero makes the first element of the run report its progress at once.
    m_ultimoAviso = 0;
    CdsExp.clear();
    CdsImp.clear();
    const QChar letra = LetraDeTipo(TipoSeleccionado);
    for (int id : Seleccionados)
        AgregarSiNuevo(CdsExp, letra, id);
    analizarClaves(CdsExp);
    // Drops what neither set contains. If a recipe passes to "No hacer nada", its ingredients go
    // unless something else still leads to them. The loop runs backwards because removeAt shifts
    // the later positions.
    for (qsizetype i = Elementos.size() - 1; i >= 0; --i) {
        const QChar l = LetraDeTipo(Elementos[i].TipoElemento);
        if (!EstaEnLista(CdsExp, l, Elementos[i].IdO) && !EstaEnLista(CdsImp, l, Elementos[i].IdO))
            Elementos.removeAt(i);
    }
    ordenar(true);
}

// Puts every type of the origin through the analysis. Without borrar, keys already in CdsExp are
// passed over, so existing elements keep their choices and just rows not seen before are added.
void Analisis::AdquirirTodo(bool borrar, bool novedades)
{
    m_ultimoAviso = 0;
    if (borrar) {
        Seleccionados.clear();
        ReiniciarListas();
        TipoSeleccionado = novedades ? teNovedades : teTodo;
    }
    // In the novedades mode the Sit rows are left out for an origin whose file name contains this
    // text. They cannot come in by another way either, because no link leads to a Sit element.
    const bool saltaSit = novedades && m_fichero.contains(QStringLiteral("Estandar2022"), Qt::CaseInsensitive);
    for (int k = teReceta; k <= teAlergenico; ++k) {
        const auto tipo = tTipoElemento(k);
        if (tipo == teSit && saltaSit)
            continue;
        const QChar letra = LetraDeTipo(tipo);
        for (int id : idsEnOrden(m_org, TablaDeTipo(tipo)))
            if (AgregarSiNuevo(CdsExp, letra, id))
                AnalizarElemento(letra, id);
    }
    ordenar(false);
}

// The type has to be set before ActualizarElementos, which takes from it both the letter of the
// keys and the mode.
void Analisis::CargarTodasLasRecetas()
{
    Seleccionados.clear();
    db::Query q(m_org, QStringLiteral("SELECT Id FROM Rec ORDER BY Nombre, Id"));
    while (q.next())
        Seleccionados << int(q.integer(0));
    TipoSeleccionado = teReceta;
    ActualizarElementos();
}

// Sorts by type; the stable sort keeps the order of analysis within each type. With recipes chosen
// and the flag set, they come first and then Sit, groups, families, ingredients and the rest.
void Analisis::ordenar(bool conTipoElegidoPrimero)
{
    QList<tTipoElemento> orden;
    if (conTipoElegidoPrimero && TipoSeleccionado >= teReceta && TipoSeleccionado <= teAlergenico)
        orden << TipoSeleccionado;
    for (tTipoElemento k : {teSit, teGrupo, teFamilia, teReceta, teIngrediente, teEquivalencia, tePalabra,
                            teFormato, teAlergenico})
        if (!orden.contains(k))
            orden << k;
    std::stable_sort(Elementos.begin(), Elementos.end(), [&](const tElemento& a, const tElemento& b) {
        return orden.indexOf(a.TipoElemento) < orden.indexOf(b.TipoElemento);
    });
}

// Counts up from 2 until the name is free: "Sopa" gives "Sopa (2)", or "Sopa (3)" if that one is
// taken. yo is the element asking, whose own suggestions do not count as taken.
QString Analisis::siguienteNombreLibre(tTipoElemento tipo, const QString& tabla, const QString& nombre, int yo)
{
    auto enDestino = [&](const QString& n) { return indices().nombres(m_dst, tabla).contains(pliega(n)); };
    auto propuesto = [&](const QString& n) {
        for (int i = 0; i < Elementos.size(); ++i) {
            if (i == yo || Elementos[i].TipoElemento != tipo)
                continue;
            // Looks at each suggestion, selected or not, so that a later change of choice does not
            // give two elements the same name.
            for (const tAccion& s : Elementos[i].Sugerencias)
                if (s.NombreFinal.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
        }
        return false;
    };
    int n = 2;
    auto nombreN = [&] { return nombre + QStringLiteral(" (") + QString::number(n) + u')'; };
    while (enDestino(nombreN()) || propuesto(nombreN()))
        ++n;
    return nombreN();
}

// The first visit matches the element and builds its suggestions; later visits reuse them with the
// user's choice. Both end by following the links if the action in force requires it.
void Analisis::AnalizarElemento(QChar letra, int idO)
{
    const tTipoElemento tipo = TipoDeLetra(letra);
    if (tipo == teCero)
        return;
    const QString tabla = TablaDeTipo(tipo);
    // Cleared so that the hint below does not show the reason of an earlier comparison.
    MotivoDiferencia.clear();

    int idx = IndiceElemento(tipo, idO);
    if (idx < 0) {
        tElemento e;
        e.TipoElemento = tipo;
        e.IdO = idO;
        e.NombreO = GetRtlName(m_org, tabla, idO);
        // Added before matching, because siguienteNombreLibre needs the element's position to
        // leave it out.
        Elementos << e;
        idx = int(Elementos.size()) - 1;

        const bool nov = modoNovedades();
        // Matching with the destination.
        int idD = 0;
        QString nombreD;
        // In the novedades mode the same id is enough for a match, whatever the name.
        if (nov && existeId(m_dst, tabla, idO)) {
            idD = idO;
        } else {
            const FilaLeida d = leeFila(m_dst, tabla, idO);
            const int col = d.encontrada && d.valores.size() > 1 ? 1 : -1;
            // The same id counts when the second column, taken as the name, agrees apart from
            // accents and case. The fallback by name ignores case but not accents: "Jamon" matches
            // "Jamón" under the same id, not under another.
            if (col > 0 && StripAccents(d.valores[col].toString()).compare(StripAccents(e.NombreO),
                                                                            Qt::CaseInsensitive) == 0) {
                idD = idO;
            } else {
                idD = BuscaPorNombre(tabla, e.NombreO);
            }
        }
        QList<tAccion> sug;
        if (idD != 0) {
            nombreD = GetRtlName(m_dst, tabla, idD);
            // One-way comparison: a destination element that has the same name and contains every
            // member of the origin counts as equal even if it has more. Destination {1, 2, 3} is
            // equal to origin {1, 2}.
            IgualesBidireccional = false;
            bool iguales = false;
            switch (tipo) {
            case teGrupo:
            case teFamilia:
            case teAlergenico:
            case tePalabra:
            case teEquivalencia: iguales = MismosMiembros(tipo, idD, idO); break;
            case teSit:
            case teFormato: iguales = MismoContenido(tabla, idD, idO); break;
            // In the novedades mode a matched recipe or ingredient is taken as equal without
            // comparing its content, so overwriting it is not offered.
            default: iguales = nov || MismoContenido(tabla, idD, idO); break;
            }
            if (iguales) {
                sug << tAccion{taNoHacerNada, {}, idD, true,
                               tk(QStringLiteral("317"), QStringLiteral("No hacer nada porque existe un\r\nelemento identico.")), {}};
            } else {
                sug << tAccion{taNoHacerNada, {}, idD, false, tk(QStringLiteral("318"), QStringLiteral("No hacer nada.")), {}};
                QString hint = tk(QStringLiteral("319"), QStringLiteral("Como existe un elemento con el mismo nombre\r\ny distinto contenido, "
                                                                 "se sobreescribe el contenido\r\nexistente para adaptarlo "
                                                                 "al nuevo."));
                if (!MotivoDiferencia.isEmpty())
                    hint += QStringLiteral("\r\n") +
                            tk(QStringLiteral("320"), QStringLiteral("Motivo: %s. (y posiblemente otros)")).replace(QStringLiteral("%s"),
                                                                                            MotivoDiferencia);
                sug << tAccion{taSobreescribirExistente, nombreD, idD, true, hint, {}};
            }
            // Back to two-way comparison, which BuscaParecido needs to be able to use the index of
            // member sets.
            IgualesBidireccional = true;
            Elementos[idx].Sugerencias = sug;
            const QString como = siguienteNombreLibre(tipo, tabla, e.NombreO, idx);
            Elementos[idx].Sugerencias
                << tAccion{taAnadirConOtroNombre, como, 0, false,
                           tk(QStringLiteral("321"), QStringLiteral("Como ya existe un elemento con el mismo nombre\r\nse añade con "
                                                                    "el siguiente nombre disponible.")),
                           {}};
        } else {
            // No match by id or name: outside the novedades mode, look for the same content under
            // another name.
            int h = 0;
            if (!nov) {
                h = BuscaParecido(tipo, idO);
                // The candidates that were turned down have left their reasons behind, and these
                // do not belong to this element.
                MotivoDiferencia.clear();
            }
            if (h != 0) {
                const QString n = GetRtlName(m_dst, tabla, h);
                sug << tAccion{taNoHacerNada, {}, h, false,
                               tk(QStringLiteral("325"), QStringLiteral("Como ya existe un elemento\r\n\"%s\"\r\nparecido se "
                                                                 "mantiene el existente."))
                                   .replace(QStringLiteral("%s"), n),
                               {}};
                // Preselected: the existing row has the same content, so taking over the new name
                // is enough.
                sug << tAccion{taCambiarNombre, e.NombreO, h, true,
                               tk(QStringLiteral("323"), QStringLiteral("Como ya existe un elemento\r\n\"%s\"\r\nparecido, se le "
                                                                 "cambiará el nombre."))
                                   .replace(QStringLiteral("%s"), n),
                               {}};
                sug << tAccion{taAnadir, e.NombreO, 0, false,
                               tk(QStringLiteral("324"), QStringLiteral("Aunque existe un elemento muy parecido\r\nse añade el nuevo.")), {}};
            } else {
                sug << tAccion{taNoHacerNada, {}, 0, false, tk(QStringLiteral("318"), QStringLiteral("No hacer nada.")), {}};
                sug << tAccion{taAnadir, e.NombreO, 0, true,
                               tk(QStringLiteral("322"), QStringLiteral("Como no existe ningun elemento\r\nidentico se añade uno nuevo.")), {}};
                // The id belongs to another element of the destination, say origin 40 "Cuscús" and
                // destination 40 "Lentejas". Nothing is preselected then, so the action stays open
                // until the user chooses, and outside the whole-bank modes its links are not
                // followed meanwhile.
                if (existeId(m_dst, tabla, idO)) {
                    sug.last().Seleccionada = false;
                    sug << tAccion{taSobreescribirExistente, e.NombreO, idO, false,
                                   tk(QStringLiteral("326"), QStringLiteral("Como ya existe un elemento\r\ncon el mismo id se "
                                                                     "sobreescriben\r\nsus caracteristicas y su "
                                                                     "nombre.")),
                                   {}};
                }
            }
            Elementos[idx].Sugerencias = sug;
        }
    }

    avisaProgreso(Elementos[idx].NombreO);
    Elementos[idx].RecalculaAccion();
    // A copy, because following the links appends to Elementos and may move its contents.
    const tElemento e = Elementos[idx];
    const tTipoAccion a = e.Accion.TipoAccion;
    // Links matter when the element's content is going to be written. Renaming or keeping an
    // existing row needs nothing more from the origin; the whole-bank modes follow the links in
    // any case.
    if (modoTodo() || a == taAnadir || a == taAnadirConOtroNombre || a == taSobreescribirExistente)
        sigueDependencias(e);
}

// Entry point for linked elements. The check against CdsImp stops loops such as recipe to group
// and back to the recipe.
void Analisis::sigue(QChar letra, int id)
{
    if (AgregarSiNuevo(CdsImp, letra, id))
        AnalizarElemento(letra, id);
}

void Analisis::sigueAlergenos(const QString& exclusiones)
{
    // An excluded allergen goes with the list: the destination's allergen of
    // the same name takes its place, or the allergen is added.
    for (const QString& tok : exclusiones.split(u'.', Qt::SkipEmptyParts)) {
        // A token is a letter and an id: of "A3.F5.L7", ids 3 and 7 are followed if the origin has
        // those allergens, and F5 is passed over.
        bool ok = false;
        const int id = tok.mid(1).toInt(&ok);
        if (ok && (tok.at(0) == u'A' || tok.at(0) == u'L') && existeId(m_org, QStringLiteral("Ale"), id))
            sigue(u'L', id);
    }
}

void Analisis::sigueDependencias(const tElemento& e)
{
    // What is followed depends on the type the user started from as well as on the element's own.
    // Starting from recipes, a recipe brings its groups, but a group does not bring its other
    // recipes; without such limits one choice could pull in much of the bank. teTodo and
    // teNovedades pass each of the tests below.
    const tTipoElemento sel = TipoSeleccionado;
    const bool todo = modoTodo();
    auto enlaces = [&](const char* tabla, const char* clave, const char* miembro, QChar letra) {
        for (int id : Miembros(m_org, QString::fromLatin1(tabla), QString::fromLatin1(clave),
                               QString::fromLatin1(miembro), e.IdO))
            sigue(letra, id);
    };
    switch (e.TipoElemento) {
    case teReceta:
        if (sel != teIngrediente && sel != teSit)
            enlaces("RecIng", "IdReceta", "IdIngrediente", u'I');
        if (sel != teSit && sel != tePalabra)
            enlaces("RecPal", "IdReceta", "IdPalabra", u'T');
        if (sel != teGrupo)
            enlaces("RecGru", "IdReceta", "IdGrupo", u'G');
        break;
    case teIngrediente:
        if (sel != teEquivalencia)
            enlaces("IngEqu", "IdIngrediente", "IdEquivalencia", u'E');
        // Chosen ingredients keep their own families out of the import.
        if (sel != teFamilia && sel != teIngrediente)
            enlaces("IngFam", "IdIngrediente", "IdFamilia", u'F');
        if (sel != teAlergenico)
            enlaces("IngAle", "IdIngrediente", "IdAlergenico", u'L');
        break;
    case teGrupo:
        if (sel != teReceta)
            enlaces("RecGru", "IdGrupo", "IdReceta", u'R');
        break;
    case teFamilia:
        if (sel == teFamilia || todo)
            enlaces("IngFam", "IdFamilia", "IdIngrediente", u'I');
        break;
    case teEquivalencia:
        if (sel == teEquivalencia || sel == teAlergenico || todo)
            enlaces("IngEqu", "IdEquivalencia", "IdIngrediente", u'I');
        break;
    case tePalabra:
        if (sel != teReceta && sel != teGrupo && sel != teSit && sel != teFormato)
            enlaces("RecPal", "IdPalabra", "IdReceta", u'R');
        break;
    case teAlergenico:
        if (sel == teAlergenico || todo)
            enlaces("IngAle", "IdAlergenico", "IdIngrediente", u'I');
        break;
    case teSit: {
        const FilaLeida f = leeFila(m_org, QStringLiteral("Sit"), e.IdO);
        QString ex = f.valores.value(f.indice(QStringLiteral("Exclusiones"))).toString();
        // P in these lists and T in the import keys both stand for the Pal table.
        ex.replace(u'P', u'T');
        for (const QString& tok : ex.split(u'.', Qt::SkipEmptyParts)) {
            const QChar l = tok.at(0);
            bool ok = false;
            const int id = tok.mid(1).toInt(&ok);
            if (ok && (l == u'F' || l == u'T'))
                sigue(l, id);
        }
        sigueAlergenos(ex);
        break;
    }
    case teFormato: {
        const FilaLeida f = leeFila(m_org, QStringLiteral("Formatos"), e.IdO);
        QString lista = f.valores.value(f.indice(QStringLiteral("ListaPlatos"))).toString();
        // The pair \r\n is replaced first; otherwise it would count as two line breaks.
        lista.replace(QStringLiteral("\r\n"), QStringLiteral("#")).replace(u'\n', u'#').replace(u'\r', u'#');
        const QStringList lineas = lista.split(u'#');
        // Starts at 1, so the first line is not read. In the others the text after "=" begins with
        // a group id and a recipe id: "=12|0" follows group 12, "=0|45" recipe 45. Missing or
        // non-numeric parts read as 0 and are skipped.
        for (int i = 1; i < lineas.size(); ++i) {
            const int eq = lineas[i].indexOf(u'=');
            if (eq < 0)
                continue;
            const QStringList partes = lineas[i].mid(eq + 1).split(u'|');
            const int g = partes.value(0).toInt();
            const int r = partes.value(1).toInt();
            if (g > 0)
                sigue(u'G', g);
            if (r > 0)
                sigue(u'R', r);
        }
        sigueAlergenos(f.valores.value(f.indice(QStringLiteral("Exclusiones"))).toString());
        break;
    }
    default: break;
    }
}

// Ascending order lets MismosMiembros compare two lists directly as text. Repeated links are kept.
QList<int> Analisis::Miembros(db::Database& db, const QString& tabla, const QString& clave, const QString& miembro,
                              int id)
{
    QList<int> ids;
    db::Query q(db, QStringLiteral("SELECT \"%2\" FROM \"%1\" WHERE \"%3\" = ? ORDER BY \"%2\"")
                        .arg(tabla, miembro, clave),
                {id});
    while (q.next())
        ids << int(q.integer(0));
    return ids;
}

Analisis::Indices& Analisis::indices()
{
    // The destination's state: changes made through this connection and
    // commits of other connections.
    const qint64 cambios = m_dst.totalChanges();
    const qint64 version = m_dst.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (!m_indices || m_indices->cambios != cambios || m_indices->version != version) {
        // Replaces the whole set, so references into the old indexes must not be kept across
        // another call.
        m_indices = std::make_shared<Indices>();
        m_indices->cambios = cambios;
        m_indices->version = version;
    }
    return *m_indices;
}

// 0 stands for no match. Among destination rows with the same name, the lowest id is returned.
int Analisis::BuscaPorNombre(const QString& tabla, const QString& nombre)
{
    return indices().nombres(m_dst, tabla).value(pliega(nombre), 0);
}

// Compares row by row and returns the lowest id that matches. It is slow, but it serves the cases
// that the index cannot answer.
int Analisis::BuscaParecidoLineal(tTipoElemento tipo, int idO)
{
    if (tipo == teSit || tipo == teFormato || tipo == teAlergenico || TablaDeTipo(tipo).isEmpty())
        return 0;
    const QString tabla = TablaDeTipo(tipo);
    for (int cand : idsEnOrden(m_dst, tabla)) {
        const bool igual = (tipo == teReceta || tipo == teIngrediente) ? MismoContenido(tabla, cand, idO)
                                                                       : MismosMiembros(tipo, cand, idO);
        if (igual)
            return cand;
    }
    return 0;
}

// The index narrows the search to a few candidates and the full comparison decides. Sit, Formatos
// and Ale elements are not searched by content and give 0.
int Analisis::BuscaParecido(tTipoElemento tipo, int idO)
{
    if (tipo == teSit || tipo == teFormato || tipo == teAlergenico || TablaDeTipo(tipo).isEmpty())
        return 0;
    const QString tabla = TablaDeTipo(tipo);
    QList<int> candidatos;
    if (tipo == teReceta || tipo == teIngrediente) {
        const Indices::Contenido& c = indices().contenido(m_dst, tabla, modoNovedades());
        if (c.cubos.isEmpty())
            return 0; // an empty destination table
        const FilaLeida o = leeFila(m_org, tabla, idO);
        if (!o.encontrada)
            return 0;
        QList<int> col(c.columnas.size());
        // Matches the destination's columns with the origin's by name. One the origin lacks reads
        // as null, just as in MismoContenido.
        for (int i = 0; i < c.columnas.size(); ++i)
            col[i] = c.columnas[i].isEmpty() ? -1 : o.indice(c.columnas[i]);
        auto valor = [&](int i) { return col[i] >= 0 ? o.valores[col[i]] : QVariant(); };
        const auto cubo = c.cubos.constFind(Indices::clave(c, valor));
        if (cubo == c.cubos.constEnd())
            return 0;
        // Values equal within the tolerance of MismoContenido (1e-12, relative
        // from 1 up) lie inside this window; twice as wide for safety.
        const double a = Indices::primario(c, c.primaria >= 0 ? valor(c.primaria) : QVariant());
        // For a = 250 the window is 5e-10 on each side; for a = 0.5 it is 2e-12.
        const double w = 2e-12 * std::max(1.0, std::fabs(a));
        // The smallest int as second value makes the search begin at the first row of that value,
        // whatever its id.
        auto it = std::lower_bound(cubo->begin(), cubo->end(), qMakePair(a - w, std::numeric_limits<int>::min()));
        for (; it != cubo->end() && it->first <= a + w; ++it)
            candidatos << it->second;
    } else {
        const Relacion r = relacionDeMiembros(tipo);
        QList<int> org = Miembros(m_org, QString::fromLatin1(r.tabla), QString::fromLatin1(r.clave),
                                  QString::fromLatin1(r.miembro), idO);
        // Group members may stand for recipes being added (999999), and a
        // one-way comparison accepts more than equal sets: walk every row then.
        if (!IgualesBidireccional || (tipo == teGrupo && org.contains(999999)))
            return BuscaParecidoLineal(tipo, idO);
        std::sort(org.begin(), org.end());
        org.erase(std::unique(org.begin(), org.end()), org.end());
        candidatos = indices().miembros(m_dst, tipo).value(listaEnmarcada(org));
    }
    // Back to id order, so the lowest id wins as in the linear search; the index had sorted them
    // by value.
    std::sort(candidatos.begin(), candidatos.end());
    for (int cand : candidatos) {
        const bool igual = (tipo == teReceta || tipo == teIngrediente) ? MismoContenido(tabla, cand, idO)
                                                                       : MismosMiembros(tipo, cand, idO);
        if (igual)
            return cand;
    }
    return 0;
}

// Goes through the destination's columns, so a field that exists only in the origin is not
// compared. It stops at the first difference and leaves its description in MotivoDiferencia; a
// missing row gives false without a reason.
bool Analisis::MismoContenido(const QString& tabla, int idD, int idO)
{
    const BankSchema::Table* def = BankSchema::tableByName(tabla);
    const FilaLeida d = leeFila(m_dst, tabla, idD);
    const FilaLeida o = leeFila(m_org, tabla, idO);
    if (!d.encontrada || !o.encontrada)
        return false;
    for (int c = 0; c < d.nombres.size(); ++c) {
        const QString& campo = d.nombres[c];
        if (campo.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0 ||
            campo.compare(QStringLiteral("Nombre"), Qt::CaseInsensitive) == 0 ||
            campo.compare(BankSchema::FechaRecUtc, Qt::CaseInsensitive) == 0)
            continue;
        if (modoNovedades() && campo.compare(QStringLiteral("Elaboracion"), Qt::CaseInsensitive) == 0)
            continue;
        const int co = o.indice(campo);
        const QVariant vd = d.valores[c];
        const QVariant vo = co >= 0 ? o.valores[co] : QVariant();
        const int fi = def ? def->fieldIndex(campo) : -1;
        const bool decimal = fi >= 0 && esDecimal(def->fields[fi].type);
        bool igual;
        if (decimal) {
            if (vd.isNull() != vo.isNull()) {
                igual = false;
            } else {
                const double a = vd.toDouble(), b = vo.toDouble();
                // The tolerance is 1e-12 below 1 and relative to the smaller value from there on:
                // around 250 it is 2.5e-10. If it is widened, the window in BuscaParecido must
                // grow with it.
                const double m = std::min(std::fabs(a), std::fabs(b));
                igual = std::fabs(a - b) <= (m < 1 ? 1e-12 : 1e-12 * m);
            }
        } else {
            const QString sd = textoDe(vd), so = textoDe(vo);
            igual = sd.compare(so, Qt::CaseInsensitive) == 0;
            // The same exception is made in Indices::clave; the two must agree or equal rows would
            // not be found through the index.
            if (!igual && campo.compare(QStringLiteral("Condiciones"), Qt::CaseInsensitive) == 0)
                igual = (sd.isEmpty() && so == u'.') || (so.isEmpty() && sd == u'.');
        }
        // The message gives the origin's value first and then the destination's, as in "(1,5 <>
        // 2).". For the exclusions of a Sit it says only that they differ.
        if (!igual) {
            if (tabla.compare(QStringLiteral("Sit"), Qt::CaseInsensitive) == 0 &&
                campo.compare(QStringLiteral("Exclusiones"), Qt::CaseInsensitive) == 0)
                MotivoDiferencia = QStringLiteral("Exclusiones ") + t(QStringLiteral("distintas"));
            else
                MotivoDiferencia = campo + QStringLiteral(" (") + corta19(textoMostrado(vo)) + QStringLiteral(" <> ") +
                                   corta19(textoMostrado(vd)) + QStringLiteral(").");
            return false;
        }
    }
    return true;
}

// Compares the member ids of both elements. With IgualesBidireccional the sets must be equal;
// without it, the destination must contain those of the origin.
bool Analisis::MismosMiembros(tTipoElemento tipo, int idD, int idO)
{
    const Relacion r = relacionDeMiembros(tipo);
    if (!r.tabla)
        return false;
    const QString tabla = QString::fromLatin1(r.tabla), clave = QString::fromLatin1(r.clave),
                  miembro = QString::fromLatin1(r.miembro);
    QList<int> dst = Miembros(m_dst, tabla, clave, miembro, idD);
    const QList<int> org = Miembros(m_org, tabla, clave, miembro, idO);
    if (tipo == teGrupo) {
        for (int& m : dst) {
            // If origin recipe m is going to be added as a new one, the destination's recipe m is
            // a different recipe, so its number must not match. With {4, 9} on both sides and
            // recipe 9 being added, the destination becomes {4, 999999} and the groups differ.
            const tElemento* e = Elemento(teReceta, m);
            if (e && (e->Accion.TipoAccion == taAnadir || e->Accion.TipoAccion == taAnadirConOtroNombre))
                m = 999999;
        }
        // A group without recipes equals no other, not even another empty one. For the other types
        // two empty lists are equal.
        if (dst.isEmpty() || org.isEmpty())
            return false;
    }
    const QString ld = listaEnmarcada(dst), lo = listaEnmarcada(org);
    if (ld == lo)
        return true;
    if (IgualesBidireccional) {
        for (int m : dst)
            if (!org.contains(m)) {
                QString l = corta19(lo);
                l.replace(u'|', u'.');
                MotivoDiferencia = QString::number(m) + QStringLiteral(" << ") + l + QStringLiteral("...");
                return false;
            }
    }
    for (int m : org)
        if (!dst.contains(m)) {
            // The member column tells where the name is to be found: each relation links either
            // recipes or ingredients.
            const QString tablaMiembro = miembro == QStringLiteral("IdReceta") ? QStringLiteral("Rec")
                                                                               : QStringLiteral("Ing");
            MotivoDiferencia = u'"' + GetRtlName(m_org, tablaMiembro, m) + QStringLiteral("\" no está");
            return false;
        }
    return true;
}

} // namespace AdquirirABS
