/*
 * Turns two USDA text distributions, the SR 2016 file and the FoodData Central CSV files, into
 * SQLite caches beside them and sets their values against a food bank. A folder's first opening
 * parses the text into a part file that takes the cache's name only when complete; later openings
 * use a readable cache without looking at the text. From there values go to the bank either as a
 * comparison that writes nothing or as a mass update posted through the editing engine. Names are
 * cleaned before their translations are looked up. Queries on either class need an Abrir that
 * returned true.
 */
#include "foodbank/UsdaConverters.h"

#include "core/Errors.h"
#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace Usda {

namespace {

// A text to look for in a USDA name. The lists mix exact-case and case-blind searches, so the
// choice travels with each entry.
struct Marca
{
    const char* texto;
    bool mayusculas; // letter case counts
};

// Step 1: cut after the marker's first character.
const QList<Marca>& marcasCorte()
{
    // Built once, at first use, and applied in this order, each marker to what the earlier ones
    // left, so a new entry can change what the ones after it still find.
    static const QList<Marca> l = [] {
        QList<Marca> m;
        for (const char* s : {" NFY", " (", " (ER", " (AL", " (CA", " (ES"})
            m.append({s, true});
        for (const char* s : {" (WAVE", ", CY", ", C00"})
            m.append({s, false});
        for (const char* s : {" (36", " - NF", ", 11F", ", NF", ",  NF", ", AMERICAS CHOICE", ", FOOD",
                              ", GREAT VALUE", ", 1", ", 2", ", 3", ", 4", ", 5", ", 6", ", 7", ", 8", ", 9", ", 0",
                              " - CA", " - GA", " - KY", " - AZ", ", animal", ", TOSTITOS", ", SAFEWAY", ", KRAFT",
                              "KRAFT", ", SARA LEE", ", FRENCHS", ", TILLAMOOK", ", LUCERNE"})
            m.append({s, true});
        for (const char* s : {", sKROGER", ", SARGENTO", ", store brand", ", producer", ", DANNON", ", CRACKER BARREL",
                              ", KROGER", ",  STARKIST", ", package", ", STROEHMANN", ", DANNON", ", VLASIC",
                              ", CLAUSEN", ", SKIPPY", ", LAND-", " CABOT", ", CHOBANI", ", Regions 2", ", Regions 1"})
            m.append({s, false});
        return m;
    }();
    return l;
}

// Step 2: cut before the marker (case ignored).
const QStringList& marcasAntes()
{
    static const QStringList l{QStringLiteral("BUMBLEBEE"), QStringLiteral("CHICKEN OF"), QStringLiteral(", comp"),
                               QStringLiteral(", NATURES"), QStringLiteral(", ALEXIA"), QStringLiteral(", ORE-IDA"),
                               QStringLiteral(", JIF"), QStringLiteral(", C9"), QStringLiteral(", block/chunk"),
                               QStringLiteral(", PEPPERIDGE")};
    return l;
}

// Step 4: removed wherever they are.
const QList<Marca>& marcasQuitar()
{
    static const QList<Marca> l = [] {
        QList<Marca> m;
        for (const char* s : {", Region 1", ", Region 2", ", Region 3", ", Region 4", ", Region 5", ", Region 6",
                              ", Pass 1", ", Pass 2", ", Pass 3"})
            m.append({s, true});
        for (const char* s : {", n/a", ", Yes", ", LOT1", ", LOT2", ", LOT3", ", LOT 1", ", LOT 2", ", LOT 3"})
            m.append({s, false});
        return m;
    }();
    return l;
}

// Cuts at the first occurrence and keeps the marker's first character before trimming. A leading
// space then goes with the trim, but a comma stays: "Yogurt, DANNON" cut at ", DANNON" gives
// "Yogurt,", and LimpiaNombreUSDA drops that comma at its end. Without the marker s is left as it
// was, untrimmed.
void cortaEn(QString& s, const QString& marca, Qt::CaseSensitivity cs)
{
    const qsizetype p = s.indexOf(marca, 0, cs);
    if (p >= 0)
        s = s.left(p + 1).trimmed();
}

// A file that cannot be opened gives an empty list, the same as an empty file. When only one file
// of a translation pair is missing, Traduce notices it by the different line counts.
QStringList leeLineas(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    QStringList l;
    while (!in.atEnd())
        l << in.readLine();
    // Only trailing empty lines go. Inner ones must stay, because the two lists of a translation
    // are paired by line position.
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Takes one pair of tildes off a text field of the SR format, so "~203~" gives "203". The size
// test keeps a lone "~", which both starts and ends the text, from being taken for a pair.
QString quitaMarco(QString s)
{
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(u'~') && s.endsWith(u'~'))
        s = s.mid(1, s.size() - 2);
    return s;
}

// A cache is built in a file of its own ("parte"): a finished build
// replaces the cache and is opened, a cancelled one is removed. True when
// the cache is open.
bool TerminarCache(db::Database& db, const QString& parte, const QString& cache, bool cancelado)
{
    if (cancelado) {
        QFile::remove(parte);
        return false;
    }
    // QFile::rename does not overwrite, so the callers remove an unusable cache before building.
    // They also build inside a block of their own, so that the building connection is out of scope
    // before the file is renamed and reopened.
    QFile::rename(parte, cache);
    db.open(cache);
    return true;
}

} // namespace

