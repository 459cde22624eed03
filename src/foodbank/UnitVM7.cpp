/*
 * Keeps a food bank in memory as sixteen linked tables and loads, saves, repairs and queries it.
 * One list of layouts drives the work: a table's place in that list is also its place in
 * tablaDeIndice and in the file header. Loading reads a stream into a temporary table and copies
 * it by column name into a fresh one of the module's layout. Formats, nutrient data and the two
 * sorted views are derived from Nut, so they are set up after Nut has its rows. Changes mark
 * Modificado in several places, and a completed load or save clears it.
 */
#include "foodbank/UnitVM7.h"

#include "diet/BankSchema.h"

#include "core/CommandLine.h"
#include "core/Errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

using dataset::DataSet;
using dataset::FieldType;

namespace {

// One column of a table layout. The size matters for String columns; the helpers below pass 0 for
// the other types.
struct Columna
{
    QString nombre;
    FieldType tipo;
    int tamano = 0;
};

// The layout of one table: its name, its sort order and its columns in the order in which they are
// created.
struct Disposicion
{
    QString nombre;
    QString indice;          // ";"-separated, empty: insertion order
    bool indiceSinMayusculas = false;
    QList<Columna> columnas;
};

Columna entero(const char* n) { return {QString::fromLatin1(n), FieldType::Integer, 0}; }
Columna corto(const char* n) { return {QString::fromLatin1(n), FieldType::SmallInt, 0}; }
Columna real(const QString& n) { return {n, FieldType::Float, 0}; }
Columna real(const char* n) { return real(QString::fromLatin1(n)); }
Columna texto(const char* n, int size) { return {QString::fromLatin1(n), FieldType::String, size}; }
Columna memo(const char* n) { return {QString::fromLatin1(n), FieldType::Memo, 0}; }

// The 136 nutrient columns of `Rec` and `Ing`: the catalogue of the current
// bank up to IndGlu2.
QStringList nutrientes()
{
    const QStringList& all = BankSchema::nutrientColumns();
    // The cut includes IndGlu2 itself, hence the + 1. If the name were absent, indexOf would give
    // -1 and the list would be empty.
    return all.mid(0, all.indexOf(QStringLiteral("IndGlu2")) + 1);
}

// The order of the entries is part of the file format: entry i describes the table whose position
// is in header slot i, and tablaDeIndice must list the tables in the same order. The column order
// counts too, because ids, agrupa, NextId, CargaNutriente and others read columns by position.
QList<Disposicion> construyeDisposiciones()
{
    QList<Disposicion> d;
    QList<Columna> rec{entero("Id"), texto("Nombre", 45), memo("Elaboracion"), real("GrMax"), real("GrMin"),
                       entero("IdIngrediente"), corto("MesInicial"), corto("MesFinal"), entero("IdActivo"),
                       real("GramosBase"), entero("Repeticion")};
    QList<Columna> ing{entero("Id"), texto("Nombre", 45), texto("Activo", 1), entero("IdUsa")};
    for (const QString& n : nutrientes()) {
        rec << real(n);
        ing << real(n);
    }
    ing << entero("NivelPiramide") << texto("Referencia", 9);
    QList<Columna> irn{entero("Id"), texto("Nombre", 45)};
    for (const char* n : {"Protidos", "Calcio", "Hierro", "Zinc", "Manganeso", "Vitaminab1", "Vitaminab2", "Vitaminab3",
                          "Vitaminab6", "Folacina", "VitaminaB12", "VitaminaC", "VitaminaA", "VitaminaD", "VitaminaE"})
        irn << real(n);

    d << Disposicion{QStringLiteral("Rec"), QStringLiteral("Id"), false, rec};
    d << Disposicion{QStringLiteral("Gru"), QStringLiteral("ID"), false, {entero("ID"), texto("Nombre", 50), entero("IdActivo")}};
    d << Disposicion{QStringLiteral("Sit"), QStringLiteral("ID"), false,
                     {entero("ID"), texto("Nombre", 45), real("Protidos"), real("Glucidos"), real("Lipidos"),
                      memo("Exclusiones"), memo("Condiciones")}};
    d << Disposicion{QStringLiteral("RecGru"), QString(), false, {entero("IdReceta"), entero("IdGrupo")}};
    d << Disposicion{QStringLiteral("Fam"), QStringLiteral("ID"), false, {entero("ID"), texto("Nombre", 50), entero("Color")}};
    d << Disposicion{QStringLiteral("Ing"), QStringLiteral("Id"), false, ing};
    d << Disposicion{QStringLiteral("Pal"), QStringLiteral("ID"), false,
                     {entero("ID"), texto("Nombre", 50), entero("Horas"), entero("Dias")}};
    d << Disposicion{QStringLiteral("RecPal"), QStringLiteral("IdPalabra"), false, {entero("IdReceta"), entero("IdPalabra")}};
    d << Disposicion{QStringLiteral("IngFam"), QStringLiteral("IdFamilia"), false,
                     {entero("IdIngrediente"), entero("IdFamilia")}};
    d << Disposicion{QStringLiteral("RecIng"), QStringLiteral("IdIngrediente"), false,
                     {entero("IdReceta"), entero("IdIngrediente"), real("Gramos")}};
    d << Disposicion{QStringLiteral("Nut"), QStringLiteral("Id"), false,
                     {entero("Id"), texto("Nombre", 50), texto("Campo", 50), texto("Formato", 20), texto("Totales", 1),
                      real("Recomendado"), real("FinEscala"), entero("IdUsa"), entero("Decimales"),
                      texto("Unidades", 9), entero("Orden")}};
    d << Disposicion{QStringLiteral("SitCon"), QStringLiteral("IdPropietario;IdTipo"), false,
                     {entero("IdPropietario"), entero("ID"), entero("IdTipo"), entero("Dato1"), entero("Dato2"),
                      real("Dato3"), entero("Dato4"), entero("Dato5"), texto("Texto", 255)}};
    d << Disposicion{QStringLiteral("IngEqu"), QStringLiteral("IdIngrediente"), false,
                     {entero("IdIngrediente"), entero("IdEquivalencia"), real("Gramos")}};
    d << Disposicion{QStringLiteral("Equ"), QStringLiteral("ID"), false,
                     {entero("ID"), texto("Nombre", 30), texto("Plural", 30), texto("Ocultar", 1)}};
    d << Disposicion{QStringLiteral("Irn"), QStringLiteral("Id"), false, irn};
    // Dic is the one table whose index ignores case, in keeping with Tra, which compares keys
    // without regard to case.
    d << Disposicion{QStringLiteral("Dic"), QStringLiteral("Key"), true, {texto("Key", 99), memo("Texto")}};
    return d;
}

const QList<Disposicion>& disposiciones()
{
    // Built on the first call and shared from then on, so the references handed out stay valid.
    static const QList<Disposicion> d = construyeDisposiciones();
    return d;
}

// The load failures of a table stored in an older column layout, which the
// module adapts to its own; any other missing column is damage.
bool seAdapta(const QString& texto)
{
    // These texts are compared whole with the message cargaTabla builds, so a change of wording
    // there must be made here too. Only the first absent column is named: an Ing table without
    // NivelPiramide and Referencia arrives as the NivelPiramide case.
    return texto == QLatin1String("Rec: Field 'Raciones' not found")
           || texto == QLatin1String("Ing: Field 'NivelPiramide' not found")
           || texto == QLatin1String("Ing: Field 'Referencia' not found");
}

// Ids of the nutrients that Revisar deletes from Nut.
const int NutrientesRetirados[] = {5, 6, 10, 11, 14, 21, 27, 30, 39, 40, 41, 63, 81};

// Stores a value according to the class of the receiving field, not the type of the value, so a
// column may be copied into one of another type. A null value clears the field, which keeps null
// apart from 0 or an empty text.
void setVariant(dataset::Field& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        f.clear();
        return;
    }
    switch (f.valueClass()) {
    case dataset::ValueClass::Text: f.setAsString(v.toString()); break;
    case dataset::ValueClass::Integer: f.setAsInteger(v.toLongLong()); break;
    case dataset::ValueClass::Number: f.setAsFloat(v.toDouble()); break;
    case dataset::ValueClass::Boolean: f.setAsBoolean(v.toBool()); break;
    default: f.clear(); break;
    }
}

