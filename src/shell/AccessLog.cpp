#include "shell/AccessLog.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

const QString AccessLog::StartUser = QStringLiteral(">>>");
const QString AccessLog::EndUser = QStringLiteral("<<<");
const QString AccessLog::NoSessionUser = QStringLiteral("StartUp");

namespace {

const QString SchemaName = QStringLiteral("AbsLog");
const QString TableName = QStringLiteral("Log");
// The rows written with their records, in the data file, until they are moved
// into the log file; numbered in the order written, never reusing a number.
// A row that logs a record as stored holds the record's id in `RecId` and no
// text until that record changes again.
const QString OutboxTable = QStringLiteral("LogEnEspera");
// The same rows in data files of earlier versions, which always held the text.
const QString OlderOutboxTable = QStringLiteral("LogPendiente");
// The data file's records, whose text a row waiting by reference takes.
const QString RecordsTable = QStringLiteral("Main");
// In the log file: the number of the last outbox row moved into it.
const QString MovedTable = QStringLiteral("LogMovido");
constexpr int UserWidth = 19;
constexpr int AccionWidth = 29;
const QString PasswordItems[] = {QStringLiteral("Clave"), QStringLiteral("HashClave")};

// Removes the first item of that name (its value running to the next "|" or
// to the end); false when there is none.
bool removeItem(QString& texto, const QString& name)
{
    const QString key = u'|' + name + u':';
    const qsizetype at = texto.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    const qsizetype next = texto.indexOf(u'|', at + key.size());
    texto.remove(at, (next < 0 ? texto.size() : next) - at);
    return true;
}

// Whether the text holds "clave:" in any letter case: the check every logged
// record passes through, so a plain scan for ":" rather than a
// case-insensitive search (no other character folds to these ASCII letters).
bool mentionsClave(QStringView texto)
{
    constexpr char16_t word[] = u"clave";
    constexpr qsizetype length = 5;
    for (qsizetype colon = texto.indexOf(u':', length); colon >= 0; colon = texto.indexOf(u':', colon + 1)) {
        qsizetype i = 0;
        for (; i < length; ++i) {
            const char16_t c = texto[colon - length + i].unicode();
            if ((c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c) != word[i])
                break;
        }
        if (i == length)
            return true;
    }
    return false;
}

} // namespace

QString AccessLog::FileNameFor(const QString& programFolder, const QString& numeroCuenta)
{
    // The account number is a setting: it must not lead the file elsewhere.
    const QString path = PlainFileInFolder(programFolder, QStringLiteral("AccesosQ11_") + numeroCuenta
                                                              + QStringLiteral(".Abs_LOG"));
    if (path.isEmpty())
        throw AppError(QStringLiteral("E108ALog: Número de cuenta no válido para el registro de accesos: ")
                       + numeroCuenta);
    return path;
}

db::TableDef AccessLog::LogTableDef()
{
    db::TableDef def;
    def.name = TableName;
    def.columns = {db::dateTimeCol(QStringLiteral("Fecha")), db::textCol(QStringLiteral("User"), UserWidth),
                   db::textCol(QStringLiteral("Accion"), AccionWidth), db::memoCol(QStringLiteral("Texto"))};
    db::IndexDef byDate;
    byDate.name = QStringLiteral("IndFecha");
    byDate.fields = QStringLiteral("Fecha");
    def.indexes = {byDate};
    return def;
}

QString AccessLog::SinClaves(const QString& texto)
{
    // Both item names end in "Clave": a text without it has nothing to remove.
    if (!mentionsClave(texto))
        return texto;
    // A text that does not begin with "|" still has its first item read as one.
    QString t = texto.startsWith(u'|') ? texto : u'|' + texto;
    for (const QString& name : PasswordItems) {
        while (removeItem(t, name)) {
        }
    }
    if (!texto.startsWith(u'|'))
        t.remove(0, 1);
    return t;
}

AccessLog::AccessLog(const QString& filePath)
    : m_filePath(filePath)
{
}