// Reads the first three '^' fields: "~01001~^~203~^0.85" gives food 1001, nutrient 203 and amount
// 0.85, and further fields are ignored. A line with fewer fields, or with one of the three not a
// number, gives nullopt, which the import skips.
std::optional<ValorSR> LeeLineaNutData(const QString& linea)
{
    const QStringList f = linea.split(u'^');
    if (f.size() < 3)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    ValorSR v;
    v.idUsa = quitaMarco(f[0]).toInt(&ok1);
    v.idNut = quitaMarco(f[1]).toInt(&ok2);
    v.cantidad = quitaMarco(f[2]).toDouble(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    return v;
}

// Splits one whole record, which may contain line breaks inside quotes; those are kept, while
// breaks outside quotes are dropped. The result has at least one field, since the last one is
// added without a comma after it: "a," gives "a" and an empty field.
QStringList LeeLineaCsv(const QString& linea)
{
    QStringList campos;
    QString actual;
    bool entreComillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea[i];
        if (entreComillas) {
            if (c == u'"') {
                // Inside quotes a doubled quote stands for one quote character, so the second is
                // skipped and the field stays open. A single quote closes it.
                if (i + 1 < linea.size() && linea[i + 1] == u'"') {
                    actual += u'"';
                    ++i;
                } else {
                    entreComillas = false;
                }
            } else {
                actual += c;
            }
        } else if (c == u'"') {
            entreComillas = true;
        } else if (c == u',') {
            campos << actual;
            actual.clear();
        } else if (c != u'\r' && c != u'\n') {
            actual += c;
        }
    }
    campos << actual;
    return campos;
}