// Tokens of a "."-framed list (".R12.I5." gives R12 and I5).
QStringList tokens(const QString& lista)
{
    return lista.split(u'.', Qt::SkipEmptyParts);
}

int intDe(const DataSet& ds, int pos, int field)
{
    return ds.rowAt(pos).value(field).toInt();
}

// The ids of the first field of a table.
QSet<int> ids(const DataSet& ds)
{
    QSet<int> result;
    for (int p = 0; p < ds.recordCount(); ++p)
        result.insert(intDe(ds, p, 0));
    return result;
}

// Values of column `valor` of the rows whose column `clave` is id, in the
// table's order.
QHash<int, QList<int>> agrupa(const DataSet& ds, int clave, int valor)
{
    // With RecGru rows (7, 2) and (9, 2), agrupa(RecGru, 1, 0) gives 2 -> [7, 9]. An id without
    // rows has no entry, and value() then returns an empty list.
    QHash<int, QList<int>> result;
    for (int p = 0; p < ds.recordCount(); ++p)
        result[intDe(ds, p, clave)].append(intDe(ds, p, valor));
    return result;
}

} // namespace

TVM7::TVM7()
{
    // The tables must exist before preparaVistasNut, which opens its views on Nut.
    for (int i = 0; i < NumTablas; ++i)
        creaVacia(i);
    preparaVistasNut();
    CcaClear();
    Piramide_Borrar();
}

const QStringList& TVM7::NombresDeTablas()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Disposicion& d : disposiciones())
            n << d.nombre;
        return n;
    }();
    return names;
}

