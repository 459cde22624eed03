/*
 * Opens one food-bank or diet database file at a time, brings its tables up to date and reads and
 * writes its rows by table tag. A file is opened directly with OpenBDA, or through a copy in the
 * Temp folder that SaveBDATemporal later writes back over the original. Row writes meet in
 * writeRow, which finds the key, chooses insert or update and, in a bank, sets the change time;
 * deletions in a bank also leave a row in Borrados. EsUnaDieta, taken from the file name on
 * opening, switches both of these off for diets. Cursors and views depend on the open database, so
 * closeDatabase releases them before closing it. The later methods mostly hand the module's
 * database, diet and premise rows to free functions of the same name.
 */
#include "diet/UnitVelmora_Q11.h"

#include "diet/BankFiles.h"
#include "diet/BankCheck.h"
#include "diet/Exclusions.h"
#include "diet/PremiseRows.h"
#include "diet/RowText.h"
#include "diet/UnitGlobal_ABS.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>

#include <filesystem>
#include <optional>

using namespace BankSchema;

namespace {

// Keys in Lineas whose text, "True" or anything else, gives the two bank flags on opening.
const QString EsFitness = QStringLiteral("EsFitness");
const QString EsPrivado = QStringLiteral("EsPrivado");
// Longest key, in characters, that PostEnLineas accepts; a longer one is refused, not cut.
constexpr int LineasKeyWidth = 19;

// One nutrient row that must exist in Nut; ensureGroupsAndNutrients adds it when its id is absent.
struct NutRequerido
{
    int id;
    // The texts are read back with fromUtf8, so this file must stay in UTF-8 or the accents in the
    // names are stored wrongly.
    const char* nombre;
    const char* campo;
    const char* formato;
    // An empty text means that the column is left out of the insert, not written as empty.
    const char* totales;
    double finEscala;
    int decimales;
    const char* unidades;
    int orden;
    int idUsa; // 0 = none
};

// Catalogue rows every bank holds.
const NutRequerido NutrientesRequeridos[] = {
    {85, "Proteínas Animales", "ProteinasAnimales", "#,##0.## g", "S", 100, 2, "g", 3, 0},
    {86, "Proteínas Vegetales", "ProteinasVegetales", "#,##0.## g", "S", 100, 2, "g", 3, 0},
    {87, "Proteínas Sin Determinar", "ProteinasSinDeterminar", "#,##0.## g", "S", 100, 2, "g", 4, 0},
    {996, "Colina", "Colina", "#,##0.## mg", "", 1000, 2, "mg", 99, 421},
    {995, "Sal", "Sal", "#,##0.## mg", "", 1000, 2, "mg", 99, 0},
};

// Tables brought up to their definition on every opening.
bool seReestructuraAlAbrir(const QString& table)
{
    // A table not named here is created when missing, but an existing one keeps the structure it
    // has in the file.
    static const QSet<QString> names{QStringLiteral("Dic"), QStringLiteral("Rec"), QStringLiteral("Ing"),
                                     QStringLiteral("Sit"), QStringLiteral("Fam")};
    return names.contains(table);
}

// Quotes each name and joins them: Id and Nombre become "Id", "Nombre".
QString columnList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << db::quoteIdent(n);
    return quoted.join(QStringLiteral(", "));
}

// Removes the database together with its side files. A log left behind could otherwise be taken
// for that of a new file with the same name. Missing files are no error, since the result of
// remove is ignored.
void removeDatabaseFiles(const QString& fileName)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(fileName + QLatin1String(suffix));
}

QDateTime modificationTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// Sets the date that openCopy compares to decide whether a copy is still current. If the file
// cannot be opened its date stays as it is, without an error.
void setModificationTime(const QString& path, const QDateTime& time)
{
    QFile f(path);
    // The time can be set only on an open file; ReadWrite, unlike WriteOnly, does not truncate it.
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(time, QFileDevice::FileModificationTime);
}

