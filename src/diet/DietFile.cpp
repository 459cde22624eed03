#include "diet/DietFile.h"

#include "diet/BankFiles.h"
#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

using namespace BankSchema;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString NoteLineBreak = QStringLiteral("<13><10>");
// A "|" inside a note would split the plate's fields: it is stored as the
// record texts store it.
const QString NoteBar = QStringLiteral("<124>");
const QString CurrentFormat = QStringLiteral("VM11D");
const QString PreviousFormat = QStringLiteral("VM10D");
constexpr int OldMealShareSlots = 6;

QString numberText(double v)
{
    return FloatToGeneralText(v, u'.');
}

// A number written with ".": 0 when absent or invalid.
double readNumber(const QString& text, double invalido = 0)
{
    double v = 0;
    return TryTextToFloat(text.trimmed(), v, u'.') ? v : invalido;
}

int readInt(const QString& text, int invalido = 0)
{
    double v = 0;
    if (!TryTextToFloat(text.trimmed(), v, u'.') || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return invalido;
    return int(std::lround(v));
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Missing or anything but "True" reads as false: an older file without the
// key makes nobody pregnant.
bool readBool(const QString& text)
{
    return text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::array<bool, MealSlotCount> slotsInUse(const TArrayComidas_Q11& comidas)
{
    std::array<bool, MealSlotCount> uso{};
    for (tComidaQ11 c : comidas)
        if (int(c) < MealSlotCount)
            uso[size_t(c)] = true;
    return uso;
}

// A source of key/text pairs: the `Lineas` of a file or the lines of a type,
// with the number of lines it holds, against which the counts it announces
// are checked before anything is made for them.
struct Reader
{
    std::function<std::optional<QString>(const QString& key)> find;
    qint64 rows = 0;
    std::optional<QString> operator()(const QString& key) const { return find(key); }
};

// The diet window's own limits: days and meal columns beyond these are not
// a diet it made, whatever a file says.
constexpr int MaxDietDays = 3660;
constexpr int MaxDietColumns = 200;

QString valueOf(const Reader& lee, const QString& key)
{
    return lee(key).value_or(QString());
}

[[noreturn]] void invalidCount(const QString& key, const QString& donde)
{
    throw AppError(QStringLiteral("E9490UFMA: Invalid \"%1\" in \"%2\".").arg(key, donde));
}

// A count of at most `most`; a larger one refuses the file (a count that is
// missing or no number reads as 0 unless it is required).
int readCount(const Reader& lee, const QString& key, bool obligatoria, const QString& donde, qint64 most)
{
    const std::optional<QString> text = lee(key);
    double v = 0;
    if (text && TryTextToFloat(text->trimmed(), v, u'.') && v >= 0 && v < 1e7) {
        if (std::lround(v) > most)
            invalidCount(key, donde);
        return int(std::lround(v));
    }
    if (obligatoria)
        invalidCount(key, donde);
    return 0;
}

TArrayComidas_Q11 readMeals(const Reader& lee, bool obligatoria, const QString& donde)
{
    const int n = readCount(lee, QStringLiteral("ComidasCount"), obligatoria, donde, std::min<qint64>(MaxDietColumns, lee.rows));
    TArrayComidas_Q11 comidas(size_t(n), cDesayuno_Q11);
    for (int i = 0; i < n; ++i)
        comidas[size_t(i)] = tComidaQ11(std::clamp(readInt(valueOf(lee, QStringLiteral("Comida%1").arg(i))), 0, int(c17_Q11)));
    return comidas;
}

tArrayCCa readPremises(const Reader& lee, const TArrayComidas_Q11& comidas, bool obligatoria, const QString& donde)
{
    const int n = readCount(lee, QStringLiteral("CcaCount"), obligatoria, donde, lee.rows);
    const auto uso = slotsInUse(comidas);
    tArrayCCa cca;
    cca.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        cca.push_back(DietFile::readPremise(valueOf(lee, QStringLiteral("Cca%1").arg(i)), uso));
    return cca;
}

tArrayPlatos readPlates(const Reader& lee, int columnas, bool obligatoria, const QString& donde)
{
    const int dias = readCount(lee, QStringLiteral("DiasCount"), obligatoria, donde, MaxDietDays);
    // Every cell has its line: the lines present bound what is made.
    if (qint64(dias) * columnas > lee.rows)
        invalidCount(QStringLiteral("DiasCount"), donde);
    tArrayPlatos platos(size_t(dias), std::vector<tPlato>(static_cast<size_t>(columnas)));
    for (int d = 0; d < dias; ++d)
        for (int j = 0; j < columnas; ++j)
            platos[size_t(d)][size_t(j)] = DietFile::readPlate(valueOf(lee, QStringLiteral("Plato%1:%2").arg(d).arg(j)));
    return platos;
}

// ---------------------------------------------------------------- copies

// The working bank as the connection of the file being written sees it.
const QString AttachedBank = QStringLiteral("banco");

// A list of ids as an array of JSON text, for json_each().
QString idArray(const QList<int>& ids)
{
    QString text(u'[');
    for (int i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += u',';
        text += QString::number(ids[i]);
    }
    return text + u']';
}

// Copies bank rows from the working bank into the file being written, each
// row once, field by field between same-named fields. The bank is attached
// to the new file's connection, and every read of it goes through that
// connection, so the whole save sees one state of the bank in its own
// transaction. The rows to copy are gathered first as lists of ids in the
// order they are first named; then each table's rows go across inside
// SQLite in one INSERT ... SELECT over its list (in that order, and for
// each id in the order the bank gives them), with their values as they are
// stored, instead of a statement run, read and bound column by column for
// each id.
class RowCopier
{
public:
    explicit RowCopier(db::Database& destino) : m_target(destino) {}

    // A row of a keyed table, once.
    void once(const QString& tabla, int id)
    {
        if (id <= 0)
            return;
        Ids& lista = m_once[tabla];
        if (!lista.seen.contains(id)) {
            lista.seen.insert(id);
            lista.ids << id;
        }
    }

    // The recipes, each with its ingredient lines, their ingredients and
    // the equivalences of those.
    void recipes(const QList<int>& ids)
    {
        QList<int> nuevas;
        for (int id : ids)
            if (id > 0 && !m_once[QStringLiteral("Rec")].seen.contains(id)) {
                once(QStringLiteral("Rec"), id);
                nuevas << id;
            }
        if (nuevas.isEmpty())
            return;
        m_lists.push_back({QStringLiteral("RecIng"), QStringLiteral("IdReceta"), nuevas});
        QList<int> ingredientes;
        for (int ing : linked(QStringLiteral("RecIng"), QStringLiteral("IdReceta"), QStringLiteral("IdIngrediente"), nuevas))
            if (ing > 0 && !m_withEquivalences.contains(ing)) {
                m_withEquivalences.insert(ing);
                once(QStringLiteral("Ing"), ing);
                ingredientes << ing;
            }
        if (ingredientes.isEmpty())
            return;
        m_lists.push_back({QStringLiteral("IngEqu"), QStringLiteral("IdIngrediente"), ingredientes});
        for (int e : linked(QStringLiteral("IngEqu"), QStringLiteral("IdIngrediente"), QStringLiteral("IdEquivalencia"), ingredientes))
            once(QStringLiteral("Equ"), e);
    }

    // Writes the rows gathered, then every nutrient definition of the bank
    // that the file lacks.
    void write()
    {
        for (const auto& [tabla, lista] : m_once) {
            const Table& def = *tableByName(tabla);
            copy(def.name, def.fields.front().name, lista.ids);
        }
        for (const Lines& l : m_lists)
            copy(l.table, l.field, l.ids);
        missingNutrients();
    }

private:
    struct Ids
    {
        QList<int> ids;
        QSet<int> seen;
    };
    // Rows of a table named by another field than its key: every row of
    // each id.
    struct Lines
    {
        QString table;
        QString field;
        QList<int> ids;
    };

    // The rows of `tabla` whose `campo` equals each of the ids in turn.
    void copy(const QString& tabla, const QString& campo, const QList<int>& ids)
    {
        if (ids.isEmpty())
            return;
        const Table& def = *tableByName(tabla);
        const QString origen = AttachedBank + u'.' + db::quoteIdent(def.name);
        QStringList nombres;
        QStringList columnas;
        {
            db::Query columns(m_target, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(origen));
            for (int c = 0; c < columns.columnCount(); ++c) {
                const QString columna = columns.columnName(c);
                const int at = def.fieldIndex(columna);
                if (at < 0)
                    continue;
                nombres << db::quoteIdent(def.fields[at].name);
                columnas << QStringLiteral("t.") + db::quoteIdent(columna);
            }
        }
        // CROSS JOIN keeps the list as the outer loop: the rows come in the
        // order of the list.
        db::Query insert(m_target, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM json_each(?) AS j "
                                                  "CROSS JOIN %4 AS t WHERE t.%5 = j.value")
                                       .arg(db::quoteIdent(def.name), nombres.join(u','), columnas.join(u','), origen,
                                            db::quoteIdent(campo)));
        insert.bindText(1, idArray(ids));
        insert.exec();
    }

    // The values of `dato` of the rows of `tabla` whose `campo` equals each
    // of the ids in turn.
    QList<int> linked(const QString& tabla, const QString& campo, const QString& dato, const QList<int>& ids)
    {
        QList<int> result;
        db::Query q(m_target, QStringLiteral("SELECT t.%1 FROM json_each(?) AS j CROSS JOIN %2.%3 AS t WHERE t.%4 = j.value")
                                  .arg(db::quoteIdent(dato), AttachedBank, db::quoteIdent(tabla), db::quoteIdent(campo)));
        q.bindText(1, idArray(ids));
        while (q.next())
            result << int(q.integer(0));
        return result;
    }

    // Every nutrient definition goes along (a few dozen rows): a diet opened
    // read-only on its own rows needs them for its totals and premises, not
    // only a patient with a medication list.
    void missingNutrients()
    {
        QSet<qint64> presentes;
        {
            db::Query q(m_target, QStringLiteral("SELECT \"Id\" FROM main.\"Nut\""));
            while (q.next())
                presentes.insert(q.integer(0));
        }
        QList<int> ids;
        db::Query q(m_target, QStringLiteral("SELECT \"Id\" FROM %1.\"Nut\" ORDER BY \"Id\"").arg(AttachedBank));
        while (q.next())
            if (!q.isNull(0) && !presentes.contains(q.integer(0)))
                ids << int(q.integer(0));
        copy(QStringLiteral("Nut"), QStringLiteral("Id"), ids);
    }

    db::Database& m_target;
    std::map<QString, Ids> m_once;
    std::vector<Lines> m_lists;
    QSet<int> m_withEquivalences;
};

void copyExclusionRows(RowCopier& copy, const QString& exclusiones)
{
    QString texto = exclusiones;
    texto.replace(u'.', u'|');
    for (const QString& token : texto.split(u'|', Qt::SkipEmptyParts)) {
        const QString t = token.trimmed();
        if (t.size() < 2)
            continue;
        bool ok = false;
        const int id = t.mid(1).toInt(&ok);
        if (!ok)
            continue;
        switch (t.front().toUpper().unicode()) {
        case u'R': copy.once(QStringLiteral("Rec"), id); break;
        case u'I': copy.once(QStringLiteral("Ing"), id); break;
        case u'S': copy.once(QStringLiteral("Sit"), id); break;
        case u'P': copy.once(QStringLiteral("Pal"), id); break;
        case u'F': copy.once(QStringLiteral("Fam"), id); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------- actions

struct LoadedDiet
{
    TDieta_Q11 diet;
    tArrayCCa cca;
    QString patientName;
    bool fitness = false;
};

LoadedDiet readFile(TVM_Q11& file, const QString& ruta)
{
    const auto find = [&](const QString& key) -> std::optional<QString> {
        db::Query q(file.database(), QStringLiteral("SELECT \"Texto\" FROM \"Lineas\" WHERE \"Key\" = ?"), {key});
        if (q.next())
            return q.text(0);
        return std::nullopt;
    };
    const qint64 rows = file.database().scalar(QStringLiteral("SELECT COUNT(*) FROM \"Lineas\"")).toLongLong();
    const QString formato = find(QStringLiteral("Formato")).value_or(QString());
    if (formato != CurrentFormat && formato != PreviousFormat)
        throw AppError(QStringLiteral("E9320UFMA: String \"Formato\" not suported. \"") + formato + u'"');

    DietFile::DietValues values = DietFile::readDietValues(find, rows, ruta);
    LoadedDiet r;
    r.diet = std::move(values.diet);
    r.cca = std::move(values.cca);
    r.patientName = std::move(values.patientName);
    r.fitness = readBool(find(QStringLiteral("EsFitness")).value_or(QString()));
    return r;
}

// The bank named by the diet: read-only when it is missing or changed since
// the diet was saved.
void connectDietBank(DietDocument& doc, DietFileContext& ctx, TVM_Q11& file, const QString& ruta,
                         const TDataBank& banco)
{
    TVM_Q11& vm = ctx.vm;
    const QString rutaBanco = BankFiles::RutaBancoDeDieta(vm.DirBancos, banco.Fichero);
    const bool sinBanco = rutaBanco.isEmpty() || !QFileInfo(rutaBanco).isFile();
    if (sinBanco || DietFile::FileAge(rutaBanco) != banco.FileAge) {
        file.CloseBDA();
        vm.OpenBDAComoTemporal(ruta, QStringLiteral("FrmMainABS_READONLY"), false);
        vm.BancoActual = rutaBanco.isEmpty() ? QDir(vm.DirBancos).filePath(DietFile::fileName(banco.Fichero)) : rutaBanco;
        doc.ModoReadOnly = true;
        return;
    }
    // A module left on a read-only diet's own rows goes back to a bank.
    const bool otroBanco = DietFile::fileName(vm.BancoActual).compare(DietFile::fileName(rutaBanco), Qt::CaseInsensitive) != 0;
    if (otroBanco || vm.EsUnaDieta || !vm.estaAbierta())
        ctx.connectBank(rutaBanco);
    doc.ModoReadOnly = false;
}

void load(DietDocument& doc, DietFileContext& ctx, const QString& fp)
{
    const QString ruta = DietFile::absolutePath(ctx.programFolder, fp);
    const QFileInfo info(ruta);
    if (!info.isFile() || info.size() == 0)
        throw AppError(QStringLiteral("E9326UFMA: File not found or empty. \"") + ruta + u'"');

    // Read through a working copy: opening a file writes to it, and a diet
    // that was only looked at must not count as changed for synchronisation.
    TVM_Q11 file(QStringLiteral("CargarDieta"), ctx.programFolder);
    file.OpenBDAComoTemporal(ruta, QStringLiteral("CargarDieta"), false);
    LoadedDiet loaded = readFile(file, ruta);
    connectDietBank(doc, ctx, file, ruta, loaded.diet.DataBank);
    file.CloseBDA();

    // Everything was read: the window's diet is replaced.
    ctx.vm.Dieta = std::move(loaded.diet);
    ctx.vm.CCA = std::move(loaded.cca);
    doc.EsDietaFitness = loaded.fitness;
    doc.NombrePaciente = loaded.patientName;
    doc.UltimoTipoCargado.clear();
    doc.saveEnabled = false;
}

void removeWorkingCopy(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// The bytes of a new, empty diet file with every table, index and the rows
// a new file gets (as a file of that name is created), made once per run:
// creating the tables one by one took a third of each save.
const QByteArray& emptyFileBytes(const QString& tempDir, const QString& ruta)
{
    static std::map<bool, QByteArray> made;
    const bool esDieta = BankFiles::EsNombreDeDieta(ruta);
    QByteArray& bytes = made[esDieta];
    if (bytes.isEmpty()) {
        const QString path = BankFiles::RutaCopiaTemporal(tempDir, QStringLiteral("Vacio"), ruta);
        removeWorkingCopy(path);
        {
            TVM_Q11 maker(QStringLiteral("Vacio"), tempDir);
            maker.OpenBDA(path, true);
            maker.database().checkpoint();
            maker.CloseBDA();
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        file.close();
        removeWorkingCopy(path);
        if (bytes.isEmpty())
            throw AppError(QStringLiteral("E1726UVMS: Temporal File Not Created. ") + path);
    }
    return bytes;
}

// A working copy for writing a diet file: a copy of an empty diet file in
// the temporary folder (private to its owner), named after the target.
QString newWorkingCopy(const QString& programFolder, const QString& ruta)
{
    const QString tempDir = QDir(programFolder).filePath(QStringLiteral("Temp"));
    QDir().mkpath(tempDir);
    QFile::setPermissions(tempDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray& bytes = emptyFileBytes(tempDir, ruta);
    const QString copia = BankFiles::RutaCopiaTemporal(tempDir, QStringLiteral("GuardarDieta"), ruta);
    removeWorkingCopy(copia);
    QFile file(copia);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        file.close();
        removeWorkingCopy(copia);
        throw AppError(QStringLiteral("E1726UVMS: Temporal File Not Created. ") + copia);
    }
    file.close();
    return copia;
}

void writeDiet(TVM_Q11& destino, const DietDocument& doc, DietFileContext& ctx, int semana, bool bancoAdjunto)
{
    TVM_Q11& vm = ctx.vm;
    const TDieta_Q11& d = vm.Dieta;
    const DietFile::DayRange dias = DietFile::weekDays(d.GetNumDias(), semana);
    TDateTime inicio = d.FechaInicio;
    if (semana > 0)
        inicio = (d.FechaInicio != 0 ? d.FechaInicio : ctx.hoy()) + DietFile::DaysPerWeek * (semana - 1);

    const auto pon = [&](const QString& key, const QString& text) { destino.PostEnLineas(key, text); };
    const auto ponNumero = [&](const QString& key, double v) { pon(key, numberText(v)); };

    ponNumero(QStringLiteral("FechaInicio"), inicio);
    pon(QStringLiteral("NombrePaciente"), doc.NombrePaciente);
    pon(QStringLiteral("Hombre"), boolText(d.Hombre));
    ponNumero(QStringLiteral("Edad"), d.Edad);
    pon(QStringLiteral("Gestacion"), boolText(d.Gestacion));
    pon(QStringLiteral("Lactancia"), boolText(d.Lactancia));
    ponNumero(QStringLiteral("Peso"), d.Peso);
    ponNumero(QStringLiteral("Altura"), d.Altura);
    pon(QStringLiteral("Familia"), QString(d.Familia).replace(u',', u'|'));
    pon(QStringLiteral("Exclusiones"), d.Exclusiones);
    pon(QStringLiteral("ComidasTextos"), d.ComidasTextos);
    pon(QStringLiteral("DataBank.Fichero"), d.DataBank.Fichero);
    ponNumero(QStringLiteral("DataBank.FileAge"), d.DataBank.FileAge);
    ponNumero(QStringLiteral("CcaCount"), double(vm.CCA.size()));
    ponNumero(QStringLiteral("FechaDeCierre"), d.FechaDeCierre);
    for (size_t i = 0; i < vm.CCA.size(); ++i)
        pon(QStringLiteral("Cca%1").arg(i), DietFile::premiseText(vm.CCA[i]));
    ponNumero(QStringLiteral("ComidasCount"), double(d.Comidas.size()));
    for (size_t i = 0; i < d.Comidas.size(); ++i)
        ponNumero(QStringLiteral("Comida%1").arg(i), int(d.Comidas[i]));
    ponNumero(QStringLiteral("DiasCount"), dias.count);
    for (int k = 0; k < dias.count; ++k) {
        const auto& dia = d.Platos[size_t(dias.first + k)];
        for (size_t j = 0; j < d.Comidas.size(); ++j)
            pon(QStringLiteral("Plato%1:%2").arg(k).arg(j), DietFile::plateText(j < dia.size() ? dia[j] : tPlato{}));
    }

    // The bank rows the written days and the exclusions name (none without a
    // bank), read from the bank attached to the file's connection.
    if (bancoAdjunto) {
        RowCopier copy(destino.database());
        QList<int> recetas;
        for (int k = 0; k < dias.count; ++k)
            for (const tPlato& p : d.Platos[size_t(dias.first + k)]) {
                copy.once(QStringLiteral("Gru"), p.Grupo);
                recetas << p.Receta;
            }
        copy.recipes(recetas);
        copyExclusionRows(copy, d.Exclusiones);
        copy.write();
    }

    pon(QStringLiteral("Formato"), CurrentFormat);
    pon(QStringLiteral("EsFitness"), boolText(vm.EsBancoFitness));
    pon(QStringLiteral("EsPrivado"), boolText(vm.EsBancoPrivado));
}

void save(DietDocument& doc, DietFileContext& ctx, const QString& fp, int semana)
{
    TVM_Q11& vm = ctx.vm;
    const QString ruta = DietFile::absolutePath(ctx.programFolder, fp);
    // A read-only diet keeps the bank it names and the stamp it recorded; a
    // connected diet records the working bank as it is now.
    if (!doc.ModoReadOnly) {
        const QString banco = DietFile::fileName(vm.BancoActual);
        vm.Dieta.DataBank.Fichero = banco;
        vm.Dieta.DataBank.FileAge = banco.isEmpty() ? -1 : DietFile::FileAge(QDir(vm.DirBancos).filePath(banco));
    }

    // The file is written in the temporary folder from a copy of an empty
    // diet file and copied over the target once complete.
    // A target left read-only is still replaced, as the user asked to save.
    if (QFileInfo::exists(ruta))
        QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::WriteOwner);
    const QString copia = newWorkingCopy(ctx.programFolder, ruta);
    try {
        TVM_Q11 destino(QStringLiteral("GuardarDieta"), ctx.programFolder);
        destino.OpenBDA(copia, false);
        // The bank rows are copied from the working bank attached to the new
        // file's connection, outside a transaction as SQLite asks, and detached
        // before the file is written out.
        const bool bancoAdjunto = vm.estaAbierta();
        if (bancoAdjunto)
            destino.database().exec(QStringLiteral("ATTACH DATABASE ? AS ") + AttachedBank, {vm.database().fileName()});
        {
            // Deferred: the new file is this connection's alone, and the
            // attached bank is only read, so it takes no write lock that a
            // writer of the bank (the bank editor, a synchronisation) holds.
            db::Database::Transaction tx(destino.database(), db::Database::Start::Deferred);
            destino.database().exec(QStringLiteral("DELETE FROM main.\"Gru\""));
            writeDiet(destino, doc, ctx, semana, bancoAdjunto);
            tx.commit();
        }
        if (bancoAdjunto)
            destino.database().exec(QStringLiteral("DETACH DATABASE ") + AttachedBank);
        destino.SaveBDATemporal(ruta);
    } catch (...) {
        removeWorkingCopy(copia);
        throw;
    }
    // The copy holds patient data: it does not outlive the save.
    removeWorkingCopy(copia);
    doc.saveEnabled = false;
}

QString typeListText(const QString& cuentaKey, int n, const QStringList& lineas)
{
    return cuentaKey + u'=' + QString::number(n) + (lineas.isEmpty() ? QString() : CRLF + lineas.join(CRLF));
}

Reader listReader(const QString& texto)
{
    QHash<QString, QString> valores;
    for (const QString& linea : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
        const int igual = linea.indexOf(u'=');
        if (igual > 0)
            valores.insert(linea.left(igual).trimmed().toLower(), linea.mid(igual + 1));
    }
    Reader lee;
    lee.rows = valores.size();
    lee.find = [valores](const QString& key) -> std::optional<QString> {
        const auto it = valores.constFind(key.toLower());
        if (it == valores.constEnd())
            return std::nullopt;
        return *it;
    };
    return lee;
}

struct TypeRow
{
    qint64 rowid = 0;
    QVariant id;
    QString nombre;
};

std::optional<TypeRow> findType(db::Database& db, const QString& nombre)
{
    db::Query q(db, QStringLiteral("SELECT rowid, \"ID\", \"Nombre\" FROM \"Formatos\" ORDER BY rowid"));
    while (q.next())
        if (q.text(2).compare(nombre, Qt::CaseInsensitive) == 0)
            return TypeRow{q.integer(0), q.value(1), q.text(2)};
    return std::nullopt;
}

void loadType(DietDocument& doc, DietFileContext& ctx, const QString& nombre)
{
    TVM_Q11& vm = ctx.vm;
    if (!vm.estaAbierta() || !vm.database().tableExists(QStringLiteral("Formatos")))
        throw AppError(QStringLiteral("E9486UFMA: Table \"Formatos\" is close."));
    const std::optional<TypeRow> fila = findType(vm.database(), nombre);
    if (!fila)
        throw AppError(QStringLiteral("E9489UFMA: Format \"") + nombre + QStringLiteral("\" not found."));
    db::Query q(vm.database(), QStringLiteral("SELECT \"Exclusiones\", \"ComidasTextos\", \"ListaCCA\", \"ListaComidas\", "
                                              "\"ListaPlatos\" FROM \"Formatos\" WHERE rowid = ?"),
                {fila->rowid});
    q.next();

    TDieta_Q11 d = vm.Dieta;
    tArrayCCa cca = vm.CCA;
    d.FechaDeCierre = 0;
    if (!ctx.premisesLocked)
        d.Exclusiones = q.text(0);
    d.ComidasTextos = q.text(1);
    d.Comidas = readMeals(listReader(q.text(3)), true, nombre);
    if (!ctx.premisesLocked)
        cca = readPremises(listReader(q.text(2)), d.Comidas, true, nombre);
    d.Platos = readPlates(listReader(q.text(4)), int(d.Comidas.size()), true, nombre);

    vm.Dieta = std::move(d);
    vm.CCA = std::move(cca);
    doc.UltimoTipoCargado = fila->nombre;
}

void saveType(DietFileContext& ctx, const QString& nombre)
{
    TVM_Q11& vm = ctx.vm;
    const DietFile::TypeLists listas = DietFile::typeLists(vm.Dieta, vm.CCA);
    db::Database::Transaction tx(vm.database());
    const std::optional<TypeRow> fila = findType(vm.database(), nombre);
    int id = 0;
    if (fila && !fila->id.isNull()) {
        id = fila->id.toInt();
    } else {
        id = vm.NextIdABS(TagFormatos);
        if (fila)
            vm.database().exec(QStringLiteral("UPDATE \"Formatos\" SET \"ID\" = ? WHERE rowid = ?"), {id, fila->rowid});
    }
    vm.PostRow(TagFormatos, {{QStringLiteral("ID"), id},
                             {QStringLiteral("Nombre"), nombre},
                             {QStringLiteral("Exclusiones"), vm.Dieta.Exclusiones},
                             {QStringLiteral("ComidasTextos"), vm.Dieta.ComidasTextos},
                             {QStringLiteral("ListaCCA"), listas.ListaCCA},
                             {QStringLiteral("ListaComidas"), listas.ListaComidas},
                             {QStringLiteral("ListaPlatos"), listas.ListaPlatos}});
    tx.commit();
}

void resetToNewDiet(DietDocument& doc, DietFileContext& ctx)
{
    ctx.vm.Dieta = DietFile::newDiet();
    ctx.vm.CCA = DietFile::newPremises();
    doc.UltimoTipoCargado.clear();
    doc.NombrePaciente.clear();
}

} // namespace

DietFileContext::DietFileContext(TVM_Q11& module, const QString& programFolder)
    : vm(module), programFolder(programFolder)
{
    hoy = [] { return Today(); };
    connectBank = [this](const QString& rutaBanco) {
        const QFileInfo info(rutaBanco);
        if (!info.isFile() || info.size() == 0)
            throw AppError(QStringLiteral("E9765UFMA: File not found or empty. ") + info.fileName());
        vm.OpenBDAComoTemporal(rutaBanco, QStringLiteral("FrmMainABS"), false);
    };
}

void CargarGuardarDietaABS(DietDocument& doc, DietFileContext& ctx, const QString& fp, TCGDietaAccion ac, int Semana)
{
    doc.EnElCloseQuerySePulsoNoGuardar = false;
    switch (ac) {
    case cgCargar: load(doc, ctx, fp); break;
    case cgGuardar: save(doc, ctx, fp, Semana); return;
    case cgNueva: resetToNewDiet(doc, ctx); break;
    case cgCargarFormato: loadType(doc, ctx, fp); break;
    case cgGuardarComoFormato: saveType(ctx, fp); return;
    }
    // Finish of the loads.
    if (ctx.vm.estaAbierta())
        ctx.vm.CcaRefresh();
    if (ctx.afterLoad)
        ctx.afterLoad(ac);
    if (ac == cgCargar || ac == cgNueva)
        doc.FullFilePath = fp;
}

namespace DietFile {

DietValues readDietValues(const KeyLookup& find, qint64 rows, const QString& where)
{
    Reader lee;
    lee.find = find;
    lee.rows = rows;
    DietValues r;
    TDieta_Q11& d = r.diet;
    d.FechaInicio = readNumber(valueOf(lee, QStringLiteral("FechaInicio")));
    r.patientName = valueOf(lee, QStringLiteral("NombrePaciente"));
    d.Hombre = readBool(valueOf(lee, QStringLiteral("Hombre")));
    d.Edad = readInt(valueOf(lee, QStringLiteral("Edad")));
    d.Gestacion = readBool(valueOf(lee, QStringLiteral("Gestacion")));
    d.Lactancia = readBool(valueOf(lee, QStringLiteral("Lactancia")));
    d.Peso = readInt(valueOf(lee, QStringLiteral("Peso")));
    d.Altura = readInt(valueOf(lee, QStringLiteral("Altura")));
    d.Familia = valueOf(lee, QStringLiteral("Familia")).replace(u'|', u',');
    d.Exclusiones = valueOf(lee, QStringLiteral("Exclusiones"));
    d.ComidasTextos = valueOf(lee, QStringLiteral("ComidasTextos"));
    d.DataBank.Fichero = valueOf(lee, QStringLiteral("DataBank.Fichero"));
    d.DataBank.FileAge = readInt(valueOf(lee, QStringLiteral("DataBank.FileAge")), -1);
    d.FechaDeCierre = readNumber(valueOf(lee, QStringLiteral("FechaDeCierre")));
    d.Comidas = readMeals(lee, false, where);
    r.cca = readPremises(lee, d.Comidas, false, where);
    d.Platos = readPlates(lee, int(d.Comidas.size()), false, where);
    return r;
}

DietValues readDietFile(const QString& programFolder, const QString& path)
{
    const QString ruta = absolutePath(programFolder, path);
    const QFileInfo info(ruta);
    if (!info.isFile() || info.size() == 0)
        throw AppError(QStringLiteral("E9326UFMA: File not found or empty. \"") + ruta + u'"');
    TVM_Q11 file(QStringLiteral("LeerDieta"), programFolder);
    file.OpenBDAComoTemporal(ruta, QStringLiteral("LeerDieta"), false);
    LoadedDiet loaded;
    try {
        loaded = readFile(file, ruta);
    } catch (...) {
        file.CloseBDA();
        throw;
    }
    file.CloseBDA();
    return DietValues{std::move(loaded.diet), std::move(loaded.cca), std::move(loaded.patientName)};
}

QString absolutePath(const QString& programFolder, const QString& fp)
{
    QString p = fp;
    p.replace(u'\\', u'/');
    return QDir::isAbsolutePath(p) ? p : QDir(programFolder).filePath(p);
}

QString fileName(const QString& path)
{
    QString p = path;
    return QFileInfo(p.replace(u'\\', u'/')).fileName();
}

std::int32_t FileAge(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    const QDateTime t = info.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    const quint32 packed = (quint32(std::max(d.year() - 1980, 0)) << 25) | (quint32(d.month()) << 21)
                           | (quint32(d.day()) << 16) | (quint32(h.hour()) << 11) | (quint32(h.minute()) << 5)
                           | quint32(h.second() / 2);
    return std::int32_t(packed);
}

DayRange weekDays(int days, int semana)
{
    if (semana <= 0)
        return {0, days};
    const int primero = DaysPerWeek * (semana - 1);
    return {std::min(primero, days), std::clamp(days - primero, 0, DaysPerWeek)};
}

int weekCount(int days)
{
    return days <= 0 ? 0 : (days + DaysPerWeek - 1) / DaysPerWeek;
}

QString premiseText(const tCcaRegQ11& r)
{
    QString s = QString::number(r.Nut.Id) + u'|' + QString::number(r.Hora) + u'|' + numberText(r.Min) + u'|';
    const auto reparto = [](const auto& valores) {
        QString t;
        for (double v : valores)
            t += u'~' + QString::number(std::lround(v));
        return t;
    };
    if (r.EsRepartoDias())
        s += reparto(r.RepDia);
    else if (r.EsRepartoComidas())
        s += reparto(r.RepCom);
    else
        s += numberText(r.Max);
    return s + u'|' + numberText(r.Real) + u'|' + numberText(r.Error) + u'|';
}

tCcaRegQ11 readPremise(const QString& texto, const std::array<bool, MealSlotCount>& comidasEnUso)
{
    const QStringList f = texto.split(u'|');
    const auto campo = [&](int i) { return i < f.size() ? f[i] : QString(); };
    tCcaRegQ11 r;
    r.Nut.Id = readInt(campo(0), 0);
    r.Hora = readInt(campo(1), -1);
    r.Min = readNumber(campo(2), -1);
    const QString cuarto = campo(3);
    const auto reparto = [&](auto& valores) {
        const QStringList partes = cuarto.split(u'~', Qt::SkipEmptyParts);
        for (size_t i = 0; i < valores.size(); ++i)
            valores[i] = i < size_t(partes.size()) ? readInt(partes[qsizetype(i)]) : 0;
    };
    if (r.EsRepartoDias()) {
        reparto(r.RepDia);
    } else if (r.EsRepartoComidas()) {
        if (cuarto.startsWith(u'~')) {
            reparto(r.RepCom);
        } else {
            // Older files: two digits per slot of the first six, in one number.
            const QString digitos = QString::number(qint64(std::llround(std::max(readNumber(cuarto), 0.0)))).rightJustified(12, u'0').right(12);
            for (int k = 0; k < OldMealShareSlots; ++k)
                if (comidasEnUso[size_t(k)])
                    r.RepCom[size_t(k)] = digitos.mid(2 * k, 2).toInt();
        }
    } else {
        r.Max = readNumber(cuarto, -1);
    }
    r.Real = readNumber(campo(4), -1);
    r.Error = readNumber(campo(5), -1);
    return r;
}

QString plateText(const tPlato& p)
{
    QString nota = p.Nota;
    nota.replace(u'|', NoteBar).replace(CRLF, NoteLineBreak);
    QString s = QString::number(p.Grupo) + u'|' + QString::number(p.Receta) + u'|' + QString::number(p.Gramos) + u'|'
                + QString::number(p.Bloqueado) + u'|' + nota + u'|' + QString::number(p.Resaltar) + u'|'
                + (p.DiaLibre ? QStringLiteral("-1") : QStringLiteral("0")) + u'|';
    for (const tPremisaPlato& pp : p.PremisasPlato)
        s += FloatToGeneralText(pp.Objetivo) + u'|';
    return s;
}

tPlato readPlate(const QString& texto)
{
    const QStringList f = texto.split(u'|');
    const auto campo = [&](int i) { return i < f.size() ? f[i] : QString(); };
    tPlato p;
    p.Grupo = readInt(campo(0));
    p.Receta = readInt(campo(1));
    p.Gramos = readInt(campo(2));
    p.Bloqueado = readInt(campo(3));
    p.Nota = QString(campo(4)).replace(NoteLineBreak, CRLF).replace(NoteBar, QStringLiteral("|"));
    p.Resaltar = readInt(campo(5));
    p.DiaLibre = readInt(campo(6)) != 0;
    for (int i = 0; i < 4; ++i)
        p.PremisasPlato[size_t(i)].Objetivo = float(StrToFloatAny(campo(7 + i), 0));
    return p;
}

TDieta_Q11 newDiet()
{
    TDieta_Q11 d;
    d.Hombre = true; // a new diet is a man's until a patient's values are set
    d.Comidas = {cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                 cCena_Q11,     cCena_Q11,        cCena_Q11};
    d.Platos.assign(7, std::vector<tPlato>(d.Comidas.size()));
    for (auto& dia : d.Platos)
        for (size_t j = 0; j < dia.size(); ++j)
            dia[j].Grupo = NewDietGroups[j];
    return d;
}

tArrayCCa newPremises()
{
    tArrayCCa cca;
    for (int nut = 1; nut <= 4; ++nut) {
        tCcaRegQ11 rango;
        rango.Nut.Id = nut;
        rango.Hora = CcaMarker::HoraDia;
        rango.Min = 0;
        rango.Max = CcaMarker::SinMaximo;
        cca.push_back(rango);
        tCcaRegQ11 reparto;
        reparto.Nut.Id = nut;
        reparto.SetTipo(tcRepartoComidas_Q11);
        cca.push_back(reparto);
    }
    return cca;
}

TypeLists typeLists(const TDieta_Q11& dieta, const tArrayCCa& cca)
{
    TypeLists l;
    QStringList lineas;
    for (size_t i = 0; i < cca.size(); ++i)
        lineas << QStringLiteral("Cca%1=").arg(i) + premiseText(cca[i]);
    l.ListaCCA = typeListText(QStringLiteral("CcaCount"), int(cca.size()), lineas);
    lineas.clear();
    for (size_t i = 0; i < dieta.Comidas.size(); ++i)
        lineas << QStringLiteral("Comida%1=%2").arg(i).arg(int(dieta.Comidas[i]));
    l.ListaComidas = typeListText(QStringLiteral("ComidasCount"), int(dieta.Comidas.size()), lineas);
    lineas.clear();
    for (size_t d = 0; d < dieta.Platos.size(); ++d)
        for (size_t j = 0; j < dieta.Comidas.size(); ++j)
            lineas << QStringLiteral("Plato%1:%2=").arg(d).arg(j)
                          + plateText(j < dieta.Platos[d].size() ? dieta.Platos[d][j] : tPlato{});
    l.ListaPlatos = typeListText(QStringLiteral("DiasCount"), int(dieta.Platos.size()), lineas);
    return l;
}

QStringList typeNames(TVM_Q11& vm)
{
    QStringList nombres;
    db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\" FROM \"Formatos\""));
    while (q.next())
        if (!q.text(0).trimmed().isEmpty())
            nombres << q.text(0);
    std::sort(nombres.begin(), nombres.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return nombres;
}

} // namespace DietFile