DataSet& TVM7::tablaDeIndice(int i)
{
    // Same order as construyeDisposiciones; a table placed elsewhere would be created with another
    // table's columns and read from another table's header slot.
    DataSet* all[NumTablas] = {&Rec, &Gru, &Sit, &RecGru, &Fam, &Ing, &Pal, &RecPal,
                               &IngFam, &RecIng, &Nut, &SitCon, &IngEqu, &Equ, &Irn, &Dic};
    return *all[i];
}

DataSet* TVM7::Tabla(const QString& nombre)
{
    // Case is ignored, so "rec" finds Rec. An unknown name gives a null pointer, which the caller
    // has to test.
    for (int i = 0; i < NumTablas; ++i)
        if (NombresDeTablas()[i].compare(nombre, Qt::CaseInsensitive) == 0)
            return &tablaDeIndice(i);
    return nullptr;
}

// Gives table i the module's own layout without rows, whatever it held before. Loading uses it for
// tables not stored in the file, as the start of a copy and to drop a table that failed halfway.
void TVM7::creaVacia(int i)
{
    const Disposicion& d = disposiciones()[i];
    DataSet& t = tablaDeIndice(i);
    // The table is closed first, since its field definitions are about to be replaced.
    if (t.active())
        t.close();
    t.clearFieldDefs();
    for (const Columna& c : d.columnas)
        t.addFieldDef(c.nombre, c.tipo, c.tamano);
    t.createDataSet();
    if (!d.indice.isEmpty()) {
        // A table is recreated on every load, so the index definition may already be there and is
        // then only selected again.
        if (!t.hasIndexDef(QStringLiteral("Indice")))
            t.addIndexDef(QStringLiteral("Indice"), d.indice, {}, d.indiceSinMayusculas);
        t.setIndexName(QStringLiteral("Indice"));
    }
}

// ------------------------------------------------------------ file

bool TVM7::CargarBanco(const QString& fichero)
{
    // Starts as zeros, so slots that a short file does not reach count as tables that are not
    // stored.
    std::array<qint32, HeaderEntries> cabecera{};
    SoloLectura = !(QFileInfo(fichero).permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteUser));
    QFile file(fichero);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fichero, file.errorString()));
    const QByteArray bytes = file.read(HeaderBytes);
    // Only whole 4-byte entries are taken: if 10 bytes were read, i = 0 and i = 1 pass (4 and 8),
    // while i = 2 would need 12.
    for (int i = 0; i < HeaderEntries && (i + 1) * 4 <= bytes.size(); ++i)
        cabecera[size_t(i)] = qFromLittleEndian<qint32>(bytes.constData() + i * 4);

    for (int i = 0; i < NumTablas; ++i) {
        // A position of 0 means that the file holds no such table, and it becomes an empty one.
        if (cabecera[size_t(i)] == 0)
            creaVacia(i);
        else
            cargaTabla(i, file, cabecera[size_t(i)]);
    }
    // Reached only when no table has thrown, so the bank's name and the cleared Modificado belong
    // to a complete load.
    BancoActual = fichero;
    Modificado = false;
    // The formats come from Nut, which is loaded after Rec and Ing, so they cannot be prepared
    // inside the loop.
    CargaFormatos(Rec);
    CargaFormatos(Ing);
    CargaFormatos(Irn);
    // Loading has closed and recreated Nut, so the views are cloned again from the new one.
    preparaVistasNut();
    return true;
}

// Loads one table in three steps: it reads the stream into a temporary table, checks its columns
// against the layout, then copies the rows. A failure in any of them leaves table i empty and
// reaches the caller as an AppError naming the table and the file.
void TVM7::cargaTabla(int i, QFile& file, qint32 posicion)
{
    const QString nombre = NombresDeTablas()[i];
    // Empties the table before building the error, so a partly copied table is not left behind. It
    // returns the error, and the call site throws it.
    const auto danada = [&](const QString& porQue) {
        creaVacia(i);
        return AppError(QStringLiteral("EL banco de datos no se ha podido cargar: la tabla \"%1\" de \"%2\" está dañada (%3).")
                            .arg(nombre, QFileInfo(file.fileName()).fileName(), porQue));
    };
    // A stream can start neither inside the header nor at or past the end of the file; negative
    // positions fail the first test.
    if (posicion < HeaderBytes || posicion >= file.size() || !file.seek(posicion))
        throw danada(QStringLiteral("posición %1 fuera del fichero").arg(posicion));
    DataSet leida;
    try {
        codec->read(file, leida);
    } catch (const TableStreamError& e) {
        throw danada(e.message());
    }
    // A stored table must have every column of the module's layout; the
    // older layouts named by seAdapta are brought up to it.
    QString falta;
    // The search stops at the first missing column in layout order. Extra columns in the stream
    // are not looked for, and the copy by name passes over them.
    for (const Columna& c : disposiciones()[i].columnas)
        if (!leida.findField(c.nombre)) {
            falta = QStringLiteral("%1: Field '%2' not found").arg(nombre, c.nombre);
            break;
        }
    if (!falta.isEmpty() && !seAdapta(falta))
        throw danada(falta);
    // A value may still be refused while it is copied; the rows already added are then dropped by
    // danada.
    try {
        copiaPorNombre(leida, i, !falta.isEmpty());
    } catch (const Q11Error& e) {
        throw danada(e.message());
    }
}