// Adds the owner's write permission to those the file already has; a missing file is passed over.
void makeWritable(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

// Folds a write-ahead log left beside a closed file into the file, so that a
// copy of the file alone holds everything committed.
void foldWriteAheadLog(const QString& path)
{
    // The size of a missing file is 0, so this covers both no log and an empty one.
    if (QFileInfo(path + QStringLiteral("-wal")).size() <= 0)
        return;
    db::Database d;
    d.open(path);
    d.checkpoint();
    d.close();
}

// True when a connection, of this process or another, still has the file
// open. An open file in WAL mode keeps its shared-memory file; the last
// connection to close removes it, so opening and closing once clears what a
// crashed session left behind and leaves it only where someone holds the file.
bool databaseFileInUse(const QString& path)
{
    const QString shm = path + QStringLiteral("-shm");
    // With neither side file present nobody holds the file in WAL mode, and the probing open below
    // is spared.
    if (!QFileInfo::exists(shm) && !QFileInfo::exists(path + QStringLiteral("-wal")))
        return false;
    {
        db::Database d;
        d.open(path);
        d.close();
    }
    return QFileInfo::exists(shm);
}

// Copies a closed database file over another, keeping the file date. The copy
// is written beside the target and renamed over it, and a stale log of the
// target is removed first so that it can never be replayed onto the new file.
bool copyDatabaseFile(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".partial");
    // QFile::copy does not overwrite, so a partial file left by an interrupted copy would make
    // this one fail.
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    // Banks and diets hold patients' data: readable by their owner only.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Set before the rename, which keeps the date, so the target never appears under its final
    // name with a wrong date.
    setModificationTime(partial, modificationTime(from));
    QFile::remove(to + QStringLiteral("-wal"));
    QFile::remove(to + QStringLiteral("-shm"));
    std::error_code ec;
    // This rename replaces an existing target, which QFile::rename refuses to do. On failure only
    // the partial file is removed and the old target is still there.
    std::filesystem::rename(partial.toStdString(), to.toStdString(), ec);
    if (ec) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// What the expansion of exclusion tokens reads of an open bank.
class BankExclusionLookup : public Exclusion::ExclusionLookup
{
public:
    explicit BankExclusionLookup(db::Database& d) : m_db(d) {}

    // Gives an empty text when the situation does not exist.
    QString exclusionesDeSituacion(int id) override
    {
        db::Query q(m_db, QStringLiteral("SELECT \"Exclusiones\" FROM \"Sit\" WHERE \"ID\" = ?"), {id});
        return q.next() ? q.text(0) : QString();
    }
    QList<int> ingredientesDeFamilia(int id) override
    {
        return ids(QStringLiteral("SELECT \"IdIngrediente\" FROM \"IngFam\" WHERE \"IdFamilia\" = ? ORDER BY \"IdIngrediente\""), id);
    }
    QList<int> ingredientesConAlergeno(int id) override
    {
        return ids(QStringLiteral("SELECT \"IdIngrediente\" FROM \"IngAle\" WHERE \"IdAlergenico\" = ? ORDER BY \"IdIngrediente\""), id);
    }
    QList<int> recetasConIngredientePrincipal(int id) override
    {
        return ids(QStringLiteral("SELECT \"Id\" FROM \"Rec\" WHERE \"IdIngrediente\" = ? ORDER BY \"Id\""), id);
    }
    QList<int> recetasConIngrediente(int id) override
    {
        return ids(QStringLiteral("SELECT \"IdReceta\" FROM \"RecIng\" WHERE \"IdIngrediente\" = ? ORDER BY \"IdReceta\""), id);
    }
    QList<int> recetasDePalabra(int id) override
    {
        return ids(QStringLiteral("SELECT \"IdReceta\" FROM \"RecPal\" WHERE \"IdPalabra\" = ? ORDER BY \"IdReceta\""), id);
    }
    QList<int> recetasDeGrupo(int id) override
    {
        return ids(QStringLiteral("SELECT \"IdReceta\" FROM \"RecGru\" WHERE \"IdGrupo\" = ? ORDER BY \"IdReceta\""), id);
    }

private:
    // Runs a query with one parameter and collects its first column; no rows give an empty list.
    QList<int> ids(const QString& sql, int id)
    {
        QList<int> result;
        db::Query q(m_db, sql, {id});
        while (q.next())
            result << int(q.integer(0));
        return result;
    }

    // Held by reference, so the lookup must not outlive the database object.
    db::Database& m_db;
};

} // namespace

TVM_Q11::TVM_Q11(const QString& name, const QString& programFolder)
    : m_name(name),
      m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder),
      m_db(std::make_unique<db::Database>())
{
    // A program folder of /opt/diet gives /opt/diet/Bancos/, so a file name can be appended
    // directly.
    DirBancos = QDir(m_programFolder).filePath(QStringLiteral("Bancos")) + u'/';
    CcaClear();
}

// Closing also deletes a diet's working copy, so changes not yet written with SaveBDATemporal are
// lost here.
TVM_Q11::~TVM_Q11()
{
    try {
        CloseBDA();
    } catch (...) {
        // closing in a destructor must not throw
    }
}

TDateTime TVM_Q11::now() const
{
    return NowUtc();
}

// ---------------------------------------------------------------- opening

void TVM_Q11::closeDatabase()
{
    // Views and cursors go before the connection they read from, and the two ordered views before
    // m_nut, the cursor they were opened from.
    m_vistas.releaseAll();
    m_nutxOrden.reset();
    m_nutxCampo.reset();
    m_nut.reset();
    m_db->close();
}

// The database is closed first, because dropWorkingCopy may delete the file it was using.
// BancoActual keeps its last value.
void TVM_Q11::CloseBDA()
{
    closeDatabase();
    dropWorkingCopy();
    EsBancoTemporal = false;
}

// A bank's copy stays on disk and only its path is forgotten, so that openCopy can use it again
// while its date matches the original's.
void TVM_Q11::dropWorkingCopy()
{
    // A diet's working copy holds patient data: it does not outlive its use.
    if (!m_copiaTemporal.isEmpty() && BankFiles::EsNombreDeDieta(m_copiaTemporal))
        removeDatabaseFiles(m_copiaTemporal);
    m_copiaTemporal.clear();
}