void AccessLog::fail(const QString& what, const QString& detail) const
{
    throw AppError(what + QDir::toNativeSeparators(m_filePath) + u'|' + detail);
}

bool AccessLog::attached(db::Database& dataDb)
{
    // Asked before every write: the connection this log attached itself to
    // keeps it until the log detaches; after an opening, closing or change of
    // structure on it the database is asked again.
    if (m_attachedTo == &dataDb && m_attachedGeneration == dataDb.schemaGeneration())
        return true;
    const bool isAttached
        = !dataDb.scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"), {SchemaName}).isNull();
    if (isAttached) {
        m_attachedTo = &dataDb;
        m_attachedGeneration = dataDb.schemaGeneration();
    }
    return isAttached;
}

void AccessLog::prepareFile()
{
    if (!QFileInfo(QFileInfo(m_filePath).path()).isDir())
        fail(QStringLiteral("E101ALog: No existe la carpeta del registro de accesos "),
             QFileInfo(m_filePath).path());
    // The file is created when missing, and the table `Log` with its index
    // when the file lacks them.
    db::Database logDb;
    db::OpenOptions options;
    options.create = true;
    logDb.open(m_filePath, options);
    logDb.upgradeTable(LogTableDef());
    logDb.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + MovedTable + QStringLiteral(" (Seq INTEGER NOT NULL)"));
    logDb.close();
}

void AccessLog::ensureOpen(db::Database& dataDb, TDateTime nowLocal)
{
    try {
        if (!attached(dataDb)) {
            // A file can only be attached outside a transaction.
            if (dataDb.transactionDepth() > 0)
                fail(QStringLiteral("E107ALog: El registro de accesos se abre fuera de una transacción: "), {});
            prepareFile();
            dataDb.exec(QStringLiteral("ATTACH DATABASE ? AS ") + SchemaName, {m_filePath});
            m_attachedTo = &dataDb;
            m_attachedGeneration = dataDb.schemaGeneration();
            dataDb.exec(QStringLiteral("PRAGMA ") + SchemaName + QStringLiteral(".synchronous = FULL"));
            if (dataDb.scalar(QStringLiteral("SELECT 1 FROM ") + SchemaName
                              + QStringLiteral(".sqlite_master WHERE type = 'table' AND name = ?"),
                              {TableName})
                    .isNull())
                fail(QStringLiteral("E102ALog: El registro de accesos no tiene la tabla Log: "), {});
            dataDb.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.") + OutboxTable
                        + QStringLiteral(" (Seq INTEGER PRIMARY KEY, Fecha REAL, ") + db::quoteIdent(QStringLiteral("User"))
                        + QStringLiteral(" TEXT, Accion TEXT, Texto TEXT, RecId INTEGER)"));
            m_movedUpTo = dataDb.scalar(QStringLiteral("SELECT max(Seq) FROM ") + SchemaName + u'.' + MovedTable)
                              .toLongLong();
            m_hasRecords = !dataDb.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
                                          {RecordsTable})
                                .isNull();
            takeOverOlderOutbox(dataDb);
            // New rows number above every row the log has taken, also when
            // the data file was put back from an older copy.
            m_lastSeq = std::max(m_movedUpTo,
                                 dataDb.scalar(QStringLiteral("SELECT max(Seq) FROM main.") + OutboxTable).toLongLong());
            m_deletedUpTo = 0;
            m_byReference.clear();
            m_pending = true; // rows a crash left in the data file move now
        }
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E103ALog: No se puede abrir el registro de accesos "), e.message());
    }
    if (!m_started) {
        append(dataDb, nowLocal, StartUser, QStringLiteral("StartProgram"), {});
        m_started = true;
    } else {
        flush(dataDb);
    }
}