// Rebuilds table i from the rows of another table, matching columns by name, so the order of
// columns in the stream does not matter. Progress is reported only for tables brought up from an
// older layout, and only when a progress callback is set.
void TVM7::copiaPorNombre(DataSet& origen, int i, bool conProgreso)
{
    const QString nombre = NombresDeTablas()[i];
    creaVacia(i);
    DataSet& destino = tablaDeIndice(i);
    // Each column of the layout from the stream's column of that name.
    QList<int> desde;
    // desde[f] is the source position of destination column f, or -1 if the source lacks it.
    // Working this out once spares a search by name for every row.
    for (int f = 0; f < destino.fieldCount(); ++f) {
        const dataset::Field* o = origen.findField(destino.field(f).fieldName());
        desde << (o ? o->index() : -1);
    }
    const int total = origen.recordCount();
    QElapsedTimer reloj;
    reloj.start();
    // Starting at -250 makes the first row report at once: 0 - (-250) already reaches the 250 ms
    // step.
    qint64 ultimo = -250;
    const bool mostrar = conProgreso && progreso;
    if (mostrar)
        progreso(QStringLiteral("Añadiendo Campos en la tabla \"%1\".").arg(nombre));
    dataset::ControlsDisabled quieto(destino);
    for (int p = 0; p < total; ++p) {
        // The clock limits the reports to one every 250 ms, so a large table is not slowed by one
        // message per row.
        if (mostrar && reloj.elapsed() - ultimo >= 250) {
            ultimo = reloj.elapsed();
            // The percentage is a whole number rounded down: for p = 49 of 200 rows, 50 * 100 /
            // 200 gives 25.
            progreso(QStringLiteral("Añadiendo Campos en la tabla \"%1\".\n\n%2 de %3  (%4%)\n\nEspere...")
                         .arg(nombre, QLocale(QLocale::Spanish).toString(p + 1), QLocale(QLocale::Spanish).toString(total))
                         .arg(total ? (p + 1) * 100 / total : 100));
        }
        const dataset::DataRow& row = origen.rowAt(p);
        destino.append();
        // Columns without a source are skipped and keep what append gave them.
        for (int f = 0; f < desde.size(); ++f)
            if (desde[f] >= 0)
                setVariant(destino.field(f), row.value(desde[f]));
        destino.post();
    }
    destino.first();
    if (mostrar)
        progreso(QString());
}

// Writes the whole bank to the given file, or to the current one when the name is empty. QSaveFile
// works on a temporary file and replaces the target only on commit, so a save that throws before
// then leaves the earlier file as it was.
bool TVM7::GrabarBanco(const QString& fichero)
{
    const QString destino = fichero.isEmpty() ? BancoActual : fichero;
    QSaveFile file(destino);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(destino, file.errorString()));
    // Zeros hold the header's place, because the table positions are known only once the tables
    // are written.
    file.write(QByteArray(HeaderBytes, '\0'));
    SoloLectura = false;
    QByteArray cabecera(HeaderBytes, '\0');
    for (int i = 0; i < NumTablas; ++i) {
        // Each table's position is noted just before it is written; table 2 has its entry at byte
        // 8. Even empty tables are written, so a saved bank has no zero entries and the first
        // table starts right at HeaderBytes.
        qToLittleEndian<qint32>(qint32(file.pos()), cabecera.data() + i * 4);
        codec->write(file, tablaDeIndice(i));
    }
    // The finished header replaces the zeros at the start. commit also returns false when an
    // earlier write failed, which is why the writes above are not tested one by one.
    if (!file.seek(0) || file.write(cabecera) != HeaderBytes || !file.commit())
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(destino, file.errorString()));
    BancoActual = destino;
    Modificado = false;
    return true;
}

// ------------------------------------------------------------ repair

bool TVM7::existeId(DataSet& tabla, int id)
{
    for (int p = 0; p < tabla.recordCount(); ++p)
        if (intDe(tabla, p, 0) == id)
            return true;
    return false;
}