// Resets the state of the previous file, opens the new one, reads its flags, then prepares its
// tables and views. The order matters: BancoActual is filled only after the open succeeds, so a
// failed open leaves it empty.
void TVM_Q11::OpenBDA(const QString& vPathAndFile, bool vCreateNew)
{
    BancoActual.clear();
    EsBancoTemporal = false;
    SetTablaReestructurada(false);
    m_resumen.clear();
    closeDatabase();
    // openCopy has already put the path of the file about to be opened in m_copiaTemporal;
    // dropping it then would delete the very diet being opened.
    if (m_copiaTemporal != vPathAndFile)
        dropWorkingCopy();

    if (vCreateNew)
        removeDatabaseFiles(vPathAndFile);
    db::OpenOptions options;
    options.create = vCreateNew;
    m_db->open(vPathAndFile, options);

    BancoActual = vPathAndFile;
    // Must be known before any row is written, since stamps and deletion rows depend on it.
    EsUnaDieta = BankFiles::EsNombreDeDieta(vPathAndFile);
    // Cleared before the preparation below, so that changes made by the preparation itself count
    // as modifications.
    Modificado = false;

    // Lineas comes ahead of the other tables because the two flags are read from it, and with
    // OpenSoloParaVerSiEsBancoFitness the opening ends there. In that case the Nut views stay
    // empty and NutxOrden and NutxCampo throw.
    prepareTable(*tableByTag(TagLineas));
    EsBancoFitness = GetEnLineasBool(EsFitness);
    EsBancoPrivado = GetEnLineasBool(EsPrivado);
    if (OpenSoloParaVerSiEsBancoFitness)
        return;

    if (!EsUnaDieta) {
        // Creating the deletion table here marks the bank as modified, which prepareTable does not
        // do for the tables it creates.
        if (!m_db->tableExists(QStringLiteral("Borrados"))) {
            m_db->createTable(tableDef(*tableByTag(TagBorrados)));
            Modificado = true;
        }
    }
    prepareTables();
    // Indexes are ensured after prepareTables, when the tables they belong to exist.
    AseguraIndice(*m_db, QStringLiteral("RecIng"), QStringLiteral("Idreceta;Gramos"));
    AseguraIndice(*m_db, QStringLiteral("Rec"), QStringLiteral("IdIngrediente"));
    // m_nut is the base cursor from which both ordered views are opened, so it is kept as long as
    // they are.
    m_nut = TablaConTag(TagNut);
    AbreTablaComoPlantilla(*m_nut, m_nutxOrden, QStringLiteral("Orden"));
    AbreTablaComoPlantilla(*m_nut, m_nutxCampo, QStringLiteral("Campo"));
    // The premise rows outlive a change of file, so their nutrient data is read again once Nut is
    // ready.
    CcaRefresh();
}

void TVM_Q11::prepareTables()
{
    // Relies on tableByTag having a table for each tag from 1 to LastTag; the pointer is used
    // unchecked.
    for (int tag = 1; tag <= LastTag; ++tag) {
        const Table& table = *tableByTag(tag);
        prepareTable(table);
        afterOpenTable(table);
    }
    // Runs after the loop because it reads and writes Gru and Nut, which must both exist by then.
    ensureGroupsAndNutrients();
}

// A missing table is created; one named in seReestructuraAlAbrir is compared with its definition
// and restructured; any other existing table is left alone. An index on the change time is then
// ensured where the table has that field.
void TVM_Q11::prepareTable(const Table& table)
{
    if (!m_db->tableExists(table.name)) {
        m_db->createTable(tableDef(table));
    } else if (seReestructuraAlAbrir(table.name)) {
        const QString summary = ReestructureTableFileTRV(*m_db, tableDef(table), false);
        // An empty summary means there is nothing to report, so the file does not count as
        // modified.
        if (!summary.isEmpty()) {
            Modificado = true;
            m_resumen += summary + QStringLiteral("\r\n");
        }
    }
    if (table.hasField(FechaRecUtc)) {
        db::IndexDef stamp;
        stamp.name = QStringLiteral("IndFechaRecUtc");
        stamp.fields = FechaRecUtc;
        m_db->ensureIndex(table.name, stamp);
    }
}

// Work that needs one particular table ready: numbering the rows of Dic, and finding out whether
// Ing holds protein-origin values.
void TVM_Q11::afterOpenTable(const Table& table)
{
    if (table.tag == TagDic) {
        AseguraIndice(*m_db, QStringLiteral("Dic"), QStringLiteral("Id"));
        numberDicRows();
    } else if (table.tag == TagIng) {
        ElBancoTieneValoresDeProteinasAVS =
            m_db->scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM \"Ing\" WHERE \"ProteinasAnimales\" > 0 "
                                        "OR \"ProteinasVegetales\" > 0)"))
                .toBool();
    }
}

// Collects the rows first and updates them afterwards in one transaction, so either all the
// missing numbers are stored or none.
void TVM_Q11::numberDicRows()
{
    // A dictionary row without Id gets its record number in key order.
    QList<QPair<qint64, int>> missing;
    {
        // The block ends the reading query before the updates to the same table begin.
        db::Query q(*m_db, QStringLiteral("SELECT rowid, \"Id\" FROM \"Dic\" ORDER BY \"Key\""));
        int recNo = 0;
        while (q.next()) {
            // Rows that already have an Id are counted too. With keys A, B and C holding Ids 1,
            // null and 3, B is the second record and gets 2.
            ++recNo;
            if (q.isNull(1))
                missing.append({q.integer(0), recNo});
        }
    }
    if (missing.isEmpty())
        return;
    db::Database::Transaction tx(*m_db);
    for (const auto& [rowid, recNo] : missing) {
        db::Query q(*m_db, QStringLiteral("UPDATE \"Dic\" SET \"Id\" = ?") +
                               (EsUnaDieta ? QString() : QStringLiteral(", \"FechaRecUtc\" = ?")) +
                               QStringLiteral(" WHERE rowid = ?"));
        // The parameter positions follow the statement built above: Id and rowid are 1 and 2 in a
        // diet, while in a bank the time takes 2 and rowid moves to 3.
        int n = 1;
        q.bind(n++, recNo);
        if (!EsUnaDieta)
            q.bind(n++, now());
        q.bind(n, rowid);
        q.exec();
    }
    tx.commit();
    Modificado = true;
}

