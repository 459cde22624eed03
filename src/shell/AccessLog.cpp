#include "shell/AccessLog.h"

#include "core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>

const QString AccessLog::StartUser = QStringLiteral(">>>");
const QString AccessLog::EndUser = QStringLiteral("<<<");
const QString AccessLog::NoSessionUser = QStringLiteral("StartUp");

namespace {

const QString SchemaName = QStringLiteral("AbsLog");
const QString TableName = QStringLiteral("Log");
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

} // namespace

QString AccessLog::FileNameFor(const QString& programFolder, const QString& numeroCuenta)
{
    return QDir(programFolder).filePath(QStringLiteral("AccesosQ11_") + numeroCuenta + QStringLiteral(".Abs_LOG"));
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
    return !dataDb.scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"), {SchemaName}).isNull();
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
            dataDb.exec(QStringLiteral("PRAGMA ") + SchemaName + QStringLiteral(".synchronous = FULL"));
            if (dataDb.scalar(QStringLiteral("SELECT 1 FROM ") + SchemaName
                              + QStringLiteral(".sqlite_master WHERE type = 'table' AND name = ?"),
                              {TableName})
                    .isNull())
                fail(QStringLiteral("E102ALog: El registro de accesos no tiene la tabla Log: "), {});
        }
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E103ALog: No se puede abrir el registro de accesos "), e.message());
    }
    if (!m_started) {
        append(dataDb, nowLocal, StartUser, QStringLiteral("StartProgram"), {});
        m_started = true;
    }
}

void AccessLog::append(db::Database& dataDb, TDateTime nowLocal, const QString& user, const QString& accion,
                       const QString& texto)
{
    try {
        db::Query insert(dataDb, QStringLiteral("INSERT INTO ") + SchemaName + QStringLiteral(".Log (Fecha, ")
                                     + db::quoteIdent(QStringLiteral("User"))
                                     + QStringLiteral(", Accion, Texto) VALUES (?, ?, ?, ?)"));
        insert.bindAll({nowLocal, user.left(UserWidth), accion.left(AccionWidth), SinClaves(texto)});
        insert.exec();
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
        dataDb.exec(QStringLiteral("DETACH DATABASE ") + SchemaName);
    } catch (const db::DbError& e) {
        fail(QStringLiteral("E105ALog: No se puede cerrar el registro de accesos "), e.message());
    }
}

QList<AccessLogRow> AccessLog::rows(db::Database& dataDb)
{
    QList<AccessLogRow> result;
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