// Removes references to ids that do not exist and returns a report with one CRLF-ended line per
// finding, empty if there was none. Situations are mended by cutting tokens from their lists,
// while link tables lose the whole row. SitCon is emptied and the retired nutrients go last.
QString TVM7::Revisar()
{
    QString informe;
    // The ids are collected once, so each check is a set lookup instead of a table scan. Nut is
    // the only one of these tables to lose rows here, and that happens after the last use of its
    // set.
    const QSet<int> fam = ids(Fam), ing = ids(Ing), gru = ids(Gru), pal = ids(Pal), rec = ids(Rec), sit = ids(Sit),
                    nut = ids(Nut), equ = ids(Equ);

    // Situation exclusions, then situation conditions.
    for (const bool condiciones : {false, true}) {
        const QString campo = condiciones ? QStringLiteral("Condiciones") : QStringLiteral("Exclusiones");
        for (Sit.first(); !Sit.eof(); Sit.next()) {
            const int propio = Sit.fieldByName(u"ID").asInteger();
            const QString nombreSit = Sit.fieldByName(u"Nombre").asString();
            QString lista = Sit.fieldByName(campo).asString();
            bool cambiada = false;
            // The loop runs over a separate list of tokens, so cutting text from lista does not
            // disturb it.
            for (const QString& token : tokens(lista)) {
                QString id;
                bool encontrado = false;
                bool circular = false;
                if (condiciones) {
                    // The id lies between the first character and the bar: in "X12|3" the bar is
                    // at 3, and mid(1, 2) gives "12". Without a bar the length is -1 and the rest
                    // of the token is taken.
                    const qsizetype bar = token.indexOf(u'|');
                    id = token.mid(1, bar < 0 ? -1 : bar - 1);
                    encontrado = nut.contains(id.toInt()) && !id.isEmpty();
                } else {
                    id = token.mid(1, 99);
                    const int n = id.toInt();
                    // The letter chooses the table in which the id must exist. A letter not listed
                    // here counts as not found, so its token is removed.
                    switch (token.front().toLatin1()) {
                    case 'F': encontrado = fam.contains(n); break;
                    case 'I': encontrado = ing.contains(n); break;
                    case 'G': encontrado = gru.contains(n); break;
                    case 'P': encontrado = pal.contains(n); break;
                    case 'R': encontrado = rec.contains(n); break;
                    // A situation may not exclude itself, even though its own id exists.
                    case 'S': encontrado = n != propio && sit.contains(n); break;
                    default: break;
                    }
                    // The report calls any token naming the situation's own id circular.
                    circular = id == QString::number(propio);
                }
                if (encontrado)
                    continue;
                // Exactly this token goes, with its leading dot.
                const QString marcado = u'.' + token + u'.';
                // The dots on both sides keep I5 from matching within I55. In ".R12.I5.G3." the
                // match is at 4, and removing 3 characters leaves ".R12.G3.", where the dot after
                // I5 now opens the next token.
                const qsizetype at = lista.indexOf(marcado);
                if (at >= 0)
                    lista.remove(at, token.size() + 1);
                cambiada = true;
                informe += QStringLiteral("Se elimina el parametro \"%1\" de la SIT \"%2\" por %3.\r\n")
                               .arg(id, nombreSit,
                                    circular ? QStringLiteral("referencia circular al mismo")
                                             : QStringLiteral("ID desconocido"));
            }
            // The record is posted once, after all its tokens, and only if one of them was
            // rejected.
            if (cambiada) {
                Sit.edit();
                Sit.fieldByName(campo).setAsString(lista);
                Sit.post();
                Modificado = true;
            }
        }
    }

    // Link tables: a row with a broken reference is deleted.
    const auto revisaEnlace = [&](DataSet& t, const QSet<int>& a, const QSet<int>& b, const QString& textoA,
                                  const QString& textoB) {
        // Expects the two references in fields 0 and 1, with the id sets and texts given in that
        // same order. A row with both references broken adds two lines to the report but is
        // deleted once.
        t.first();
        while (!t.eof()) {
            const int idA = t.field(0).asInteger();
            const int idB = t.field(1).asInteger();
            QString lineas;
            if (!a.contains(idA))
                lineas += textoA.arg(idA);
            if (!b.contains(idB))
                lineas += textoB.arg(idB);
            if (lineas.isEmpty()) {
                t.next();
                continue;
            }
            informe += lineas;
            // next() is not called after a removal: the loop goes on to test the row that is now
            // current, which would otherwise be skipped.
            t.remove();
            Modificado = true;
            if (t.isEmpty())
                break;
        }
    };
    revisaEnlace(IngFam, ing, fam,
                 QStringLiteral("En INGFAM se elimina un registro por hacer referencia al ingrediente desconocido \"%1\".\r\n"),
                 QStringLiteral("En INGFAM se elimina un registro por hacer referencia a la familia con ID desconocido \"%1\".\r\n"));
    revisaEnlace(RecGru, rec, gru, QStringLiteral("En RECGRU se borra reg por ID Receta \"%1\".\r\n"),
                 QStringLiteral("En RECGRU se borra reg por ID Grupo \"%1\".\r\n"));
    revisaEnlace(RecPal, rec, pal, QStringLiteral("En RECPAL se borra reg por ID Receta \"%1\".\r\n"),
                 QStringLiteral("En RECPAL se borra reg por ID Palabra \"%1\".\r\n"));
    revisaEnlace(RecIng, rec, ing, QStringLiteral("En RECING se borra reg por ID Receta \"%1\".\r\n"),
                 QStringLiteral("En RECING se borra reg por ID Ingrediente \"%1\".\r\n"));
    revisaEnlace(IngEqu, ing, equ,
                 QStringLiteral("En INGEQU se elimina un registro por hacer referencia al ingrediente desconocido \"%1\".\r\n"),
                 QStringLiteral("En INGEQU se elimina un registro por hacer referencia a la equivalencia con ID desconocido \"%1\".\r\n"));

    // The rows are dropped without being checked. Testing for an empty table first keeps a second
    // run from reporting it or setting Modificado again.
    if (!SitCon.isEmpty()) {
        SitCon.emptyDataSet();
        informe += QStringLiteral("Se vació el fichero SITCON.\r\n");
        Modificado = true;
    }
    // One pass over Nut for each retired id, left at the first match because the removal moves the
    // cursor the inner loop depends on.
    for (const int id : NutrientesRetirados) {
        for (Nut.first(); !Nut.eof(); Nut.next())
            if (Nut.field(0).asInteger() == id) {
                Nut.remove();
                informe += QStringLiteral("Se borro nutriente con ID \"%1\".\r\n").arg(id);
                Modificado = true;
                break;
            }
    }
    // Modificado may also stem from earlier edits; the views are then rebuilt without need, which
    // does no more than repeat the cloning.
    if (Modificado)
        preparaVistasNut();
    return informe;
}