// Reduces a USDA description to the form used in the translation lists, so the steps and their
// order decide which names match. For example, "Milk, whole, 3.25% milkfat" is cut at ", 3" to
// "Milk, whole," and ends as "Milk, whole".
QString LimpiaNombreUSDA(const QString& descripcion)
{
    QString s = descripcion.trimmed();
    for (const Marca& m : marcasCorte())
        cortaEn(s, QString::fromLatin1(m.texto), m.mayusculas ? Qt::CaseSensitive : Qt::CaseInsensitive);
    for (int vez = 0; vez < 3; ++vez)
        for (const QString& m : marcasAntes()) {
            // These cuts leave nothing of the marker, so a name that begins with one, such as
            // "BUMBLEBEE", becomes empty.
            const qsizetype p = s.indexOf(m, 0, Qt::CaseInsensitive);
            if (p >= 0)
                s = s.left(p).trimmed();
        }
    cortaEn(s, QStringLiteral("-- NF"), Qt::CaseSensitive);
    cortaEn(s, QStringLiteral("-NF"), Qt::CaseSensitive);
    // Here only the marker goes and the text after it stays: "Beef, Pass 1, raw" becomes "Beef,
    // raw". No trim follows, so a space can be left at the end, which is why the next test looks
    // for " - " with its final space.
    for (const Marca& m : marcasQuitar())
        s.remove(QString::fromLatin1(m.texto), m.mayusculas ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (s.endsWith(QStringLiteral(" - "), Qt::CaseInsensitive))
        s = s.left(s.size() - 3).trimmed();
    if (s.endsWith(QStringLiteral(" -")))
        s = s.left(s.size() - 2).trimmed();
    if (s.endsWith(u','))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

// Gives the translation of each description whose cleaned name is a line of a source list, keyed
// by the same id; descriptions without a match are absent from the result. When several lists hold
// a name, the later list wins, because its insert replaces the earlier one.
QHash<qint64, QString> Traduce(const QHash<qint64, QString>& descripciones,
                               const QList<QPair<QStringList, QStringList>>& listas)
{
    QHash<qint64, QString> r;
    for (const auto& [ingles, espanol] : listas) {
        // Lines are paired by number, so one line too many or too few would shift translations
        // onto the wrong foods. The whole translation is refused instead.
        if (ingles.size() != espanol.size())
            throw AppError(QStringLiteral("E262 Número de lineas diferente. %1:%2").arg(ingles.size()).arg(espanol.size()));
        QHash<QString, int> linea;
        for (int k = int(ingles.size()) - 1; k >= 0; --k)
            linea.insert(ingles[k].trimmed().toCaseFolded(), k);
        for (auto it = descripciones.constBegin(); it != descripciones.constEnd(); ++it) {
            const auto hit = linea.constFind(LimpiaNombreUSDA(it.value()).toCaseFolded());
            if (hit != linea.constEnd())
                r.insert(it.key(), espanol[*hit]);
        }
    }
    return r;
}

// Collects the numbered pairs of source and translated lines, preferring the "spAA" file of a
// number to the plain "sp" one. Numbering must be without gaps: the first number with neither file
// ends the search, so with 1, 2 and 4 present only 1 and 2 are read.
QList<QPair<QStringList, QStringList>> ListasDeTraduccion(const QString& carpeta)
{
    QList<QPair<QStringList, QStringList>> l;
    const QDir dir(carpeta);
    for (int i = 1; i <= 99; ++i) {
        const QString base = QStringLiteral("Ingrediente2Trans_") + QString::number(i);
        QString sp = dir.filePath(base + QStringLiteral("spAA.TXT"));
        if (!QFileInfo::exists(sp))
            sp = dir.filePath(base + QStringLiteral("sp.TXT"));
        if (!QFileInfo::exists(sp))
            break;
        l.append({leeLineas(dir.filePath(base + QStringLiteral(".TXT"))), leeLineas(sp)});
    }
    return l;
}

// ---------------------------------------------------------------- SR 2016

bool ValoresSR2016::Abrir(const QString& carpeta, const Progreso& progreso)
{
    // Until an opening succeeds the object has no open database, even if it had one from another
    // folder.
    m_db.close();
    m_leyoTexto = false;
    const QDir dir(carpeta);
    const QString cache = dir.filePath(QStringLiteral("NUT_DATA.sqlite"));
    // An existing cache is accepted when it opens and has its table; its rows are not compared
    // with the text file. To import a changed NUT_DATA.txt, the cache file must be deleted first.
    if (QFileInfo::exists(cache)) {
        try {
            m_db.open(cache);
            if (m_db.tableExists(QStringLiteral("Cds")))
                return true;
        } catch (const Q11Error&) {
        }
        // A cache that fails to open or lacks the table is closed before it is removed, and the
        // import below builds a new one.
        m_db.close();
        QFile::remove(cache);
    }
    // Imported into a file of its own, which becomes the cache only when the
    // whole text file was read.
    const QString parte = cache + QStringLiteral(".part");
    // A part file may remain from an import that ended in an exception, and its tables would clash
    // with the CREATE TABLE below.
    QFile::remove(parte);
    QFile f(FicheroEn(carpeta, QStringLiteral("NUT_DATA.txt")));
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("File \"%1\" not found.").arg(f.fileName()));
    m_leyoTexto = true;
    const qint64 total = f.size();
    bool cancelado = false;
    {
        db::Database tmp;
        tmp.open(parte, {.create = true});
        tmp.exec(QStringLiteral("CREATE TABLE Cds (IdUsa INTEGER NOT NULL, IdNut INTEGER NOT NULL, Cantidad REAL, "
                                "PRIMARY KEY (IdUsa, IdNut)) WITHOUT ROWID"));
        db::Database::Transaction tx(tmp);
        // When a food and nutrient pair appears twice in the text, the later line replaces the
        // earlier one, so the primary key does not stop the import.
        db::Query ins(tmp, QStringLiteral("INSERT OR REPLACE INTO Cds VALUES (?, ?, ?)"));
        qint64 ultimo = 0; // the first step asks at once

        qint64 n = 0;
        while (!f.atEnd()) {
            const QString linea = QString::fromLatin1(f.readLine());
            ++n;
            // The clock is read only every 1024 lines, and the callback is called at most every
            // 250 ms. A true answer cancels the import.
            if (progreso && (n & 1023) == 0) {
                const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
                if (ahora - ultimo >= 250) {
                    ultimo = ahora;
                    if (progreso(f.pos(), total)) {
                        cancelado = true;
                        break;
                    }
                }
            }
            const auto v = LeeLineaNutData(linea);
            if (!v)
                continue;
            ins.bindInteger(1, v->idUsa).bindInteger(2, v->idNut).bindReal(3, v->cantidad);
            ins.exec();
            ins.reset();
        }
        // After a cancel nothing is committed, and TerminarCache then removes the part file.
        if (!cancelado)
            tx.commit();
    }
    return TerminarCache(m_db, parte, cache, cancelado);
}

// nullopt means that the table has no row for the pair, which is different from a stored amount of
// 0.
std::optional<double> ValoresSR2016::Cantidad(int idUsa, int idNut)
{
    db::Query q(m_db, QStringLiteral("SELECT Cantidad FROM Cds WHERE IdUsa = ? AND IdNut = ?"), {idUsa, idNut});
    if (!q.next())
        return std::nullopt;
    return q.real(0);
}

QList<ValorSR> ValoresSR2016::Valores(int idUsa)
{
    QList<ValorSR> l;
    db::Query q(m_db, QStringLiteral("SELECT IdUsa, IdNut, Cantidad FROM Cds WHERE IdUsa = ? ORDER BY IdNut"), {idUsa});
    while (q.next())
        l.append({int(q.integer(0)), int(q.integer(1)), q.real(2)});
    return l;
}

qint64 ValoresSR2016::filas()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM Cds")).toLongLong();
}