void AccessLog::takeOverOlderOutbox(db::Database& dataDb)
{
    // Data files written before rows could wait by reference hold their
    // waiting rows in an older table: they join the outbox under their own
    // numbers, in the same transaction that drops the older table.
    if (dataDb.scalar(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
                      {OlderOutboxTable})
            .isNull())
        return;
    db::Database::Transaction tx(dataDb);
    dataDb.exec(QStringLiteral("INSERT OR IGNORE INTO main.") + OutboxTable + QStringLiteral(" (Seq, Fecha, ")
                    + db::quoteIdent(QStringLiteral("User")) + QStringLiteral(", Accion, Texto) SELECT Seq, Fecha, ")
                    + db::quoteIdent(QStringLiteral("User")) + QStringLiteral(", Accion, Texto FROM main.")
                    + OlderOutboxTable + QStringLiteral(" WHERE Seq > ?"),
                {m_movedUpTo});
    dataDb.exec(QStringLiteral("DROP TABLE main.") + OlderOutboxTable);
    tx.commit();
}

void AccessLog::flush(db::Database& dataDb)
{
    if (!m_pending || dataDb.transactionDepth() > 0)
        return;
    try {
        // Only the log file is written here, so its rows and the number of
        // the last row moved commit together: a crash leaves the rows in the
        // data file, to be moved at the next opening, never twice. A row
        // waiting by reference takes its record's text as it stands.
        db::Database::Transaction tx(dataDb);
        const qint64 last
            = dataDb.scalar(QStringLiteral("SELECT max(Seq) FROM main.") + OutboxTable).toLongLong();
        if (last > m_movedUpTo) {
            const QString user = db::quoteIdent(QStringLiteral("User"));
            const QString texto = m_hasRecords ? QStringLiteral("coalesce(o.Texto, r.Campos, '')")
                                               : QStringLiteral("coalesce(o.Texto, '')");
            const QString from = m_hasRecords ? QStringLiteral(" FROM main.") + OutboxTable
                                                    + QStringLiteral(" o LEFT JOIN main.") + RecordsTable
                                                    + QStringLiteral(" r ON r.Id = o.RecId")
                                              : QStringLiteral(" FROM main.") + OutboxTable + QStringLiteral(" o");
            dataDb.exec(QStringLiteral("INSERT INTO ") + SchemaName + QStringLiteral(".Log (Fecha, ") + user
                            + QStringLiteral(", Accion, Texto) SELECT o.Fecha, o.") + user
                            + QStringLiteral(", o.Accion, ") + texto + from
                            + QStringLiteral(" WHERE o.Seq > ? ORDER BY o.Seq"),
                        {m_movedUpTo});
            dataDb.exec(QStringLiteral("DELETE FROM ") + SchemaName + u'.' + MovedTable);
            dataDb.exec(QStringLiteral("INSERT INTO ") + SchemaName + u'.' + MovedTable + QStringLiteral(" VALUES (?)"),
                        {last});
        }
        tx.commit();
        m_movedUpTo = std::max(m_movedUpTo, last);
        m_pending = false;
        m_byReference.clear();
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E104ALog: No se puede escribir en el registro de accesos "), e.message());
    }
}

void AccessLog::dropMoved(db::Database& dataDb, bool all)
{
    // The moved rows leave the data file with a later write there, some
    // thousands at once (one pass over their pages instead of one per
    // transaction), and all of them when the log closes.
    constexpr qint64 DropEvery = 4096;
    if (m_deletedUpTo >= m_movedUpTo || (!all && m_movedUpTo - m_deletedUpTo < DropEvery))
        return;
    dataDb.exec(QStringLiteral("DELETE FROM main.") + OutboxTable + QStringLiteral(" WHERE Seq <= ?"), {m_movedUpTo});
    m_deletedUpTo = m_movedUpTo;
}