// ------------------------------------------------------------ exclusions

QString TVM7::ExclusionesImplicitas(const QString& explicitas)
{
    // The link tables are turned round into maps from the excluded thing to its recipes or
    // ingredients, so the expansion below does not scan them for every token.
    const QHash<int, QList<int>> recetasDeGrupo = agrupa(RecGru, 1, 0);
    const QHash<int, QList<int>> recetasConIngrediente = agrupa(RecIng, 1, 0);
    const QHash<int, QList<int>> ingredientesDeFamilia = agrupa(IngFam, 1, 0);
    const QHash<int, QList<int>> recetasDePalabra = agrupa(RecPal, 1, 0);
    QHash<int, QList<int>> recetasPrincipales;
    const int idIngrediente = Rec.fieldByName(u"IdIngrediente").index();
    for (int p = 0; p < Rec.recordCount(); ++p)
        recetasPrincipales[intDe(Rec, p, idIngrediente)].append(intDe(Rec, p, 0));
    QHash<int, QString> exclusionesDeSit;
    const int exclusiones = Sit.fieldByName(u"Exclusiones").index();
    for (int p = 0; p < Sit.recordCount(); ++p)
        exclusionesDeSit.insert(intDe(Sit, p, 0), Sit.rowAt(p).value(exclusiones).toString());

    // The opening dot gives every token a dot on both sides, which the duplicate test in anade
    // relies on.
    QString result = QStringLiteral(".");
    // Adds the token; false when it was there already (it is then not expanded again).
    const auto anade = [&](QChar letra, int id) {
        const QString token = letra + QString::number(id);
        // Searching with both dots keeps R1 from being taken for present when only R12 is.
        if (result.contains(u'.' + token + u'.'))
            return false;
        result += token + u'.';
        return true;
    };
    // Adds a token and what follows from it. If family 3 holds ingredient 5, which recipe 8
    // contains, ".F3." grows to ".F3.I5.R8.". A std::function is used because the lambda calls
    // itself for families and situations.
    std::function<void(QChar, int)> procesa = [&](QChar letra, int id) {
        switch (letra.toLatin1()) {
        case 'R':
            anade(letra, id);
            break;
        case 'G':
            if (anade(letra, id))
                for (int r : recetasDeGrupo.value(id))
                    anade(u'R', r);
            break;
        case 'I':
            // The flag narrows the recipes to those whose own IdIngrediente is this ingredient;
            // otherwise any recipe listing it in RecIng is excluded.
            if (anade(letra, id))
                for (int r : ExcluirSoloIngredientePrincipal ? recetasPrincipales.value(id) : recetasConIngrediente.value(id))
                    anade(u'R', r);
            break;
        case 'F':
            if (anade(letra, id))
                for (int i : ingredientesDeFamilia.value(id))
                    procesa(u'I', i);
            break;
        case 'P':
            if (anade(letra, id))
                for (int r : recetasDePalabra.value(id))
                    anade(u'R', r);
            break;
        case 'S':
            // Situations can name one another. The recursion ends because a token already in the
            // result is not expanded again: S1 naming S2 and S2 naming S1 adds each once.
            if (anade(letra, id))
                for (const QString& t : tokens(exclusionesDeSit.value(id)))
                    procesa(t.front(), t.mid(1).toInt());
            break;
        default:
            break;
        }
    };
    // Empty parts were dropped by tokens, so front() has a character to read. An empty input gives
    // just ".".
    for (const QString& t : tokens(explicitas))
        procesa(t.front(), t.mid(1).toInt());
    return result;
}