// Lists each USDA value of the food with the bank's nutrient and amount beside it. Values without
// a counterpart stay in the list with an empty nutriente; a missing ingredient, a missing column
// or a null leaves bda unset. Nothing is written.
QList<FilaComparada> Compara(ValoresSR2016& sr, int idUsa, db::Database& banco, int idIngrediente)
{
    struct NutBanco
    {
        QString nombre, campo;
    };
    QHash<int, NutBanco> nuts;
    {
        db::Query q(banco, QStringLiteral("SELECT IdUsa, Nombre, Campo FROM Nut WHERE IdUsa IS NOT NULL AND IdUsa <> 0"));
        // If several bank nutrients carry the same USDA number, the first row read is the one
        // shown.
        while (q.next())
            if (!nuts.contains(int(q.integer(0))))
                nuts.insert(int(q.integer(0)), {q.text(1), q.text(2)});
    }
    QVariantMap ing;
    {
        db::Query q(banco, QStringLiteral("SELECT * FROM Ing WHERE Id = ?"), {idIngrediente});
        // Column names are stored in lower case because Campo may be written with other capitals
        // than the column of Ing. The search below lowers its key in the same way.
        if (q.next())
            for (int c = 0; c < q.columnCount(); ++c)
                ing.insert(q.columnName(c).toLower(), q.value(c));
    }
    QList<FilaComparada> l;
    for (const ValorSR& v : sr.Valores(idUsa)) {
        FilaComparada f;
        f.idNut = v.idNut;
        f.usda = v.cantidad;
        const auto it = nuts.constFind(v.idNut);
        if (it != nuts.constEnd()) {
            f.nutriente = it->nombre;
            const QVariant x = ing.value(it->campo.toLower());
            if (x.isValid() && !x.isNull())
                f.bda = x.toDouble();
        }
        l << f;
    }
    return l;
}

// A row is a change when the bank knows the nutrient and its amount is unset or different. Adding
// 1 to both sides lets qFuzzyCompare work near zero: 0 against 0 compares 1 with 1, and 0 against
// 0.5 compares 1 with 1.5. ActualizaDesdeSR2016 compares exactly instead, so it can also post
// differences too small to count here.
bool EsCambio(const FilaComparada& f)
{
    return !f.nutriente.isEmpty() && (!f.bda || !qFuzzyCompare(1.0 + f.usda, 1.0 + *f.bda));
}

// The search includes desde itself, so to move on from a found row the caller passes that row plus
// one. A negative start counts as 0, and -1 means no further change.
int SiguienteCambio(const QList<FilaComparada>& filas, int desde)
{
    for (int i = qMax(0, desde); i < filas.size(); ++i)
        if (EsCambio(filas[i]))
            return i;
    return -1;
}