void AccessLog::insertRow(db::Database& dataDb, TDateTime nowLocal, const QString& user, const QString& accion,
                          const QString* texto, qint64 recordId)
{
    // The row goes into the data file, in the caller's transaction when
    // there is one, so it commits with the record or not at all (a commit
    // over two WAL files is not atomic); it moves into the log file once the
    // transaction is over.
    try {
        const bool own = dataDb.transactionDepth() == 0;
        if (own)
            dataDb.begin();
        const qint64 deletedBefore = m_deletedUpTo;
        try {
            dropMoved(dataDb, false);
            static const QString insertSql = QStringLiteral("INSERT INTO main.") + OutboxTable
                + QStringLiteral(" (Seq, Fecha, ") + db::quoteIdent(QStringLiteral("User"))
                + QStringLiteral(", Accion, Texto, RecId) VALUES (?, ?, ?, ?, ?, ?)");
            db::Query insert(dataDb, insertSql);
            // A number is never given twice, also when its row was rolled back.
            insert.bindInteger(1, ++m_lastSeq);
            insert.bindReal(2, nowLocal);
            insert.bindText(3, QStringView(user).left(UserWidth));
            insert.bindText(4, QStringView(accion).left(AccionWidth));
            if (texto)
                insert.bindText(5, SinClaves(*texto));
            else
                insert.bind(5, QVariant());
            if (recordId > 0 && !texto)
                insert.bindInteger(6, recordId);
            else
                insert.bind(6, QVariant());
            insert.exec();
            if (own)
                dataDb.commit();
        } catch (...) {
            if (own)
                dataDb.rollback();
            m_deletedUpTo = deletedBefore;
            throw;
        }
        m_pending = true;
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E104ALog: No se puede escribir en el registro de accesos "), e.message());
    }
    flush(dataDb);
}

void AccessLog::append(db::Database& dataDb, TDateTime nowLocal, const QString& user, const QString& accion,
                       const QString& texto)
{
    insertRow(dataDb, nowLocal, user, accion, &texto, 0);
}

void AccessLog::appendStoredRecord(db::Database& dataDb, TDateTime nowLocal, const QString& user,
                                   const QString& accion, qint64 id, const QString& texto)
{
    // A text with password items is logged without them, so it is no longer
    // the record's own: it goes into the outbox as written.
    if (!m_hasRecords || m_attachedTo != &dataDb || id <= 0 || mentionsClave(texto)) {
        append(dataDb, nowLocal, user, accion, texto);
        return;
    }
    insertRow(dataDb, nowLocal, user, accion, nullptr, id);
    m_byReference.insert(id);
}

void AccessLog::beforeRecordChange(db::Database& dataDb, qint64 id)
{
    // The set only says which records may have rows waiting: a row rolled
    // back with a savepoint leaves its id here, and the update then finds
    // nothing to copy.
    if (!m_byReference.contains(id))
        return;
    try {
        static const QString copySql = QStringLiteral("UPDATE main.") + OutboxTable
            + QStringLiteral(" SET Texto = coalesce((SELECT Campos FROM main.") + RecordsTable
            + QStringLiteral(" WHERE Id = ?1), '') WHERE Seq > ?2 AND RecId = ?1 AND Texto IS NULL");
        dataDb.exec(copySql, {id, m_movedUpTo});
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E104ALog: No se puede escribir en el registro de accesos "), e.message());
    }
}

void AccessLog::close(db::Database& dataDb, TDateTime nowLocal)
{
    if (!m_started)
        return;
    append(dataDb, nowLocal, EndUser, QStringLiteral("EndProgram"), {});
    m_started = false;
    try {
        m_attachedTo = nullptr;
        dataDb.exec(QStringLiteral("DETACH DATABASE ") + SchemaName);
        db::Database::Transaction tx(dataDb);
        dropMoved(dataDb, true);
        tx.commit();
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E105ALog: No se puede cerrar el registro de accesos "), e.message());
    }
}

QList<AccessLogRow> AccessLog::rows(db::Database& dataDb)
{
    QList<AccessLogRow> result;
    flush(dataDb);
    try {
        db::Query q(dataDb, QStringLiteral("SELECT Fecha, ") + db::quoteIdent(QStringLiteral("User"))
                                + QStringLiteral(", Accion, Texto FROM ") + SchemaName
                                + QStringLiteral(".Log ORDER BY Fecha, rowid"));
        while (q.next())
            result.append({q.real(0), q.text(1), q.text(2), q.text(3)});
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E106ALog: No se puede leer el registro de accesos "), e.message());
    }
    return result;
}