// Adds what is absent and never touches a row already there, so values edited in the file survive
// each opening.
void TVM_Q11::ensureGroupsAndNutrients()
{
    if (GetRow(TagGru, IdGrupoSuplementos).isEmpty()) {
        PostRow(TagGru, {{QStringLiteral("ID"), IdGrupoSuplementos}, {QStringLiteral("Nombre"), QStringLiteral("Suplementos")}});
        Modificado = true;
    }
    for (const NutRequerido& n : NutrientesRequeridos) {
        if (!GetRow(TagNut, n.id).isEmpty())
            continue;
        Valores v{{QStringLiteral("Id"), n.id},
                  {QStringLiteral("Nombre"), QString::fromUtf8(n.nombre)},
                  {QStringLiteral("Campo"), QString::fromUtf8(n.campo)},
                  {QStringLiteral("Formato"), QString::fromUtf8(n.formato)},
                  {QStringLiteral("FinEscala"), n.finEscala},
                  {QStringLiteral("Decimales"), n.decimales},
                  {QStringLiteral("Unidades"), QString::fromUtf8(n.unidades)},
                  {QStringLiteral("Orden"), n.orden}};
        // Nutrient 85 gets "S" here, while 996 has an empty text and its row is inserted without
        // the column.
        if (*n.totales)
            v.append({QStringLiteral("Totales"), QString::fromUtf8(n.totales)});
        // Of the required rows only 996 carries such an id, 421; the others are inserted without
        // the column.
        if (n.idUsa)
            v.append({QStringLiteral("IdUsa"), n.idUsa});
        PostRow(TagNut, v);
        Modificado = true;
    }
}

// ------------------------------------------------------- working copies