// Overwrites the bank's amounts with the SR 2016 ones for each ingredient that has a USDA number,
// and returns the list of changes, which is just the heading when nothing differed. Amounts that
// SR 2016 lacks are left alone. Both ways out end the mass edit and mark the bank as modified.
QString ActualizaDesdeSR2016(ValoresSR2016& sr, BankEditor::Motor& motor)
{
    using BankEditor::Tabla;
    db::Database& banco = motor.vm().database();
    struct NutUsa
    {
        QString campo;
        int idUsa;
    };
    QList<NutUsa> nuts;
    {
        db::Query q(banco, QStringLiteral("SELECT \"Campo\", \"IdUsa\" FROM \"Nut\" ORDER BY \"Id\""));
        while (q.next())
            if (!q.isNull(1) && q.integer(1) != 0)
                nuts.append({q.text(0), int(q.integer(1))});
    }
    QString lista = QStringLiteral("Cambios a realizar...\r\n\r\n");
    motor.EditarSinActualizarRecetas = true;
    try {
        // The ids are collected first, so that the query on Ing is finished before Post changes
        // that same table.
        QList<int> ids;
        {
            db::Query q(banco, QStringLiteral("SELECT \"Id\" FROM \"Ing\" WHERE \"IdUsa\" IS NOT NULL AND \"IdUsa\" <> 0 "
                                              "ORDER BY \"Nombre\", \"Id\""));
            while (q.next())
                ids << int(q.integer(0));
        }
        for (int id : ids) {
            const QVariantMap ing = motor.Registro(Tabla::Ing, id);
            // Maps the lower-case name to the real one, so that Campo matches whatever its
            // capitals while the report and Post use the column's own spelling.
            QHash<QString, QString> columnas; // lower case → as written
            for (auto it = ing.constBegin(); it != ing.constEnd(); ++it)
                columnas.insert(it.key().toLower(), it.key());
            const int idUsa = int(ing.value(columnas.value(QStringLiteral("idusa"))).toLongLong());
            TVM_Q11::Valores cambios;
            for (const NutUsa& n : nuts) {
                const auto nuevo = sr.Cantidad(idUsa, n.idUsa);
                if (!nuevo)
                    continue;
                const auto col = columnas.constFind(n.campo.toLower());
                // Reached only when SR 2016 has a value for this nutrient, so a wrong Campo goes
                // unnoticed until a food needs it.
                if (col == columnas.constEnd())
                    throw AppError(QStringLiteral("Field '%1' not found").arg(n.campo));
                const QVariant antes = ing.value(*col);
                if (!antes.isNull() && antes.toDouble() == *nuevo)
                    continue;
                // A change from 52 to 54 reads "Name.Column 52 << 54", and a null leaves the old
                // amount blank. QString::number writes six significant digits, so two amounts that
                // differ beyond them look equal in the report.
                lista += ing.value(QStringLiteral("Nombre")).toString() + u'.' + *col + u' ' +
                         (antes.isNull() ? QString() : QString::number(antes.toDouble())) + QStringLiteral(" << ") +
                         QString::number(*nuevo) + QStringLiteral("\r\n");
                cambios.append({*col, *nuevo});
            }
            if (!cambios.isEmpty()) {
                // Post receives the Id with the changed columns only, and ingredients without
                // changes are not posted at all.
                cambios.prepend({QStringLiteral("Id"), id});
                motor.Post(Tabla::Ing, cambios);
            }
        }
    } catch (...) {
        // Rows posted before stay changed, with their recipes recomputed.
        try {
            motor.TerminaEdicionMasiva();
        } catch (...) {
            // If ending the mass edit fails too, the flag is cleared by hand so that later edits
            // do not run in this mode. That second error is swallowed, and the caller receives the
            // first one.
            motor.EditarSinActualizarRecetas = false;
        }
        motor.SetModificado(true);
        throw;
    }
    motor.TerminaEdicionMasiva();
    motor.SetModificado(true);
    return lista;
}

// ---------------------------------------------------------------- FoodData Central 2021

namespace {

// Reads CSV records (a quoted field may span lines) after the header line.
class LectorCsv
{
public:
    // The header line is consumed here, so siguiente starts at the data. Callers must test ok()
    // before reading.
    explicit LectorCsv(const QString& path) : m_f(path) { m_ok = m_f.open(QIODevice::ReadOnly); if (m_ok) m_f.readLine(); }
    bool ok() const { return m_ok; }
    qint64 pos() const { return m_f.pos(); }
    qint64 size() const { return m_f.size(); }
    bool siguiente(QStringList& campos)
    {
        QString registro;
        while (!m_f.atEnd()) {
            registro += QString::fromUtf8(m_f.readLine());
            // An odd number of quotes means that a quoted field is still open, so the next line
            // belongs to the same record. Doubled quotes add two and do not disturb this: a line
            // with one quote is joined to the following one, and the total of two ends the record.
            if (registro.count(u'"') % 2 == 0)
                break;
        }
        while (registro.endsWith(u'\n') || registro.endsWith(u'\r'))
            registro.chop(1);
        // Blank lines between records are passed over; false is given only at the end of the file.
        if (registro.isEmpty())
            return !m_f.atEnd() ? siguiente(campos) : false;
        campos = LeeLineaCsv(registro);
        return true;
    }

private:
    QFile m_f;
    bool m_ok = false;
};

} // namespace