// ------------------------------------------------------------ nutrients

void TVM7::CargaFormatos(DataSet& tabla)
{
    // Keyed by the lower-case Campo, because column names are matched without regard to case. If
    // several nutrients name the same column, the first in Nut's current order wins.
    QHash<QString, vm7::FormatoColumna> porCampo;
    for (int p = 0; p < Nut.recordCount(); ++p) {
        const dataset::DataRow& row = Nut.rowAt(p);
        const QString campo = row.value(2).toString().toLower();
        if (!campo.isEmpty() && !porCampo.contains(campo))
            porCampo.insert(campo, {row.value(3).toString(), row.value(1).toString()});
    }
    // Kept by the table's address, so FormatoDe must be asked with the same DataSet object. The
    // old entries are cleared first, so formats of a previous bank do not linger.
    QHash<QString, vm7::FormatoColumna>& formatos = m_formatos[&tabla];
    formatos.clear();
    for (int f = 0; f < tabla.fieldCount(); ++f) {
        const QString nombre = tabla.field(f).fieldName();
        const auto it = porCampo.constFind(nombre.toLower());
        if (it != porCampo.cend())
            formatos.insert(nombre.toLower(), *it);
    }
}

vm7::FormatoColumna TVM7::FormatoDe(const DataSet& tabla, const QString& columna) const
{
    // A table or column without a format yields a default FormatoColumna, not an error.
    return m_formatos.value(&tabla).value(columna.toLower());
}

// Takes n.Id as input and fills in the rest from the matching row of Nut. If the id is unknown the
// other fields set here are cleared, while the Id stays, so a later call can fill them again.
void TVM7::CargaNutriente(vm7::tRegNut& n)
{
    for (int p = 0; p < Nut.recordCount(); ++p) {
        const dataset::DataRow& row = Nut.rowAt(p);
        if (row.value(0).toInt() != n.Id)
            continue;
        n.Nombre = row.value(1).toString();
        n.Campo = row.value(2).toString();
        n.Formato = row.value(3).toString();
        n.Recomendado = row.value(5).toDouble();
        const double fin = row.value(6).toDouble();
        // A scale end that is missing, 0 or negative is replaced, since 0 is not a usable end:
        // nutrient 1 gets 5000 and the others 1000.
        n.FinEscala = fin > 0 ? fin : (n.Id == 1 ? 5000 : 1000);
        return;
    }
    n.Nombre.clear();
    n.Campo.clear();
    n.Formato.clear();
    n.Recomendado = 0;
    n.FinEscala = 0;
}

int TVM7::AgregarNutriente(const QString& nombre)
{
    // A name already in use, in whatever case, leaves both tables unchanged; the name also becomes
    // a column of Ing, where it has to be unique.
    for (int p = 0; p < Nut.recordCount(); ++p)
        if (Nut.rowAt(p).value(1).toString().compare(nombre, Qt::CaseInsensitive) == 0)
            return 0;
    const int id = NextId(Nut);
    Nut.append();
    Nut.fieldByName(u"Id").setAsInteger(id);
    Nut.fieldByName(u"Nombre").setAsString(nombre);
    Nut.fieldByName(u"Campo").setAsString(nombre);
    Nut.fieldByName(u"Formato").setAsString(QStringLiteral("#,##0.00 mg"));
    Nut.fieldByName(u"FinEscala").setAsFloat(1000);
    Nut.fieldByName(u"Decimales").setAsInteger(2);
    Nut.fieldByName(u"Unidades").setAsString(QStringLiteral("mg"));
    Nut.fieldByName(u"Orden").setAsInteger(999);
    Nut.post();

    // `Ing` gains a float column named after the nutrient, after all the
    // others; its rows are carried over in memory, columns by position.
    std::vector<dataset::DataRow> filas;
    // The rows, the field definitions and the index name are copied out before the table is
    // closed, because all three are needed to rebuild it.
    for (int p = 0; p < Ing.recordCount(); ++p)
        filas.push_back(Ing.rowAt(p));
    const QList<dataset::FieldDef> defs = Ing.fieldDefs();
    const QString indice = Ing.indexName();
    Ing.close();
    Ing.clearFieldDefs();
    for (const dataset::FieldDef& d : defs)
        Ing.addFieldDef(d.name, d.type, d.size, d.kind);
    // Placed last so the old columns keep their positions, on which the copy below and other reads
    // by position depend.
    Ing.addFieldDef(nombre, FieldType::Float);
    Ing.createDataSet();
    {
        dataset::ControlsDisabled quieto(Ing);
        for (const dataset::DataRow& row : filas) {
            Ing.append();
            // row.size() is the old column count, so the new nutrient column is not assigned in
            // the existing rows.
            for (int f = 0; f < row.size(); ++f)
                setVariant(Ing.field(f), row.value(f));
            Ing.post();
        }
    }
    if (!indice.isEmpty())
        Ing.setIndexName(indice);
    Ing.first();
    // Nut has gained a row, so its two sorted views are opened again.
    preparaVistasNut();
    return 0;
}