void TVM_Q11::OpenBDAComoTemporal(const QString& fichero, const QString& vStringAdicional, bool CreateNew)
{
    // A copy: the caller may hand in BancoActual itself, which opening the
    // working copy overwrites.
    const QString fn = fichero;
    // Closed before anything is copied, since the file handed in may be the one now open.
    closeDatabase();
    dropWorkingCopy();
    makeWritable(fn);
    const QString tempDir = QDir(m_programFolder).filePath(QStringLiteral("Temp"));
    QDir().mkpath(tempDir);
    // The folder receives copies of diets, so only its owner may list or enter it.
    QFile::setPermissions(tempDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString copy = BankFiles::RutaCopiaTemporal(tempDir, vStringAdicional, fn);

    openCopy(fn, copy, CreateNew);
    // A restructuring done while opening the copy is written to the original at once, so that it
    // need not be repeated. Saving leaves the database closed, hence the second opening.
    if (!CreateNew && TablaReestructurada()) {
        // The original is named explicitly because OpenBDA has left BancoActual pointing at the
        // copy.
        SaveBDATemporal(fn);
        openCopy(fn, copy, false);
    }
    // Set last: OpenBDA stored the copy's path and cleared EsBancoTemporal, while callers are to
    // see the original's name.
    BancoActual = fn;
    EsBancoTemporal = true;
}

// Chooses between a new empty copy, a copy still on disk and a fresh one, then opens it.
void TVM_Q11::openCopy(const QString& fn, const QString& copy, bool createNew)
{
    const QFileInfo original(fn);
    // A missing or empty original is treated like a new file: the database is created in the copy,
    // and the original's path is written only on saving.
    if (createNew || !original.exists() || original.size() == 0) {
        m_copiaTemporal = copy;
        OpenBDA(copy, true);
        return;
    }
    // Must precede the date comparison and the copying, as it can change both the file and its
    // date.
    foldWriteAheadLog(fn);
    // A copy whose log still holds writes was left by a session that ended
    // without saving: those writes were never saved, so the copy is stale.
    const bool copyHasUnsavedLog = QFileInfo(copy + QStringLiteral("-wal")).size() > 0;
    // copyDatabaseFile gives the copy the original's date, so equal dates mean that neither
    // changed since. An original of 10:00 beside a copy of 10:00 without a log is reused; a copy
    // of 10:05 is replaced.
    if (!QFileInfo::exists(copy) || copyHasUnsavedLog || modificationTime(copy) != modificationTime(fn)) {
        removeDatabaseFiles(copy);
        if (!copyDatabaseFile(fn, copy))
            throw AppError(QStringLiteral("E1726UVMS: Temporal File Not Created. ") + copy);
    }
    makeWritable(copy);
    // Set before opening, so that if the opening fails dropWorkingCopy still knows the file and
    // can remove a diet's copy.
    m_copiaTemporal = copy;
    OpenBDA(copy, false);
}

// Folds the log into the copy, closes it and renames a duplicate over the target. On failure it
// throws with the database closed, but m_copiaTemporal still names the copy and its file is still
// there.
void TVM_Q11::SaveBDATemporal(const QString& fn)
{
    const QString target = fn.isEmpty() ? BancoActual : fn;
    // Without a working copy the open file itself is the source; its name is taken before closing.
    const QString copy = m_copiaTemporal.isEmpty() ? m_db->fileName() : m_copiaTemporal;
    if (m_db->isOpen()) {
        // Only the main file is copied, so whatever is still in the log has to be in it first.
        m_db->checkpoint();
        closeDatabase();
    }
    // Replacing a file that someone else has open would throw away their writes.
    if (copy.isEmpty() || target.isEmpty() || databaseFileInUse(target) || !copyDatabaseFile(copy, target))
        throw AppError(QStringLiteral("E1727UVMS: Temporal File Not Saved. ") + target);
    dropWorkingCopy();
}

// ------------------------------------------------------------ Lineas

QString TVM_Q11::GetEnLineas(const QString& vKey)
{
    // A missing key and an empty text both come back as an empty string.
    db::Query q(*m_db, QStringLiteral("SELECT \"Texto\" FROM \"Lineas\" WHERE \"Key\" = ?"), {vKey});
    return q.next() ? q.text(0) : QString();
}

bool TVM_Q11::GetEnLineasBool(const QString& vKey)
{
    // The comparison is exact: "true", "1" or a missing key all count as false.
    return GetEnLineas(vKey) == QLatin1String("True");
}

void TVM_Q11::PostEnLineas(const QString& vKey, const QString& vTexto)
{
    if (vKey.size() > LineasKeyWidth)
        throw AppError(QStringLiteral("E1730UVM: Key longer than %1 characters: ").arg(LineasKeyWidth) + vKey);
    db::Query q(*m_db, QStringLiteral("SELECT \"Texto\" FROM \"Lineas\" WHERE \"Key\" = ?"), {vKey});
    // An unchanged text is not written, so its change time does not move. A null text is not taken
    // as equal to an empty one, and a missing key is always inserted.
    if (q.next() && q.text(0) == vTexto && !q.isNull(0))
        return;
    PostRow(TagLineas, {{QStringLiteral("Key"), vKey}, {QStringLiteral("Texto"), vTexto}});
}

void TVM_Q11::PostEnLineasBool(const QString& vKey, bool vBool)
{
    PostEnLineas(vKey, vBool ? QStringLiteral("True") : QStringLiteral("False"));
}

// ------------------------------------------------------- rows by tag

const Table& TVM_Q11::tagged(int tag) const
{
    const Table* t = tag >= 1 ? tableByTag(tag) : nullptr;
    if (!t)
        throw AppError(QStringLiteral("E3390UVM: Unknown table tag: ") + QString::number(tag));
    return *t;
}

// The key is the Id field if there is one; otherwise the first two fields when the second is an
// integer; otherwise the first field alone. For a link table with integer fields A and B, where
// becomes "A" = ? AND "B" = ?.
TVM_Q11::Key TVM_Q11::makeKey(const Table& table)
{
    Key key;
    const int id = table.fieldIndex(QStringLiteral("Id"));
    if (id >= 0)
        key.fields << table.fields[id].name;
    else if (table.fields.size() > 1 && table.fields[1].type == FieldType::Integer)
        key.fields << table.fields[0].name << table.fields[1].name;
    else
        key.fields << table.fields[0].name;
    QStringList parts;
    for (const QString& f : key.fields)
        parts << db::quoteIdent(f) + QStringLiteral(" = ?");
    key.where = parts.join(QStringLiteral(" AND "));
    key.exists = QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(db::quoteIdent(table.name), key.where);
    return key;
}

TVM_Q11::Key TVM_Q11::keyOf(const Table& table)
{
    // The file's tables never change: their keys are worked out once.
    static const QHash<QString, Key> known = [] {
        QHash<QString, Key> keys;
        for (const Table& t : BankSchema::tables())
            keys.insert(t.name, makeKey(t));
        return keys;
    }();
    const auto it = known.constFind(table.name);
    return it != known.constEnd() ? *it : makeKey(table);
}

// Gives the values in the order of the key's question marks. Where the first key field is text the
// number is passed as text, 12 as "12"; id2 is ignored for a key of one field.
QVariantList TVM_Q11::keyValues(const Table& table, int id1, int id2)
{
    const Key key = keyOf(table);
    QVariantList values;
    const QVariant first = table.fields[table.fieldIndex(key.fields[0])].type == FieldType::Text
                               ? QVariant(QString::number(id1))
                               : QVariant(id1);
    values << first;
    if (key.fields.size() > 1)
        values << id2;
    return values;
}

bool TVM_Q11::rowExists(const Table& table, const QVariantList& key)
{
    db::Query q(*m_db, keyOf(table).exists, key);
    return q.next();
}

QList<QVariant> TVM_Q11::GetRow(int tag, int id1, int id2)
{
    const Table& table = tagged(tag);
    db::Query q(*m_db, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(db::quoteIdent(table.name), keyOf(table).where),
                keyValues(table, id1, id2));
    QList<QVariant> values;
    if (q.next())
        for (int i = 0; i < q.columnCount(); ++i)
            values << q.value(i);
    return values;
}

// Leaves Modificado as it is: a caller that wants the file marked sets it, as
// ensureGroupsAndNutrients does.
void TVM_Q11::PostRow(int tag, const Valores& values)
{
    writeRow(tagged(tag), values);
}

// Checks the field names, settles the change time, finds the key among the values and then updates
// or inserts. The checks come before the first statement, so a refused row leaves the table
// untouched.
void TVM_Q11::writeRow(const Table& table, const Valores& given)
{
    Valores values;
    for (const auto& [name, value] : given) {
        const int at = table.fieldIndex(name);
        if (at < 0)
            throw AppError(QStringLiteral("E3391UVM: Unknown field %1 in table %2").arg(name, table.name));
        // In a bank a change time given by the caller is dropped and the present time added below;
        // a diet keeps the value it was given.
        if (table.fields[at].name != FechaRecUtc || EsUnaDieta)
            values.append({table.fields[at].name, value});
    }
    if (!EsUnaDieta)
        values.append({FechaRecUtc, now()});

    const Key key = keyOf(table);
    QVariantList keyVals;
    for (const QString& k : key.fields) {
        // The key has to be among the given values, because it decides between update and insert
        // and is also written as a column.
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& p) { return p.first == k; });
        if (it == values.end())
            throw AppError(QStringLiteral("E3392UVM: Missing key %1 for table %2").arg(k, table.name));
        keyVals << it->second;
    }

    QStringList names;
    QVariantList params;
    names.reserve(values.size());
    params.reserve(values.size() + keyVals.size());
    for (const auto& [name, value] : values) {
        names << name;
        params << value;
    }
    // The look-up and the write go together. Inside a caller's transaction
    // they need no savepoint: the one writing statement undoes itself when
    // it fails.
    std::optional<db::Database::Transaction> tx;
    if (m_db->transactionDepth() == 0)
        tx.emplace(*m_db);
    const bool update = rowExists(table, keyVals);
    // An update needs the key again for its WHERE. For Id 7 and Nombre X in a bank the parameters
    // are 7, X, the time and 7; an insert takes just the first three.
    if (update)
        params += keyVals;
    db::Query q(*m_db, writeSql(table, names, update), params);
    q.exec();
    if (tx)
        tx->commit();
}