bool FoodDataCentral2021::Abrir(const QString& carpeta, const Progreso& progreso)
{
    m_db.close();
    m_leyoCsv = false;
    const QDir dir(carpeta);
    const QString cache = dir.filePath(QStringLiteral("FDC2021.sqlite"));
    const QStringList tablas{QStringLiteral("Valores"), QStringLiteral("Ing"), QStringLiteral("Nut"),
                             QStringLiteral("Relaciones"), QStringLiteral("Leg")};
    if (QFileInfo::exists(cache)) {
        try {
            m_db.open(cache);
            bool todas = true;
            for (const QString& t : tablas)
                todas = todas && m_db.tableExists(t);
            // All five tables must be there; a cache with only some of them is discarded and built
            // again from the CSV files.
            if (todas)
                return true;
        } catch (const Q11Error&) {
        }
        m_db.close();
        QFile::remove(cache);
    }
    m_leyoCsv = true;
    const QString parte = cache + QStringLiteral(".part");
    QFile::remove(parte);
    bool cancelado = false;
    {
        db::Database tmp;
        tmp.open(parte, {.create = true});
        tmp.exec(QStringLiteral("CREATE TABLE Valores (Id INTEGER PRIMARY KEY, FDC_ID INTEGER, Nutrient_Id INTEGER, Valor REAL)"));
        tmp.exec(QStringLiteral("CREATE TABLE Ing (FDC_ID INTEGER PRIMARY KEY, NombreUSDA TEXT, NombreSp TEXT)"));
        tmp.exec(QStringLiteral("CREATE TABLE Nut (IdUsa INTEGER PRIMARY KEY, NombreUsa TEXT, Unit_USA TEXT, NutNBR TEXT)"));
        tmp.exec(QStringLiteral("CREATE TABLE Relaciones (fdc_id INTEGER, NDB_number INTEGER)"));
        tmp.exec(QStringLiteral("CREATE TABLE Leg (fdc_id INTEGER, NDB_number INTEGER)"));
        db::Database::Transaction tx(tmp);
        // Shared by the five imports, so the 250 ms between callbacks also holds across the change
        // from one file to the next.
        qint64 ultimo = 0;
        // Loads one CSV file through sql, with fila giving the values in the order of its
        // placeholders. After a cancel the later calls add no rows.
        auto importa = [&](const char* fichero, const QString& sql, const std::function<QVariantList(const QStringList&)>& fila) {
            LectorCsv csv(FicheroEn(carpeta, QString::fromLatin1(fichero)));
            if (!csv.ok())
                throw AppError(QStringLiteral("File \"%1\" not found.").arg(QString::fromLatin1(fichero)));
            db::Query ins(tmp, sql);
            QStringList campos;
            qint64 n = 0;
            while (!cancelado && csv.siguiente(campos)) {
                if (progreso && (++n & 1023) == 0) {
                    const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
                    if (ahora - ultimo >= 250) {
                        ultimo = ahora;
                        if (progreso(csv.pos(), csv.size())) {
                            cancelado = true;
                            break;
                        }
                    }
                }
                ins.bindAll(fila(campos));
                ins.exec();
                ins.reset();
            }
        };
        // Text that is not a whole number becomes 0, whereas an unreadable amount becomes NULL
        // below, so that an unknown amount is not taken for zero.
        auto entero = [](const QString& s) { return QVariant(s.trimmed().toLongLong()); };
        auto real = [](const QString& s) {
            bool ok = false;
            const double v = s.trimmed().toDouble(&ok);
            return ok ? QVariant(v) : QVariant();
        };
        importa("food_nutrient.csv", QStringLiteral("INSERT OR REPLACE INTO Valores VALUES (?, ?, ?, ?)"),
                [&](const QStringList& c) {
                    // QStringList::value gives an empty string for a column the record lacks, so a
                    // short record does not index out of range.
                    return QVariantList{entero(c.value(0)), entero(c.value(1)), entero(c.value(2)), real(c.value(3))};
                });
        importa("food.csv", QStringLiteral("INSERT OR REPLACE INTO Ing VALUES (?, ?, NULL)"),
                [&](const QStringList& c) { return QVariantList{entero(c.value(0)), c.value(2).trimmed()}; });
        importa("nutrient.csv", QStringLiteral("INSERT OR REPLACE INTO Nut VALUES (?, ?, ?, ?)"),
                [&](const QStringList& c) {
                    return QVariantList{entero(c.value(0)), c.value(1), c.value(2), c.value(3)};
                });
        importa("foundation_food.csv", QStringLiteral("INSERT INTO Relaciones VALUES (?, ?)"),
                [&](const QStringList& c) { return QVariantList{entero(c.value(0)), entero(c.value(1))}; });
        importa("sr_legacy_food.csv", QStringLiteral("INSERT INTO Leg VALUES (?, ?)"),
                [&](const QStringList& c) { return QVariantList{entero(c.value(0)), entero(c.value(1))}; });
        if (!cancelado) {
            // The translations are added inside the same transaction, so an E262 error from uneven
            // lists abandons the whole import and no cache is made.
            QHash<qint64, QString> desc;
            {
                db::Query q(tmp, QStringLiteral("SELECT FDC_ID, NombreUSDA FROM Ing"));
                while (q.next())
                    desc.insert(q.integer(0), q.text(1));
            }
            const auto sp = Traduce(desc, ListasDeTraduccion(carpeta));
            db::Query up(tmp, QStringLiteral("UPDATE Ing SET NombreSp = ? WHERE FDC_ID = ?"));
            for (auto it = sp.constBegin(); it != sp.constEnd(); ++it) {
                up.bindAll({it.value(), it.key()});
                up.exec();
                up.reset();
            }
            // Built after the rows are in, which is cheaper than maintaining the indexes through
            // each insert. The second one serves the count per nutrient in EmparejaNutrientes.
            tmp.exec(QStringLiteral("CREATE INDEX IndValoresFdc ON Valores (FDC_ID, Nutrient_Id)"));
            tmp.exec(QStringLiteral("CREATE INDEX IndValoresNut ON Valores (Nutrient_Id)"));
            tx.commit();
        }
    }
    return TerminarCache(m_db, parte, cache, cancelado);
}

