/*
 * Edits a food bank through the working copy that m_vm opens from its file, and keeps the stored
 * recipe totals in step with the ingredients. CargarBanco comes first, and GuardarCopiaDeTrabajo
 * writes the copy out to a bank file. Row edits pass through Post, which stores the row and then,
 * in the same transaction, updates what depends on it: a recipe's totals, a supplement's group, or
 * the recipes that use an ingredient. The calculation shares two pieces of state, the nutrient
 * columns with their SQL from CamposNutrientes and the ingredient values in m_cacheIng, and a
 * change to the nutrient table drops both. Bulk edits set EditarSinActualizarRecetas and finish
 * with TerminaEdicionMasiva, so each affected recipe is recomputed once.
 */
#include "foodbank/BankEditorEngine.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Identifiers.h"
#include "diet/BankSchema.h"
#include "platform/db/Query.h"
#include "shell/MainMenuRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace BankEditor {

using BankSchema::FieldType;
using db::quoteIdent;

namespace {

const QString kId = QStringLiteral("Id");
const QString kNombre = QStringLiteral("Nombre");
// The extra text of the editor's working copy.
const QString kExtraCopia = QStringLiteral("DlgPersonalizarABS");

const BankSchema::Table& esquema(Tabla t)
{
    // The result is dereferenced unchecked, so each Tabla value needs a tag that the schema knows.
    return *BankSchema::tableByTag(Info(t).tag);
}

QString nombreTabla(Tabla t)
{
    return QString::fromLatin1(Info(t).nombre);
}

// The key field of a catalogue table as the schema spells it ("Id" or "ID").
QString campoId(Tabla t)
{
    const auto& s = esquema(t);
    // The index is used unchecked: a table passed here must have an id field.
    return s.fields[s.fieldIndex(kId)].name;
}

// Finds a field's value by name in any letter case, so "ID" and "Id" both serve as the key. The
// first match wins; an absent field gives an invalid QVariant, which Post would read as id 0.
QVariant valorDe(const TVM_Q11::Valores& valores, const QString& campo)
{
    for (const auto& [name, value] : valores)
        if (name.compare(campo, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

// The built-in texts, made on the first call and then shared. By default a text equals its key.
const QList<TextoDeDiccionario>& DiccionarioIncorporado()
{
    static const QList<TextoDeDiccionario> list = [] {
        const char* keys[] = {
            "001", "002", "003", "005", "Almuerzo", "años de edad", "Banco de Datos", "Cena", "con fecha",
            "Condiciones", "de", "Desayuno", "Domingo", "Elaboración", "entre", "Exclusiones Realizadas",
            "Familias de Ingredientes", "Fecha:", "Ficha Técnica", "Glú.", "g. de", "g.", "g. de", "Ingredientes",
            "Jueves", "kg de", "Líp.", "Lista de la Compra", "Lunes", "Martes", "Media mañana", "Menú Diario",
            "Menú Diario (2 Columnas)", "Menú Diario (Apaisado)", "Merienda", "Miércoles", "Ninguna", "Noche",
            "Nombre del paciente", "Nutrientes", "Paciente", "Planning", "Premisas", "Prót.", "Recetas", "S.I.N.",
            "Sábado", "Semana", "Tipología", "un poco de", "una pizca de", "Valores Bromatológicos (Media Diaria)",
            "Nota al pie", "Página [Page]", "Recetas Alternativas", "Menú Diario Apaisado", "Día", "Titular",
            "mayor a", "con reparto", "menor a", "libre", "Ingesta Total por Familias",
            "Resumen de Ingesta por Familias", "Nota", "Menú Distribuido", "Varón", "Viernes", "y"};
        QList<TextoDeDiccionario> out;
        // Position in the list matters: from "Nota al pie" through "Menú Distribuido" the text
        // gets a leading asterisk, and outside that run it does not. "Día" therefore becomes
        // "*Día", while "Varón", after the run, stays "Varón". A key inserted in between takes the
        // asterisk too.
        bool conAsterisco = false;
        for (const char* k : keys) {
            const QString key = QString::fromUtf8(k);
            if (key == u"Nota al pie")
                conAsterisco = true;
            QString texto = conAsterisco ? u'*' + key : key;
            // Switched off only after this key's own text was made, so "Menú Distribuido" still
            // carries the asterisk.
            if (key == u"Menú Distribuido")
                conAsterisco = false;
            // The numbered keys stand for whole sentences, so their text replaces the copy of the
            // key made above.
            if (key == u"001")
                texto = QStringLiteral("Resultados obtenidos con la información disponible en la base de datos actual.");
            else if (key == u"002")
                texto = QStringLiteral("<b>Reparto del Aceite:</b> Puede repartir %.0n gramos de Aceite de Oliva "
                                       "durante el día.");
            else if (key == u"003")
                texto = QStringLiteral("Reparto de la Dieta Familiar");
            else if (key == u"005")
                texto = QStringLiteral("<b>Reparto de Nutrientes:</b> %.1n%% de Prótidos, %.1n%% de Glúcidos y "
                                       "%.1n%% de Lípidos en %.0n kcal");
            out.append({key, texto});
        }
        return out;
    }();
    return list;
}

Motor::Motor(const QString& dataRoot)
    : m_dataRoot(dataRoot), m_vm(std::make_unique<TVM_Q11>(QStringLiteral("DlgPersonalizarABS"), dataRoot))
{
}

Motor::~Motor() = default;

QString Motor::dirBancos() const
{
    return QDir(m_dataRoot).filePath(QStringLiteral("Bancos"));
}

// The flag lives in m_vm; the callback is told on every call, even when the value has not changed.
void Motor::SetModificado(bool on)
{
    m_vm->Modificado = on;
    if (alCambiarModificado)
        alCambiarModificado(on);
}

void Motor::marca()
{
    SetModificado(true);
}

// ------------------------------------------------------------------ banks

void Motor::CargarBanco(const QString& path)
{
    // The old bank is closed before anything else. The nutrient list has to be read again because
    // it comes from the bank's own Nut table, and the pending ingredient ids belong to the bank
    // being left.
    m_vm->CloseBDA();
    m_camposLeidos = false;
    m_ingredientesPendientes.clear();
    m_vm->OpenBDAComoTemporal(path, kExtraCopia, false);
    UltimoBancoCargado = path;
    ModoProteinasVegetales = true;
    // Sets the flag to the value it already has after opening, so that the callback hears of it.
    SetModificado(m_vm->Modificado);
}

void Motor::CerrarBanco()
{
    m_vm->CloseBDA();
    // With both paths empty, a later save without a destination is refused instead of going to the
    // bank just closed.
    m_vm->BancoActual.clear();
    m_camposLeidos = false;
    UltimoBancoCargado.clear();
    SetModificado(false);
}

void Motor::CambiarRutaDelBanco(const QString& nuevaRuta)
{
    // Only the remembered paths change; no file is written or moved. The next save without a
    // destination goes to the new path, and NombreCsv takes its name from it.
    m_vm->BancoActual = nuevaRuta;
    UltimoBancoCargado = nuevaRuta;
}

void Motor::GuardarCopiaDeTrabajo(const QString& destino)
{
    // An empty destination means the current bank's own path. The modified flag is left as it is,
    // so clearing it after a save is up to the caller.
    const QString target = destino.isEmpty() ? m_vm->BancoActual : destino;
    if (!bancoCargado() || target.isEmpty())
        throw AppError(QStringLiteral("E1727UVMS: Temporal File Not Saved. ") + target);
    try {
        m_vm->database().backupTo(target);
    } catch (const Q11Error& e) {
        // Keeps the same error code as the check above and adds the database's own message after a
        // bar.
        throw AppError(QStringLiteral("E1727UVMS: Temporal File Not Saved. ") + target + u'|' + e.message());
    }
    // Banks hold the practice's own data: readable by their owner only.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

VistaInicial Motor::VistaDeApertura(bool debug)
{
    // A requested recipe takes precedence over a requested group, and the default page comes last.
    // An id of 0 in the result means that the tab opens without a particular element, as happens
    // when the requested one no longer exists.
    if (peticion.idReceta > 0) {
        const int id = peticion.idReceta;
        if (Existe(Tabla::Rec, id))
            return {EsSuplemento(id) ? Pestana::Sup : Pestana::Rec, id};
        return {Pestana::Rec, 0};
    }
    if (peticion.idGrupo > 0) {
        if (peticion.idGrupo == BankSchema::IdGrupoSuplementos)
            return {Pestana::Sup, 0};
        return {Pestana::Gru, Existe(Tabla::Gru, peticion.idGrupo) ? peticion.idGrupo : 0};
    }
    return {debug ? Pestana::Ing : Pestana::Sit, 0};
}

// ---------------------------------------------------------------- reading

QList<Fila> Motor::Filas(Tabla t)
{
    // Lists a table for the screen; without a bank the list is empty. Both SELECTs must return the
    // same six columns in the same order, because the loop below reads them by position.
    QList<Fila> out;
    if (!bancoCargado())
        return out;
    const auto& s = esquema(t);
    const QString tabla = quoteIdent(s.name);
    QString sql;
    if (t == Tabla::Dic) {
        // The dictionary has its Key where other tables have a name. The constants 0, 1, 0 mean
        // not a supplement, active, and not in the ingredients group.
        sql = QStringLiteral("SELECT \"Id\", \"Key\", \"Texto\", 0, 1, 0 FROM \"Dic\" ORDER BY \"Key\"");
    } else {
        const QString sup = s.hasField(QStringLiteral("EsSuplemento")) ? QStringLiteral("\"EsSuplemento\"")
                                                                      : QStringLiteral("0");
        // Tables mark activity in different ways, and one with neither field counts as active
        // throughout. With IdActivo only the value 1 is active, so NULL is inactive; with the text
        // field Activo only a first letter N, in either case, is inactive, so NULL is active.
        QString activo = QStringLiteral("1");
        if (s.hasField(QStringLiteral("IdActivo")))
            activo = QStringLiteral("CASE WHEN \"IdActivo\" = 1 THEN 1 ELSE 0 END");
        else if (s.hasField(QStringLiteral("Activo")))
            activo = QStringLiteral("CASE WHEN upper(substr(\"Activo\", 1, 1)) = 'N' THEN 0 ELSE 1 END");
        // Refers to the alias r of the outer SELECT below, so the two must be changed together.
        const QString g136 =
            t == Tabla::Rec ? QStringLiteral("EXISTS(SELECT 1 FROM \"RecGru\" g WHERE g.\"IdReceta\" = r.\"Id\" "
                                             "AND g.\"IdGrupo\" = %1)")
                                  .arg(IdGrupoIngredientes)
                            : QStringLiteral("0");
        // NOCASE folds only the ASCII letters; the id settles ties, so equal names keep a fixed
        // order.
        sql = QStringLiteral("SELECT r.\"Id\", r.\"Nombre\", '', %1, %2, %3 FROM %4 r ORDER BY r.\"Nombre\" "
                             "COLLATE NOCASE, r.\"Id\"")
                  .arg(sup, activo, g136, tabla);
    }
    db::Query q(m_vm->database(), sql);
    while (q.next()) {
        Fila f;
        f.id = int(q.integer(0));
        f.nombre = q.text(1);
        f.texto = q.text(2);
        // The filter form of the name is worked out once per row here, ready for searching the
        // list.
        f.clave = TextoDeFiltro(f.nombre);
        f.esSuplemento = q.integer(3) != 0;
        f.inactiva = q.integer(4) == 0;
        f.enGrupo136 = q.integer(5) != 0;
        out.append(f);
    }
    return out;
}

// Returns a whole row keyed by field name. An empty map means no bank or no such row, and Duplicar
// and RecetaAIngrediente rely on that to detect a missing source.
QVariantMap Motor::Registro(Tabla t, int id)
{
    QVariantMap out;
    if (!bancoCargado())
        return out;
    const auto& s = esquema(t);
    db::Query q(m_vm->database(),
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(quoteIdent(s.name), quoteIdent(campoId(t))), {id});
    if (!q.next())
        return out;
    for (int c = 0; c < q.columnCount(); ++c) {
        // Keys take the schema's spelling, so callers can look fields up by schema name however
        // the file spells its columns. A column unknown to the schema keeps its own name.
        const int at = s.fieldIndex(q.columnName(c));
        out.insert(at >= 0 ? s.fields[at].name : q.columnName(c), q.value(c));
    }
    return out;
}

// Reads one field of one row. An unknown field, a closed bank and a missing row all give an
// invalid QVariant, so a caller cannot tell them apart from the result.
QVariant Motor::Valor(Tabla t, int id, const QString& campo)
{
    const auto& s = esquema(t);
    const int at = s.fieldIndex(campo);
    if (at < 0 || !bancoCargado())
        return {};
    db::Query q(m_vm->database(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(quoteIdent(s.fields[at].name), quoteIdent(s.name), quoteIdent(campoId(t))),
                {id});
    return q.next() ? q.value(0) : QVariant();
}

bool Motor::Existe(Tabla t, int id)
{
    if (!bancoCargado())
        return false;
    db::Query q(m_vm->database(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                      .arg(quoteIdent(esquema(t).name), quoteIdent(campoId(t))),
                {id});
    return q.next();
}

bool Motor::EsSuplemento(int idReceta)
{
    // A missing recipe or a NULL field converts to 0 and so counts as an ordinary recipe.
    return Valor(Tabla::Rec, idReceta, QStringLiteral("EsSuplemento")).toLongLong() != 0;
}

QString Motor::BuscaNombrePorId(const QString& tabla, const QString& campoClave, const QVariant& valor,
                                const QString& campoResultado)
{
    // Made beforehand because every failure returns it: an unknown table or field, an empty value,
    // no bank or no row. Looking for 7 in the field Id gives "(Id:7) 1".
    const QString noEncontrado =
        u'(' + campoClave + u':' + valor.toString() + QStringLiteral(") 1");
    const BankSchema::Table* s = BankSchema::tableByName(tabla);
    if (!s || !bancoCargado() || valor.toString().isEmpty())
        return noEncontrado;
    const int clave = s->fieldIndex(campoClave);
    const int resultado = s->fieldIndex(campoResultado);
    if (clave < 0 || resultado < 0)
        return noEncontrado;
    db::Query q(m_vm->database(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(quoteIdent(s->fields[resultado].name), quoteIdent(s->name),
                                           quoteIdent(s->fields[clave].name)),
                {valor});
    return q.next() ? q.text(0) : noEncontrado;
}

// Gives the nutrient columns in the order of the Nut table and prepares the two statements built
// from them. The result is kept until m_camposLeidos is cleared, which happens when a bank is
// loaded or closed and when a Nut row is posted or deleted.
QStringList Motor::CamposNutrientes()
{
    if (m_camposLeidos)
        return m_camposNut;
    m_camposNut.clear();
    const auto& rec = esquema(Tabla::Rec);
    const auto& ing = esquema(Tabla::Ing);
    db::Query q(m_vm->database(), QStringLiteral("SELECT \"Campo\" FROM \"Nut\" ORDER BY \"Orden\", \"Id\""));
    while (q.next()) {
        const QString campo = q.text(0).trimmed();
        const int r = rec.fieldIndex(campo);
        // A nutrient counts only if recipes and ingredients both have its column and the recipe's
        // is a Float, since the calculation reads the one and writes the other.
        if (r < 0 || ing.fieldIndex(campo) < 0 || rec.fields[r].type != FieldType::Float)
            continue;
        // The schema's spelling is used from here on, so two rows that name the same field in
        // different ways are caught as duplicates below.
        const QString nombre = rec.fields[r].name;
        // The recipe's own totals are not nutrients even when a row names them.
        if (nombre == u"Precio" || nombre == u"GramosBase" || m_camposNut.contains(nombre))
            continue;
        m_camposNut << nombre;
    }
    // The statements that read an ingredient's values and write a recipe's
    // totals name these columns: made once per reading of the list.
    QStringList cols, sets;
    for (const QString& c : std::as_const(m_camposNut)) {
        cols << quoteIdent(c);
        sets << quoteIdent(c) + QStringLiteral(" = ?");
    }
    // The price comes after the nutrients, at index campos.size(), where ingrediente reads it.
    cols << QStringLiteral("\"Precio\"");
    m_sqlIngrediente = QStringLiteral("SELECT %1 FROM \"Ing\" WHERE \"Id\" = ?").arg(cols.join(u','));
    // The order of these parameters is the order in which recalculaSinTransaccion binds them. With
    // 30 nutrients, 1 to 30 are nutrients, 31 is the price, 32 the base grams, 33 the time stamp
    // and 34 the recipe id.
    sets << QStringLiteral("\"Precio\" = ?") << QStringLiteral("\"GramosBase\" = ?")
         << quoteIdent(BankSchema::FechaRecUtc) + QStringLiteral(" = ?");
    m_sqlTotales = QStringLiteral("UPDATE \"Rec\" SET %1 WHERE \"Id\" = ?").arg(sets.join(u','));
    m_camposLeidos = true;
    return m_camposNut;
}

// ------------------------------------------------------------ write path

void Motor::Post(Tabla t, const TVM_Q11::Valores& valores)
{
    // Stores a row and brings the data that depends on it up to date in one transaction, so a
    // failure in the recalculation does not leave the row committed alone. Duplicar and
    // IngredienteAReceta call this with a transaction of their own open, so Transaction has to
    // allow nesting.
    const int id = valorDe(valores, kId).toInt();
    db::Database::Transaction tx(m_vm->database());
    m_vm->PostRow(Info(t).tag, valores);
    if (t == Tabla::Rec) {
        // Asked of the database after the row is stored, because the posted values may be partial:
        // Renombrar sends only the id and the name. A supplement is put in its group and its
        // totals are left alone; any other recipe is recomputed from its lines.
        if (EsSuplemento(id)) {
            aseguraGrupo(id, BankSchema::IdGrupoSuplementos);
        } else {
            // Ingredient values are read afresh for each posted recipe unless
            // CompartirValoresDeIngredientes has turned sharing on.
            if (!m_compartirCache)
                m_cacheIng.clear();
            recalculaSinTransaccion(id);
        }
    } else if (t == Tabla::Ing) {
        m_cacheIng.remove(id);
        // During a bulk edit the id is only noted, and TerminaEdicionMasiva recomputes later.
        // Otherwise each recipe that uses the ingredient is recomputed now, within this
        // transaction.
        if (EditarSinActualizarRecetas)
            m_ingredientesPendientes.insert(id);
        else
            RecalculaRecetasDeIngredientes({id});
    } else if (t == Tabla::Nut) {
        // Cached values are matched to nutrients by position, so a changed nutrient list makes the
        // whole cache useless, not just one entry.
        m_camposLeidos = false;
        m_cacheIng.clear();
    }
    tx.commit();
    marca();
}

void Motor::Eliminar(Tabla t, int id)
{
    m_vm->DeleteRow(Info(t).tag, id);
    m_vm->Revisar();
    if (t == Tabla::Ing)
        m_cacheIng.remove(id);
    // As in Post, the columns may have changed, so the list and the values stored by its positions
    // go together.
    if (t == Tabla::Nut) {
        m_camposLeidos = false;
        m_cacheIng.clear();
    }
    marca();
}

void Motor::aseguraGrupo(int idReceta, int idGrupo)
{
    // Adds the recipe to the group only if it is not there yet, so repeated posts of a supplement
    // do not pile up rows.
    db::Query q(m_vm->database(), QStringLiteral("SELECT 1 FROM \"RecGru\" WHERE \"IdReceta\" = ? AND \"IdGrupo\" = ?"),
                {idReceta, idGrupo});
    if (q.next())
        return;
    m_vm->PostRow(BankSchema::TagRecGru,
                  {{QStringLiteral("IdReceta"), idReceta}, {QStringLiteral("IdGrupo"), idGrupo}});
}

// Gives an ingredient's values from the cache, reading them on first use, or nullptr if it does
// not exist. The pointer leads into m_cacheIng, so use it before the next call or any change to
// the cache.
const Motor::ValoresIngrediente* Motor::ingrediente(int id)
{
    auto it = m_cacheIng.constFind(id);
    if (it != m_cacheIng.constEnd())
        return &*it;
    // Has to run before the query, since this call is what builds m_sqlIngrediente.
    const QStringList campos = CamposNutrientes();
    db::Query q(m_vm->database(), m_sqlIngrediente, {id});
    if (!q.next())
        return nullptr;
    ValoresIngrediente v;
    v.nutrientes.reserve(campos.size());
    // The SELECT lists its columns in the order of campos, so index i is the same nutrient in
    // both.
    for (int i = 0; i < campos.size(); ++i)
        v.nutrientes << q.real(i);
    v.precio = q.real(campos.size());
    return &*m_cacheIng.insert(id, v);
}

void Motor::recalculaSinTransaccion(int idReceta)
{
    // Recomputes a recipe's stored totals: nutrients per 100 g of recipe, price for all its grams.
    // With 200 g of an ingredient holding 10 per 100 g and 100 g of one holding 4, the sum is 20 +
    // 4 = 24 over 300 g, stored as 8. The caller supplies the transaction and makes sure that the
    // cache is current.
    const QStringList campos = CamposNutrientes();
    QList<double> sumas(campos.size(), 0.0);
    double precio = 0;
    double gramosBase = 0;
    {
        db::Query lineas(m_vm->database(),
                         QStringLiteral("SELECT \"IdIngrediente\", \"Gramos\" FROM \"RecIng\" WHERE \"IdReceta\" = ? "
                                        "ORDER BY \"IdIngrediente\""),
                         {idReceta});
        // The lines are read out in full first, because ingrediente may run a query of its own for
        // each of them.
        QList<QPair<int, double>> filas;
        while (lineas.next())
            filas.append({int(lineas.integer(0)), lineas.real(1)});
        for (const auto& [idIng, gramos] : filas) {
            // A line whose ingredient is missing still weighs in the base.
            gramosBase += gramos;
            const ValoresIngrediente* ing = ingrediente(idIng);
            if (!ing)
                continue;
            for (int i = 0; i < sumas.size(); ++i)
                sumas[i] += ing->nutrientes[i] / 100.0 * gramos;
            // Ingredient prices are per kilogram: 200 g at 2.00 adds 0.40. Unlike the nutrients,
            // the price is not scaled to 100 g afterwards.
            precio += ing->precio / 1000.0 * gramos;
        }
    }
    // A recipe without lines has a base of 0; the check avoids dividing by it and the totals are
    // stored as zeros.
    if (gramosBase > 0)
        for (double& s : sumas)
            s = s / gramosBase * 100.0;

    // Writes the row directly and not through Post, which would call back here. The time stamp is
    // therefore bound by hand along with the totals.
    db::Query u(m_vm->database(), m_sqlTotales);
    int n = 1;
    for (double s : sumas)
        u.bindReal(n++, s);
    u.bindReal(n++, precio);
    u.bindReal(n++, gramosBase);
    u.bindReal(n++, NowUtc());
    u.bindInteger(n, idReceta);
    u.exec();
}

void Motor::RecalculaReceta(int idReceta)
{
    db::Database::Transaction tx(m_vm->database());
    // Emptied so that the totals come from the ingredients as they are stored now.
    m_cacheIng.clear();
    recalculaSinTransaccion(idReceta);
    tx.commit();
    marca();
}

// Recomputes each recipe that uses at least one of the given ingredients. It does not set the
// modified flag; Post does so for the edit that led here.
void Motor::RecalculaRecetasDeIngredientes(const QSet<int>& idsIngrediente)
{
    if (idsIngrediente.isEmpty())
        return;
    QList<int> recetas;
    {
        // A recipe that contains several of the changed ingredients turns up once for each, but is
        // recomputed only once.
        QSet<int> vistas;
        // The join leaves out lines whose recipe row does not exist, and supplements are skipped
        // because their totals are not computed from lines. The statement is prepared once and
        // bound again for each ingredient.
        db::Query q(m_vm->database(),
                    QStringLiteral("SELECT DISTINCT l.\"IdReceta\" FROM \"RecIng\" l JOIN \"Rec\" r ON r.\"Id\" = "
                                   "l.\"IdReceta\" WHERE l.\"IdIngrediente\" = ? AND NOT coalesce(r.\"EsSuplemento\", 0)"));
        for (int idIng : idsIngrediente) {
            q.reset();
            q.bindInteger(1, idIng);
            while (q.next()) {
                const int id = int(q.integer(0));
                if (!vistas.contains(id)) {
                    vistas.insert(id);
                    recetas << id;
                }
            }
        }
    }
    db::Database::Transaction tx(m_vm->database());
    // Cleared once for the whole run: the changed values are read afresh, and an ingredient shared
    // by many recipes is then read a single time.
    m_cacheIng.clear();
    const int total = int(recetas.size());
    for (int i = 0; i < total; ++i) {
        if (alRecalcularReceta)
            alRecalcularReceta(i + 1, total, recetas[i]);
        recalculaSinTransaccion(recetas[i]);
    }
    tx.commit();
    if (alRecalcularReceta && total > 0)
        alRecalcularReceta(0, total, 0);
}

QString Motor::TextoRecalculandoReceta(int linea, int total, int idReceta) const
{
    // Uses the translator when one is set and the text itself otherwise. Untranslated, the third
    // of 40 recipes reads "Recalculando receta 3 de 40" with the recipe's name on the next line,
    // which stays empty if the recipe is not found.
    const auto t = [this](const QString& s) { return tra ? tra(s) : s; };
    QString nombre;
    db::Query q(m_vm->database(), QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = ?"), {idReceta});
    if (q.next())
        nombre = q.text(0);
    return t(QStringLiteral("Recalculando receta")) + u' ' + QString::number(linea) + u' ' + t(QStringLiteral("de")) + u' '
           + QString::number(total) + u'\n' + nombre;
}

void Motor::CompartirValoresDeIngredientes(bool compartir)
{
    // While sharing is on, posting recipes reuses the ingredient values already read. The cache is
    // emptied both on switching on and on switching off, so neither mode starts with values from
    // the other.
    m_compartirCache = compartir;
    m_cacheIng.clear();
}

void Motor::TerminaEdicionMasiva()
{
    // The flag goes off first, so that later posts recompute at once again. The pending set is
    // emptied as it is taken, and a second call finds nothing to do.
    EditarSinActualizarRecetas = false;
    const QSet<int> pendientes = std::exchange(m_ingredientesPendientes, {});
    RecalculaRecetasDeIngredientes(pendientes);
}

// --------------------------------------------------------------- commands

int Motor::NuevoId(Tabla t)
{
    return m_vm->NextIdABS(Info(t).tag);
}

QString Motor::NombrePropuestoNuevo(const QString& tipo, int id) const
{
    // Only the last five digits of the id are shown: for the type "receta" and id 1200345 the
    // untranslated name is "Nueva RECETA. (Núm. 345)".
    return t(QStringLiteral("Nueva")) + u' ' + tipo.toUpper() + QStringLiteral(". (") + t(QStringLiteral("Núm.")) +
           u' ' + QString::number(id % 100000) + u')';
}

QString Motor::NombrePropuestoCopia(const QString& nombre, int id) const
{
    return nombre + QStringLiteral(" (") + t(QStringLiteral("copia Núm.")) + u' ' + QString::number(id % 100000) +
           u')';
}

void Motor::Anadir(Tabla tabla, int id, const QString& nombre, bool suplemento)
{
    // Adds a row with its defaults and posts it. A recipe is computed during that post, so lines
    // stored beforehand under the same id count in its totals, as IngredienteAReceta needs;
    // without lines the totals are 0.
    TVM_Q11::Valores v{{campoId(tabla), id}};
    if (tabla == Tabla::Dic) {
        v.append({QStringLiteral("Key"), nombre});
    } else {
        v.append({kNombre, nombre});
    }
    if (tabla == Tabla::Rec) {
        // The defaults of a new recipe.
        v.append({QStringLiteral("MesInicial"), 1});
        v.append({QStringLiteral("MesFinal"), 12});
        v.append({QStringLiteral("GrMin"), 200});
        v.append({QStringLiteral("GrMax"), 300});
        v.append({QStringLiteral("IdActivo"), 1});
        v.append({QStringLiteral("Repeticion"), 0});
        // Decides what Post does next: join the supplements group, or compute the totals.
        v.append({QStringLiteral("EsSuplemento"), suplemento ? 1 : 0});
    }
    if (tabla == Tabla::Gru)
        v.append({QStringLiteral("IdActivo"), 1}); // a new group is active
    Post(tabla, v);
}

// Copies an element together with its links to other tables under a new id and name. A missing
// source is refused before anything is written.
void Motor::Duplicar(Tabla tabla, int idOrigen, int idNuevo, const QString& nombre)
{
    const QVariantMap origen = Registro(tabla, idOrigen);
    if (origen.isEmpty())
        throw AppError(QStringLiteral("E2080FB: No existe el elemento %1 en %2").arg(idOrigen).arg(nombreTabla(tabla)));
    const auto& s = esquema(tabla);
    TVM_Q11::Valores v{{campoId(tabla), idNuevo}, {kNombre, nombre}};
    // Starts at 2 because the id and the name, already given above, are taken to be the first two
    // fields. The source's time stamp is not carried over.
    for (int i = 2; i < s.fields.size(); ++i) {
        const QString& campo = s.fields[i].name;
        if (campo != BankSchema::FechaRecUtc)
            v.append({campo, origen.value(campo)});
    }
    using namespace BankSchema;
    // For each kind of element, the link tables to copy and the column that holds its id. The same
    // link table appears from both sides: IngFam is copied by IdIngrediente for an ingredient and
    // by IdFamilia for a family.
    struct Relacion { Tabla tabla; int tag; const char* campo; };
    static const Relacion relaciones[] = {
        {Tabla::Rec, TagRecIng, "IdReceta"},       {Tabla::Rec, TagRecGru, "IdReceta"},
        {Tabla::Rec, TagRecPal, "IdReceta"},       {Tabla::Ing, TagIngEqu, "IdIngrediente"},
        {Tabla::Ing, TagIngFam, "IdIngrediente"},  {Tabla::Ing, TagIngAle, "IdIngrediente"},
        {Tabla::Fam, TagIngFam, "IdFamilia"},      {Tabla::Ale, TagIngAle, "IdAlergenico"},
        {Tabla::Gru, TagRecGru, "IdGrupo"},        {Tabla::Pal, TagRecPal, "IdPalabra"},
        {Tabla::Equ, TagIngEqu, "IdEquivalencia"},
    };
    db::Database::Transaction tx(m_vm->database());
    if (tabla != Tabla::Rec)
        Post(tabla, v);
    for (const Relacion& r : relaciones)
        if (r.tabla == tabla)
            m_vm->DuplicaRelaciones(r.tag, QString::fromLatin1(r.campo), idOrigen, idNuevo);
    // A recipe is computed from its lines, so they are in place before its post.
    if (tabla == Tabla::Rec) {
        Post(tabla, v);
        resultado.ultimaRecetaDuplicada = idNuevo;
    }
    tx.commit();
    marca();
}

void Motor::Renombrar(Tabla tabla, int id, const QString& nombre)
{
    // A rename is a full post, so an ordinary recipe is recomputed as well, and so are the recipes
    // that use a renamed ingredient, or they are queued during a bulk edit.
    Post(tabla, {{campoId(tabla), id}, {kNombre, nombre}});
}

// Prepares a full recalculation and returns each recipe's id with its supplement mark, in name
// order. Call it before RecalculaLote, which does not empty the ingredient cache itself.
QList<QPair<int, bool>> Motor::RecetasParaRecalcular()
{
    // Marked before any work is done, so a run cancelled halfway already counts as a change.
    marca();
    m_vm->Revisar();
    QList<QPair<int, bool>> recetas;
    db::Query q(m_vm->database(), QStringLiteral("SELECT \"Id\", coalesce(\"EsSuplemento\", 0) FROM \"Rec\" "
                                                 "ORDER BY \"Nombre\" COLLATE NOCASE, \"Id\""));
    while (q.next())
        recetas.append({int(q.integer(0)), q.integer(1) != 0});
    m_cacheIng.clear();
    return recetas;
}

void Motor::RecalculaLote(const QList<QPair<int, bool>>& recetas, qsizetype desde, qsizetype hasta)
{
    // Handles the recipes from desde up to but not including hasta, in one transaction. A hasta
    // past the end is harmless: with 450 recipes, 400 to 600 stops after index 449.
    db::Database::Transaction tx(m_vm->database());
    for (qsizetype i = desde; i < hasta && i < recetas.size(); ++i) {
        const auto& [id, suplemento] = recetas[i];
        if (suplemento)
            aseguraGrupo(id, BankSchema::IdGrupoSuplementos);
        else
            recalculaSinTransaccion(id);
    }
    tx.commit();
}

bool Motor::RecalcularTodas(const Progreso& progreso)
{
    const QList<QPair<int, bool>> recetas = RecetasParaRecalcular();
    qsizetype i = 0;
    while (i < recetas.size()) {
        // One transaction per batch: a commit per recipe would sync the file every time.
        db::Database::Transaction tx(m_vm->database());
        // With 450 recipes the outer transactions cover 200, 200 and 50 of them; the one that
        // RecalculaLote opens for each recipe nests inside.
        const qsizetype fin = std::min(recetas.size(), i + 200);
        for (; i < fin; ++i) {
            // Asked before each recipe, with an index that starts at 0. On cancelling, the recipes
            // already done in this batch are committed and kept, and the result is false.
            if (progreso && !progreso(i, recetas.size(), QString())) {
                tx.commit();
                return false;
            }
            RecalculaLote(recetas, i, i + 1);
        }
        tx.commit();
    }
    return true;
}

// Makes an ingredient from a recipe's stored totals. Nutrients are copied as they stand, because
// both tables hold them per 100 g; only the price needs converting.
int Motor::RecetaAIngrediente(int idReceta, const QString& nombre)
{
    const QVariantMap receta = Registro(Tabla::Rec, idReceta);
    if (receta.isEmpty())
        throw AppError(QStringLiteral("E2081FB: No existe la receta %1").arg(idReceta));
    const auto& rec = esquema(Tabla::Rec);
    const auto& ing = esquema(Tabla::Ing);
    const int id = NuevoId(Tabla::Ing);
    TVM_Q11::Valores v{{kId, id}, {kNombre, nombre}};
    for (int i = 3; i < rec.fields.size(); ++i) {
        const auto& f = rec.fields[i];
        const int at = ing.fieldIndex(f.name);
        // Only fields that are Float in both tables are carried over, which leaves out GramosBase
        // if ingredients have no such column.
        if (f.type != FieldType::Float || at < 0 || ing.fields[at].type != FieldType::Float)
            continue;
        QVariant valor = receta.value(f.name);
        // A recipe's price is the cost of all its grams; an ingredient's is per kilogram.
        if (f.name == u"Precio") {
            const double base = receta.value(QStringLiteral("GramosBase")).toDouble();
            // A recipe of 250 g that costs 0.50 gives 0.50 / 250 * 1000 = 2.00 per kilogram.
            // Without base grams the price is 0.
            valor = base > 0 ? QVariant(valor.toDouble() / base * 1000.0) : QVariant(0.0);
        }
        v.append({ing.fields[at].name, valor});
    }
    Post(Tabla::Ing, v);
    return id;
}

// Makes a recipe of 100 g of a single ingredient and returns its id, or 0, with nothing written,
// if a recipe of that name already exists.
int Motor::IngredienteAReceta(int idIngrediente)
{
    const QString nombre = Valor(Tabla::Ing, idIngrediente, kNombre).toString();
    {
        db::Query q(m_vm->database(), QStringLiteral("SELECT \"Nombre\" FROM \"Rec\""));
        while (q.next())
            if (q.text(0).compare(nombre, Qt::CaseInsensitive) == 0)
                return 0;
    }
    db::Database::Transaction tx(m_vm->database());
    const int id = NuevoId(Tabla::Rec);
    // The line goes in before the recipe so that the post inside Anadir already finds it. With 100
    // g the recipe's nutrients equal the ingredient's, and its price is a tenth of the price per
    // kilogram.
    m_vm->PostRow(BankSchema::TagRecIng, {{QStringLiteral("IdReceta"), id},
                                          {QStringLiteral("IdIngrediente"), idIngrediente},
                                          {QStringLiteral("Gramos"), 100.0}});
    Anadir(Tabla::Rec, id, nombre);
    // Records on the recipe which ingredient it came from, a field that Anadir does not set.
    Post(Tabla::Rec, {{kId, id}, {QStringLiteral("IdIngrediente"), idIngrediente}});
    // The group is created the first time it is needed, so that the link added next has a group to
    // point to.
    if (!Existe(Tabla::Gru, IdGrupoIngredientes))
        m_vm->PostRow(BankSchema::TagGru, {{QStringLiteral("ID"), IdGrupoIngredientes},
                                           {QStringLiteral("IdActivo"), 1},
                                           {kNombre, t(QStringLiteral("Ingredientes"))}});
    aseguraGrupo(id, IdGrupoIngredientes);
    tx.commit();
    marca();
    return id;
}

// ------------------------------------------------------------- dictionary

int Motor::CrearDiccionario()
{
    // Adds the built-in texts whose keys the bank lacks and returns how many. Keys already present
    // are left alone, so texts edited by the user survive, and a second run returns 0.
    QSet<QString> claves;
    {
        db::Query q(m_vm->database(), QStringLiteral("SELECT \"Key\" FROM \"Dic\""));
        while (q.next())
            claves.insert(q.text(0));
    }
    int anadidos = 0;
    db::Database::Transaction tx(m_vm->database());
    for (const TextoDeDiccionario& d : DiccionarioIncorporado()) {
        if (d.key.isEmpty())
            break;
        if (claves.contains(d.key))
            continue;
        m_vm->PostRow(BankSchema::TagDic, {{kId, NuevoId(Tabla::Dic)}, {QStringLiteral("Key"), d.key},
                                           {QStringLiteral("Texto"), d.texto}});
        // The built-in list holds "g. de" twice; noting each key as it is added keeps the second
        // from being stored again.
        claves.insert(d.key);
        ++anadidos;
    }
    tx.commit();
    if (anadidos > 0)
        marca();
    return anadidos;
}

bool Motor::AnadirTextoDiccionario(const QString& key, const QString& texto)
{
    // An existing key is never overwritten: the call returns false and leaves the row to
    // EditarTextoDiccionario.
    db::Query q(m_vm->database(), QStringLiteral("SELECT 1 FROM \"Dic\" WHERE \"Key\" = ?"), {key});
    if (q.next())
        return false;
    m_vm->PostRow(BankSchema::TagDic, {{kId, NuevoId(Tabla::Dic)}, {QStringLiteral("Key"), key},
                                       {QStringLiteral("Texto"), texto}});
    marca();
    return true;
}

void Motor::EditarTextoDiccionario(int id, const QString& texto)
{
    Post(Tabla::Dic, {{kId, id}, {QStringLiteral("Texto"), texto}});
}

// ----------------------------------------------------------------- export

QString Motor::CsvDeNombres(Tabla tabla)
{
    // One name per line, ended by CR LF, with no heading row. The dictionary exports its keys,
    // having no names.
    QString out;
    const QString campo = tabla == Tabla::Dic ? QStringLiteral("Key") : kNombre;
    db::Query q(m_vm->database(), QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 COLLATE NOCASE")
                                      .arg(quoteIdent(campo), quoteIdent(nombreTabla(tabla))));
    while (q.next())
        out += CsvCell(q.text(0)) + QStringLiteral("\r\n");
    return out;
}

QString Motor::NombreCsv(Tabla tabla) const
{
    // Only the last suffix is dropped: for a bank file "Verano.v2.abs" the name starts with
    // "Verano.v2 - " and ends with the table's name in capitals. No extension is added.
    return QFileInfo(UltimoBancoCargado).completeBaseName() + QStringLiteral(" - ") + nombreTabla(tabla).toUpper();
}

#ifdef Q11_DEVELOPER_TOOLS
// ------------------------------------------------------------ maintenance

int Motor::SalDesdeSodio()
{
    // Sets each ingredient's salt to 2.5 times its sodium where it differs, so a sodium of 0.4
    // gives 1.0, and returns how many were changed. The changes are collected first, so the query
    // is finished before rows are written.
    QList<QPair<int, double>> cambios;
    {
        db::Query q(m_vm->database(),
                    QStringLiteral("SELECT \"Id\", coalesce(\"Sodio\", 0), coalesce(\"Sal\", 0) FROM \"Ing\" ORDER BY \"Nombre\""));
        while (q.next())
            if (q.real(2) != q.real(1) * 2.5)
                cambios.append({int(q.integer(0)), q.real(1) * 2.5});
    }
    // Each post below then only queues its ingredient, and the affected recipes are recomputed
    // once at the end instead of after every ingredient.
    EditarSinActualizarRecetas = true;
    try {
        for (const auto& [id, sal] : cambios)
            Post(Tabla::Ing, {{kId, id}, {QStringLiteral("Sal"), sal}});
    } catch (...) {
        // Without this, a failure would leave the flag on and later edits would stop updating
        // their recipes.
        EditarSinActualizarRecetas = false;
        throw;
    }
    TerminaEdicionMasiva();
    return int(cambios.size());
}

QList<int> Motor::AnadirIngredientesAleatorios(int n, const Progreso& progreso)
{
    QList<int> ids;
    for (int i = 0; i <= n; ++i) {
        // The callback's answer is not used here, so it cannot stop the run as it can in
        // RecalcularTodas.
        if (progreso)
            progreso(i, n, QStringLiteral("Registro: %1 de %2").arg(i).arg(n));
        const int id = NuevoId(Tabla::Ing);
        Anadir(Tabla::Ing, id, QStringLiteral("ING_") + RandomText(8) + QStringLiteral(" ñ ") + RandomText(8) +
                                   QStringLiteral(" # ") + RandomText(8) + QStringLiteral(" ç ") + RandomText(18) +
                                   QStringLiteral(" FIN."));
        ids << id;
    }
    return ids;
}

// Assigns the whole protein value of each ingredient in a family to one of three origin fields,
// chosen by opcion as an index from 0 to 2, and returns how many ingredients were changed. Any
// other option changes nothing and returns 0.
int Motor::AsignaProteinasDeFamilia(int idFamilia, int opcion)
{
    static const char* campos[] = {"ProteinasAnimales", "ProteinasVegetales", "ProteinasSinDeterminar"};
    if (opcion < 0 || opcion > 2)
        return 0;
    QList<int> ingredientes;
    {
        db::Query q(m_vm->database(), QStringLiteral("SELECT \"IdIngrediente\" FROM \"IngFam\" WHERE \"IdFamilia\" = ? "
                                                     "ORDER BY \"IdIngrediente\""),
                    {idFamilia});
        while (q.next())
            ingredientes << int(q.integer(0));
    }
    int cambiados = 0;
    for (int id : ingredientes) {
        // Each ingredient is posted in its own transaction, so those handled before a missing one
        // keep their new values when this throws.
        if (!Existe(Tabla::Ing, id))
            throw AppError(QStringLiteral("E1877: No se encontro el Ing ") + QString::number(id));
        const double protidos = Valor(Tabla::Ing, id, QStringLiteral("Protidos")).toDouble();
        TVM_Q11::Valores v{{kId, id}};
        for (int i = 0; i < 3; ++i)
            v.append({QString::fromLatin1(campos[i]), i == opcion ? protidos : 0.0});
        Post(Tabla::Ing, v);
        ++cambiados;
    }
    return cambiados;
}
#endif

// ------------------------------------------------------------ value entry

std::optional<double> Motor::LeeValorTecleado(const QString& text, bool campoDecimal)
{
    // Turns typed text into a number. Empty text counts as 0, while text that is no finite number
    // gives nullopt, so the caller can tell a cleared field from a mistake.
    const QString s = text.trimmed();
    if (s.isEmpty() || s == u"0")
        return 0.0;
    bool ok = false;
    double v = QLocale().toDouble(s, &ok);
    // The user's locale has the first say. Only if it rejects the text are commas turned into
    // points and the plain format tried, so 2.5 can still be read where the locale writes 2,5.
    if (!ok)
        v = QLocale::c().toDouble(QString(s).replace(u',', u'.'), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    // Whole-number fields are rounded; in the default rounding mode a half goes to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return campoDecimal ? v : std::nearbyint(v);
}

bool Motor::CampoDecimal(Tabla tabla, const QString& campo) const
{
    const auto& s = esquema(tabla);
    const int at = s.fieldIndex(campo);
    // An unknown field counts as not decimal.
    return at >= 0 && s.fields[at].type == FieldType::Float;
}

// Stores one numeric field after bringing the value within its limits, and through Post also
// updates the totals that depend on it. An unknown field throws before anything is written.
void Motor::PonValorDeCampo(Tabla tabla, int id, const QString& campo, double valor, double minimo, double maximo)
{
    const auto& s = esquema(tabla);
    const int at = s.fieldIndex(campo);
    if (at < 0)
        throw AppError(QStringLiteral("E2082FB: Campo desconocido %1 en %2").arg(campo, nombreTabla(tabla)));
    // With limits 0 and 100, a value of 120 is stored as 100 and -5 as 0.
    const double v = std::max(minimo, std::min(maximo, valor));
    // For a field that is not a Float the conversion cuts the decimals off, 2.7 becoming 2; a
    // value that should be rounded has to arrive rounded, as LeeValorTecleado returns it.
    Post(tabla, {{campoId(tabla), id}, {s.fields[at].name, CampoDecimal(tabla, campo) ? QVariant(v) : QVariant(qint64(v))}});
}

} // namespace BankEditor