// The returned reference points into the cache and holds only until the next insertion there, so
// it must be used at once.
const QString& TVM_Q11::writeSql(const Table& table, const QStringList& names, bool update)
{
    // Copies and imports write thousands of rows with one column set: the
    // statement text is made once per table, column set and kind.
    QStringList cacheKey = names;
    // The table name keeps apart tables with equal columns. Column order counts too: Id, Nombre
    // and Nombre, Id are separate entries, as the parameters follow the order of the names.
    cacheKey.prepend(table.name);
    QHash<QStringList, QString>& cache = m_writeSql[update ? 1 : 0];
    auto it = cache.find(cacheKey);
    if (it != cache.end())
        return *it;
    QString sql;
    if (update) {
        QStringList sets;
        for (const QString& n : names)
            sets << db::quoteIdent(n) + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(db::quoteIdent(table.name), sets.join(u','), keyOf(table).where);
    } else {
        // One mark per column: three names give ?,?,?.
        const QStringList marks(names.size(), QStringLiteral("?"));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(db::quoteIdent(table.name), columnList(names), marks.join(u','));
    }
    return *cache.insert(cacheKey, sql);
}

// The deletion record and the deletion share one transaction, so neither is stored without the
// other. A row that does not exist leaves no record.
void TVM_Q11::DeleteRow(int tag, int id1, int id2)
{
    const Table& table = tagged(tag);
    db::Database::Transaction tx(*m_db);
    const QVariantList key = keyValues(table, id1, id2);
    if (rowExists(table, key)) {
        if (!EsUnaDieta)
            RegistraElBorradoDelRegistro(tag, id1, keyOf(table).fields.size() > 1 ? id2 : 0);
        db::Query q(*m_db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(db::quoteIdent(table.name), keyOf(table).where), key);
        q.exec();
    }
    tx.commit();
}

// Keeps one row for each tag and pair of ids: deleting, re-creating and deleting again only renews
// its time. Diets and tags below 1 are passed over silently.
void TVM_Q11::RegistraElBorradoDelRegistro(int tag, int id1, int id2)
{
    if (tag <= 0 || EsUnaDieta)
        return;
    db::Database::Transaction tx(*m_db);
    const QVariantList key{tag, id1, id2};
    db::Query find(*m_db, QStringLiteral("SELECT 1 FROM \"Borrados\" WHERE \"TagTabla\" = ? AND \"Id1\" = ? AND \"Id2\" = ?"), key);
    if (find.next()) {
        db::Query q(*m_db, QStringLiteral("UPDATE \"Borrados\" SET \"FechaRecUtc\" = ? WHERE \"TagTabla\" = ? AND \"Id1\" = ? AND \"Id2\" = ?"),
                    QVariantList{now()} + key);
        q.exec();
    } else {
        db::Query q(*m_db, QStringLiteral("INSERT INTO \"Borrados\" (\"TagTabla\", \"Id1\", \"Id2\", \"FechaRecUtc\") VALUES (?, ?, ?, ?)"),
                    key + QVariantList{now()});
        q.exec();
    }
    tx.commit();
    Modificado = true;
}

// The handlers hold a pointer to this module, so the cursor must not be used after the module is
// gone.
std::unique_ptr<db::Cursor> TVM_Q11::TablaConTag(int tag, const QString& indexFields)
{
    auto cursor = std::make_unique<db::Cursor>(*m_db, tagged(tag).name);
    if (!indexFields.isEmpty())
        cursor->setIndexFieldNames(indexFields);
    cursor->beforePost = [this](db::Cursor& c) { TbTagBeforePost(c); };
    // Runs before the deletion, while the cursor still stands on the row whose key has to be read.
    cursor->beforeDelete = [this, tag](db::Cursor& c) { RegistraElBorradoDelRegistro(c, tag); };
    return cursor;
}