qint64 FoodDataCentral2021::filas(const QString& tabla)
{
    static const QStringList validas{QStringLiteral("Valores"), QStringLiteral("Ing"), QStringLiteral("Nut"),
                                     QStringLiteral("Relaciones"), QStringLiteral("Leg")};
    // A table name cannot be a bound parameter and goes into the SQL text, so only these exact
    // names are accepted; others count as 0 rows.
    if (!validas.contains(tabla))
        return 0;
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(tabla)).toLongLong();
}

// Replaces the Leg table of the open cache without rebuilding the rest. The file is opened before
// anything is deleted, and the deletion and the new rows share one transaction, so readers find
// the old table or the complete new one.
bool FoodDataCentral2021::ReimportaLeg(const QString& carpeta, const Progreso& progreso)
{
    LectorCsv csv(FicheroEn(carpeta, QStringLiteral("sr_legacy_food.csv")));
    if (!csv.ok())
        throw AppError(QStringLiteral("File \"%1\" not found.").arg(QStringLiteral("sr_legacy_food.csv")));
    db::Database::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM Leg"));
    db::Query ins(m_db, QStringLiteral("INSERT INTO Leg VALUES (?, ?)"));
    QStringList campos;
    qint64 n = 0, ultimo = 0;
    while (csv.siguiente(campos)) {
        if (progreso && (++n & 1023) == 0) {
            const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
            if (ahora - ultimo >= 250) {
                ultimo = ahora;
                if (progreso(csv.pos(), csv.size()))
                    return false; // the transaction rolls back: the table stays as it was
            }
        }
        ins.bindAll({campos.value(0).trimmed().toLongLong(), campos.value(1).trimmed().toLongLong()});
        ins.exec();
        ins.reset();
    }
    tx.commit();
    return true;
}

// Builds temp.NutVista, which sets USDA nutrients beside those of the bank. Each USDA nutrient has
// a row, and a bank nutrient either fills in matching rows or is added alone with the USDA columns
// null. Being temporary, the table belongs to this connection and is built anew on each call.
void FoodDataCentral2021::EmparejaNutrientes(db::Database& banco)
{
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.NutVista"));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE NutVista (IdUsa INTEGER, NombreUsa TEXT, NutNBR TEXT, Unit_USA TEXT, "
                             "Id INTEGER, Nombre TEXT, Unit_BDA TEXT, NumValores INTEGER)"));
    db::Database::Transaction tx(m_db);
    m_db.exec(QStringLiteral("INSERT INTO temp.NutVista SELECT n.IdUsa, n.NombreUsa, n.NutNBR, n.Unit_USA, NULL, NULL, "
                             "NULL, (SELECT count(*) FROM Valores v WHERE v.Nutrient_Id = n.IdUsa) FROM Nut n "
                             "ORDER BY n.IdUsa"));
    db::Query q(banco, QStringLiteral("SELECT \"Id\", \"Nombre\", \"Formato\", \"IdUsa\" FROM \"Nut\" ORDER BY \"Id\""));
    // The numbers are compared as REAL because NutNBR is text. Empty ones are excluded since
    // SQLite casts '' to 0, which would match a bank IdUsa of 0. Only rows still without an Id are
    // filled, so of two bank nutrients with the same IdUsa the lower Id gets the match and the
    // other a row of its own.
    db::Query up(m_db, QStringLiteral("UPDATE temp.NutVista SET Id = ?, Nombre = ?, Unit_BDA = ? "
                                      "WHERE Id IS NULL AND NutNBR <> '' AND CAST(NutNBR AS REAL) = ?"));
    db::Query ins(m_db, QStringLiteral("INSERT INTO temp.NutVista (Id, Nombre, Unit_BDA) VALUES (?, ?, ?)"));
    while (q.next()) {
        int cambiadas = 0;
        if (!q.isNull(3)) {
            up.bindAll({q.integer(0), q.text(1), q.text(2), q.real(3)});
            up.exec();
            // The count refers to the latest write on this connection, so it must be read before
            // the next statement runs.
            cambiadas = m_db.changes();
            up.reset();
        }
        if (cambiadas == 0) {
            ins.bindAll({q.integer(0), q.text(1), q.text(2)});
            ins.exec();
            ins.reset();
        }
    }
    tx.commit();
}