// Looks up the text for a key in Dic. The key is trimmed and encoded, the matching row supplies
// the text, and line breaks are decoded at the end. Without a match the default is returned, or
// the key if there is no default.
QString TVM7::Tra(const QString& key, const QString& def)
{
    // These keys bypass the dictionary altogether, so they are neither looked up nor added to it.
    if (!Dic.active() || key.isEmpty() || key.contains(QStringLiteral("aa"), Qt::CaseInsensitive) || key.startsWith(u'*'))
        return def.isEmpty() ? key : def;
    QString k = key;
    for (const char* tail : {"\n ", "\r "})
        if (k.endsWith(QLatin1String(tail)))
            k.chop(2);
    // One pass strips a usual line ending: "Hola\r\n" does not end in CR, then loses LF, then
    // loses the CR left at the end.
    for (const char c : {'\r', '\n', '\r'})
        if (k.endsWith(QLatin1Char(c)))
            k.chop(1);
    // Dic holds line breaks as the visible marks <13> and <10>, so a key has to be encoded before
    // it can match.
    const auto codifica = [](QString s) {
        s.replace(u'\r', QStringLiteral("<13>"));
        s.replace(u'\n', QStringLiteral("<10>"));
        return s;
    };
    k = codifica(k);
    QString d = def.isEmpty() ? k : codifica(def);
    QString result;
    bool found = false;
    for (int p = 0; p < Dic.recordCount(); ++p)
        if (Dic.rowAt(p).value(0).toString().compare(k, Qt::CaseInsensitive) == 0) {
            const QString texto = Dic.rowAt(p).value(1).toString();
            // An entry with an empty text counts as found and shows its key, so it is not added a
            // second time.
            result = texto.isEmpty() ? k : texto;
            found = true;
            break;
        }
    if (!found) {
        // With the debug option and a writable bank, unknown keys are collected in Dic together
        // with their default text. Otherwise a lookup leaves the bank untouched.
        if (IsDebugOption() && !SoloLectura) {
            Dic.append();
            Dic.field(0).setAsString(k);
            Dic.field(1).setAsString(d);
            Dic.post();
            Modificado = true;
        }
        result = d;
    }
    result.replace(QStringLiteral("<13>"), QStringLiteral("\r"));
    result.replace(QStringLiteral("<10>"), QStringLiteral("\n"));
    return result;
}

// ------------------------------------------------------------ conditions

void TVM7::CcaAdd(int nutId, int hora, double min, double max)
{
    // Nutrient and hour together identify a condition: adding the same pair again replaces its
    // limits, while another hour makes a new entry.
    auto it = std::find_if(CCA.begin(), CCA.end(), [&](const vm7::tCcaReg& c) { return c.Nut.Id == nutId && c.Hora == hora; });
    if (it == CCA.end()) {
        CCA.emplace_back();
        // emplace_back may move the elements and invalidate the iterator, so it is taken afresh.
        it = CCA.end() - 1;
    }
    it->Hora = hora;
    it->Min = min;
    it->Max = max;
    it->Nut.Id = nutId;
    CargaNutriente(it->Nut);
}

void TVM7::CcaKill(int i)
{
    // An index outside the list is ignored, including the -1 that CcaFind returns. Erasing moves
    // later conditions down by one, so indexes kept from before no longer fit.
    if (i >= 0 && i < int(CCA.size()))
        CCA.erase(CCA.begin() + i);
}

int TVM7::CcaFind(int nutId) const
{
    // Finds the first condition for the nutrient at whatever hour; there may be others further on.
    for (size_t i = 0; i < CCA.size(); ++i)
        if (CCA[i].Nut.Id == nutId)
            return int(i);
    return -1;
}

void TVM7::CcaRefresh()
{
    // Only the nutrient data is read again; the hour and limits of each condition stay as they
    // are.
    for (vm7::tCcaReg& c : CCA)
        CargaNutriente(c.Nut);
}

int TVM7::NextId(DataSet& tabla)
{
    // Ids 3 and 8 give 9, and an empty table gives 1. Gaps are not filled, and the id is not
    // reserved until a row using it is posted.
    int max = 0;
    for (int p = 0; p < tabla.recordCount(); ++p)
        max = std::max(max, intDe(tabla, p, 0));
    return max + 1;
}

void TVM7::preparaVistasNut()
{
    for (auto [vista, orden] : {std::pair{&NutXCampo, "Campo"}, std::pair{&NutXOrden, "Orden"}}) {
        // A view still open from an earlier call is closed before it is cloned again. The sort
        // order is set afterwards, on the new clone.
        if (vista->active())
            vista->close();
        vista->cloneCursor(Nut);
        vista->setIndexFieldNames(QString::fromLatin1(orden));
    }
}