// The view is empty until an opening has run to its end, and again after closing; using it then
// raises an error instead of following a null pointer.
db::Cursor& TVM_Q11::openView(const std::unique_ptr<db::Cursor>& view)
{
    if (!view)
        throw AppError(QStringLiteral("E1731UVM: No food bank is open. "));
    return *view;
}

void TVM_Q11::TbTagBeforePost(db::Cursor& DataSet)
{
    if (!EsUnaDieta)
        DataSet.setValue(FechaRecUtc, now());
}

// Takes the key from the cursor's current row, with 0 as the second id for a single-field key, and
// records it through the overload above.
void TVM_Q11::RegistraElBorradoDelRegistro(db::Cursor& Ds, int tag)
{
    if (tag <= 0 || EsUnaDieta)
        return;
    const Table& table = tagged(tag);
    const Key key = keyOf(table);
    const int id1 = int(Ds.asInteger(key.fields[0]));
    const int id2 = key.fields.size() > 1 ? int(Ds.asInteger(key.fields[1])) : 0;
    RegistraElBorradoDelRegistro(tag, id1, id2);
}

const Table& TVM_Q11::DbLine_TabId2Abs(const QString& s)
{
    // Only the first character selects the table; an empty text or an unknown letter ends in the
    // error below.
    const Table* t = s.isEmpty() ? nullptr : tableByLetter(s.front());
    if (!t)
        throw AppError(QStringLiteral("E3259: Internal Error Message"));
    return *t;
}

void TVM_Q11::DbLine_TabId2Cds(const QString&)
{
    throw AppError(QStringLiteral("E3284: Internal Error Message"));
}

// ---------------------------------------------------------- row texts

QString TVM_Q11::DtsReg2Str(int tag, const QList<QVariant>& values) const
{
    return RowText::rowToText(tagged(tag), values);
}

QString TVM_Q11::RegToStrWithTags(int sTag, int sId1, int sId2)
{
    const QList<QVariant> row = GetRow(sTag, sId1, sId2);
    // A missing row gives an empty text, not an error.
    return row.isEmpty() ? QString() : DtsReg2Str(sTag, row);
}

// Returns -1 when the row does not exist and 0 when it exists without a change time, so the two
// cases can be told apart.
TDateTime TVM_Q11::GetFruWithTags(int sTag, int sId1, int sId2)
{
    const Table& table = tagged(sTag);
    const QList<QVariant> row = GetRow(sTag, sId1, sId2);
    if (row.isEmpty())
        return -1;
    // GetRow reads SELECT *, so this position is right only while the file's columns stand in the
    // order of the definition.
    const QVariant stamp = row.value(table.fieldIndex(FechaRecUtc));
    return stamp.isNull() ? 0 : stamp.toDouble();
}

// Builds the complete list of values before calling writeRow, so an error in the tags or in a
// field comes before any write. In a bank writeRow replaces a received change time with the
// present one.
void TVM_Q11::StrReg2DtsRegWithTags(const QString& TagsStr, const QString& sCampos)
{
    const RowText::Tags tags = RowText::parseTags(TagsStr);
    const Table& table = tagged(tags.tag);
    const Key key = keyOf(table);

    // Every named field must belong to the table; nothing is written otherwise.
    Valores values;
    // The key comes from the tags, converted to text where the key field needs it.
    const QVariantList keyVals = keyValues(table, tags.id1, tags.id2);
    for (int i = 0; i < key.fields.size(); ++i)
        values.append({key.fields[i], keyVals[i]});
    QList<int> named;
    for (const auto& [name, text] : RowText::parseItems(sCampos)) {
        const int at = table.fieldIndex(name);
        if (at < 0)
            throw AppError(QStringLiteral("E3391UVM: Unknown field %1 in table %2").arg(name, table.name));
        // A field named twice would keep one value on insert and the other
        // on update.
        if (named.contains(at))
            throw AppError(QStringLiteral("E3394UVM: Field %1 named twice in a row of table %2")
                               .arg(table.fields[at].name, table.name));
        named.append(at);
        // A key field in the text is checked like the others, but its value is ignored: the tags
        // have already supplied it, and a second entry would name the column twice.
        if (key.fields.contains(table.fields[at].name))
            continue;
        values.append({table.fields[at].name, RowText::textToValue(text, table.fields[at].type)});
    }
    writeRow(table, values);
}

// ------------------------------------------------------ exclusions, CCA

QString TVM_Q11::GetExclusionesImplicitas(const QString& Explicitas)
{
    BankExclusionLookup lookup(*m_db);
    return Exclusion::ExpandeExclusiones(Explicitas, lookup, ExcluirSoloIngredientePrincipal);
}

// The caller owns the object, but it reads from this module's database and must go before the
// module.
std::unique_ptr<Exclusion::ExclusionLookup> TVM_Q11::exclusionLookup()
{
    return std::make_unique<BankExclusionLookup>(*m_db);
}

// ------------------------------------------------------------ premise rows

void TVM_Q11::CcaRefresh()
{
    ::CcaRefresh(database(), CCA);
}