// Sets the IdUsa of bank nutrient 997 to 314 and marks the bank as modified. It gives false,
// changing nothing, when the nutrient is missing or already has that number, so repeating the call
// is harmless.
bool CorrigeNutriente997(BankEditor::Motor& motor)
{
    if (!Nutriente997Discrepante(motor.vm().database()) || !motor.Existe(BankEditor::Tabla::Nut, 997))
        return false;
    motor.Post(BankEditor::Tabla::Nut, {{QStringLiteral("Id"), 997}, {QStringLiteral("IdUsa"), 314}});
    motor.SetModificado(true);
    return true;
}

// Finds the file whatever the capitals of its name, which matters on case-sensitive file systems.
// With no match it gives the path as asked, so the caller's failed open can name it.
QString FicheroEn(const QString& carpeta, const QString& nombre)
{
    const QDir dir(carpeta);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return dir.filePath(nombre);
}

namespace {

// Surrounding spaces are allowed, but the rest must be one whole number: " 203 " is accepted,
// "203.5" is not. On failure n becomes 0, so the result has to be tested.
bool enteroDe(const QString& texto, qint64& n)
{
    bool ok = false;
    n = texto.trimmed().toLongLong(&ok);
    return ok;
}

// "The column holds the text", case ignored (SQLite's lower() folds ASCII;
// the rest compares as written).
QString contiene(const char* columna)
{
    // Each use adds one placeholder, to be matched by one parameter in the same order. With instr,
    // unlike LIKE, "%" and "_" are ordinary characters, and coalesce makes a null column a plain
    // non-match.
    return QStringLiteral("instr(lower(coalesce(%1, '')), lower(?)) > 0").arg(QString::fromLatin1(columna));
}

} // namespace

// A whole number searches by FDC_ID only. Other text is split at "+", and each part must appear in
// either name: "milk + whole" gives two conditions joined by AND and four parameters. Blank text,
// or text of plus signs alone, gives an empty condition.
Filtro FiltroIngredientes(const QString& texto)
{
    Filtro f;
    qint64 n = 0;
    if (texto.trimmed().isEmpty())
        return f;
    if (enteroDe(texto, n)) {
        f.donde = QStringLiteral("FDC_ID = ?");
        f.parametros << n;
        return f;
    }
    QStringList partes;
    for (const QString& p : texto.split(u'+')) {
        if (p.trimmed().isEmpty())
            continue;
        partes << u'(' + contiene("NombreUSDA") + QStringLiteral(" OR ") + contiene("NombreSp") + u')';
        f.parametros << p.trimmed() << p.trimmed();
    }
    f.donde = partes.join(QStringLiteral(" AND "));
    return f;
}

// The conditions use the columns of temp.NutVista. A number is looked for as the USDA id, the
// nutrient number or the bank's Id, hence three parameters; text is searched whole in both names,
// with "+" having no special role.
Filtro FiltroNutrientes(const QString& texto)
{
    Filtro f;
    qint64 n = 0;
    if (texto.trimmed().isEmpty())
        return f;
    if (enteroDe(texto, n)) {
        f.donde = QStringLiteral("(IdUsa = ? OR (NutNBR <> '' AND CAST(NutNBR AS REAL) = ?) OR Id = ?)");
        f.parametros << n << double(n) << n;
        return f;
    }
    f.donde = u'(' + contiene("NombreUsa") + QStringLiteral(" OR ") + contiene("Nombre") + u')';
    f.parametros << texto.trimmed() << texto.trimmed();
    return f;
}

// Valores has only numeric columns to search, so text that is not a whole number is reported
// through valido instead of giving a condition. Blank text gives an empty condition.
Filtro FiltroValores(const QString& texto)
{
    Filtro f;
    qint64 n = 0;
    if (texto.trimmed().isEmpty())
        return f;
    if (!enteroDe(texto, n)) {
        f.valido = false;
        return f;
    }
    f.donde = QStringLiteral("(FDC_ID = ? OR Nutrient_Id = ?)");
    f.parametros << n << n;
    return f;
}

// Gives the USDA number of bank nutrient 997 when it is not 314, and nullopt when it is 314 or the
// nutrient is missing. A null number counts as a discrepancy. Test whether there is a value, not
// the value itself, since a stored 0 is also a discrepancy.
std::optional<int> Nutriente997Discrepante(db::Database& banco)
{
    db::Query q(banco, QStringLiteral("SELECT IdUsa FROM Nut WHERE Id = 997"));
    if (!q.next() || (!q.isNull(0) && q.integer(0) == 314))
        return std::nullopt;
    return int(q.integer(0));
}

} // namespace Usda