// The leading :: selects the free function; without it the name would find this member. The other
// forwarding methods depend on it in the same way.
void TVM_Q11::CargaNutriente(tRegNut& n)
{
    ::CargaNutriente(database(), n);
}

int TVM_Q11::CcaAdd(int n, int h, double min, double max)
{
    const int i = ::CcaAdd(database(), CCA, n, h, min, max);
    // The evaluator's arrays were built for the former set of rows and have to be rebuilt.
    m_evaluacion.evaluator.Invalida();
    return i;
}

void TVM_Q11::CcaKill(int i)
{
    ::CcaKill(CCA, i);
}

int TVM_Q11::CcaFind(int IdNut, tTipoCcaQ11 TipoCca) const
{
    return ::CcaFind(CCA, IdNut, TipoCca);
}

int TVM_Q11::CcaFindOrCreate(int IdNut, tTipoCcaQ11 TipoCca)
{
    const size_t rows = CCA.size();
    const int i = ::CcaFindOrCreate(database(), CCA, IdNut, TipoCca);
    // Only a changed row count means that a row was created; finding an existing one keeps the
    // evaluator's arrays.
    if (CCA.size() != rows)
        m_evaluacion.evaluator.Invalida();
    return i;
}

void TVM_Q11::CcaReorden()
{
    ::CcaReorden(database(), CCA);
}

void TVM_Q11::AnadirPremisasParaGraficoPastel_TRV()
{
    ::AnadirPremisasParaGraficoPastel_TRV(database(), CCA, ElBancoTieneValoresDeProteinasAVS);
    m_evaluacion.evaluator.Invalida();
}

// ------------------------------------------------------------ totals

bool TVM_Q11::Rec_FindKey(tPlato& p)
{
    return ::Rec_FindKey(matrizNutrientes(), p);
}

TotalesDia TVM_Q11::CalculaTotalesDia(int d)
{
    return ::CalculaTotalesDia(Dieta, matrizNutrientes(), d);
}

void TVM_Q11::CalculaIngestaDiaHora(const QString& Campo, int nDia, int nHora, double& TotDia, double& TotHora)
{
    ::CalculaIngestaDiaHora(Dieta, matrizNutrientes(), Campo, nDia, nHora, TotDia, TotHora);
}

void TVM_Q11::CalculaTotBro()
{
    // Puts the flag back when the scope ends, even if the calculation throws.
    const QScopedValueRollback<bool> calculando(CalculandoTotBro, true);
    TotBro = ::CalculaTotBro(database(), Dieta, matrizNutrientes());
}

void TVM_Q11::Piramide_Llenar()
{
    // The result is complete before either member is replaced, so an exception leaves the previous
    // pyramid in place.
    PiramideDieta p = ::Piramide_Llenar(database(), Dieta);
    Piramide = p.Piramide;
    PirDes = std::move(p.PirDes);
}

void TVM_Q11::CrearNutrientesNuevosTRV()
{
    ::CrearNutrientesNuevosTRV(*this);
}

int TVM_Q11::AgregarNutriente(const QString& Nombre)
{
    return ::AgregarNutriente(*this, Nombre);
}

// ------------------------------------------------------------ bank services

db::Cursor& TVM_Q11::GetTableWithIndex(const QString& table, const QString& vIndexFieldsNames,
                                       const QString& AditionalText)
{
    // The returned cursor belongs to the cache and closeDatabase releases it, so the reference
    // must not be kept past closing; GetTableWithIndexNew gives a cursor that the caller owns.
    return m_vistas.GetTableWithIndex(table, vIndexFieldsNames, AditionalText);
}

std::unique_ptr<db::Cursor> TVM_Q11::GetTableWithIndexNew(const QString& table, const QString& vIndexFieldsNames) const
{
    return m_vistas.GetTableWithIndexNew(table, vIndexFieldsNames);
}

QString TVM_Q11::GetRtlName(const QString& table, int id)
{
    return ::GetRtlName(database(), table, id);
}

QString TVM_Q11::GetRecPhotoFileName(int recipeId)
{
    return ::GetRecPhotoFileName(recipeId);
}

QString TVM_Q11::GetResumen()
{
    return ::GetResumen(*this);
}

int TVM_Q11::NextIdABS(int tag)
{
    return ::NextIdABS(database(), tag);
}

void TVM_Q11::DuplicaRelaciones(int tag, const QString& fn, int IdAct, int IdNew)
{
    ::DuplicaRelaciones(*this, tag, fn, IdAct, IdNew);
}

void TVM_Q11::Llenar_CdsCambios(TDateTime dtFRU)
{
    // Replaces the whole previous list instead of adding to it.
    CdsCambios = ::Llenar_CdsCambios(database(), dtFRU);
}

QString TVM_Q11::Revisar()
{
    return ::Revisar(*this);
}

QString TVM_Q11::TraVM(const QString& n, const QString& def)
{
    return ::TraVM(database(), n, def);
}

QList<FormatoDeCampo> TVM_Q11::CargaFormatosDeCampos(const QStringList& fieldNames)
{
    return ::CargaFormatosDeCampos(database(), fieldNames);
}

QString TVM_Q11::EncriptaRapidoVM(const QString& s, bool DesEncripta, const QString& Key)
{
    return ::EncriptaRapidoVM(s, DesEncripta, Key);
}

void TVM_Q11::DblFindChanges()
{
    ::DblFindChanges();
}

void TVM_Q11::DblSendChanges()
{
    ::DblSendChanges();
}
