#include "sync/RecordStoreSide.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "platform/error/Q11Error.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "core/LogFile.h"
#include "sync/SyncRules.h"
#include "sync/SyncedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPair>
#include <QSet>

RecordStoreSide::RecordStoreSide(TData_Q11& data, RecordFacade& facade, const QString& dataRoot)
    : m_data(data), m_facade(facade), m_files(dataRoot), m_root(dataRoot)
{
}

namespace {

// How many losing versions are kept per record and per file: the latest.
constexpr int KeptVersions = 5;

} // namespace

// Tables of the data file beside Main and Borrados: `SyncAgreed`, the text
// of each record that this computer and the server last agreed on (the base
// of an item-by-item merge); `SyncAgreedPending`, the text sent for a record
// whose confirmation by the server has not come back yet;
// `SyncMergeLosers`, the latest whole texts of a record whose items lost
// such a merge, with their stamps and the merge's time; `SyncAgreedFiles`,
// the age of each data file at its last agreement; and `SyncLosingFiles`,
// the latest bytes of a file's versions that lost to a newer one changed
// elsewhere.
void RecordStoreSide::ensureSyncTables()
{
    if (m_tablesReady)
        return;
    auto lock = m_data.LockStore();
    m_data.Db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncAgreed (Id INTEGER PRIMARY KEY, Campos TEXT NOT NULL)"));
    m_data.Db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncAgreedPending (Id INTEGER PRIMARY KEY, "
                                    "Campos TEXT NOT NULL, Servidor TEXT NOT NULL)"));
    m_data.Db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncMergeLosers (Seq INTEGER PRIMARY KEY, Id INTEGER NOT NULL, "
                                    "FechaRecUtc REAL NOT NULL, MergedUtc REAL NOT NULL, Campos TEXT NOT NULL)"));
    m_data.Db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncAgreedFiles (Path TEXT PRIMARY KEY COLLATE NOCASE, "
                                    "Age INTEGER NOT NULL)"));
    m_data.Db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncLosingFiles (Seq INTEGER PRIMARY KEY, Path TEXT NOT NULL, "
                                    "Age INTEGER NOT NULL, KeptUtc REAL NOT NULL, Bytes BLOB NOT NULL)"));
    m_tablesReady = true;
}

QString RecordStoreSide::agreedText(qint64 id)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    return m_data.Db().scalar(QStringLiteral("SELECT Campos FROM SyncAgreed WHERE Id = ?"), {id}).toString();
}

void RecordStoreSide::setAgreedText(qint64 id, const QString& text)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    db::Database::Transaction tx(m_data.Db(), db::Database::Nesting::Joined);
    m_data.Db().exec(QStringLiteral("INSERT OR REPLACE INTO SyncAgreed (Id, Campos) VALUES (?, ?)"), {id, text});
    m_data.Db().exec(QStringLiteral("DELETE FROM SyncAgreedPending WHERE Id = ?"), {id});
    tx.commit();
}

QString RecordStoreSide::pendingAgreedText(qint64 id, QString* serverText)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    db::Query q(m_data.Db(), QStringLiteral("SELECT Campos, Servidor FROM SyncAgreedPending WHERE Id = ?"), {id});
    if (!q.next())
        return {};
    if (serverText)
        *serverText = q.text(1);
    return q.text(0);
}

void RecordStoreSide::setPendingAgreedText(qint64 id, const QString& text, const QString& serverText)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    if (text.isEmpty())
        m_data.Db().exec(QStringLiteral("DELETE FROM SyncAgreedPending WHERE Id = ?"), {id});
    else
        m_data.Db().exec(QStringLiteral("INSERT OR REPLACE INTO SyncAgreedPending (Id, Campos, Servidor) VALUES (?, ?, ?)"),
                         {id, text, serverText});
}

void RecordStoreSide::keepMergeLoser(qint64 id, const QString& text)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    db::Database::Transaction tx(m_data.Db(), db::Database::Nesting::Joined);
    m_data.Db().exec(QStringLiteral("INSERT INTO SyncMergeLosers (Id, FechaRecUtc, MergedUtc, Campos) VALUES (?, ?, ?, ?)"),
                     {id, syncrules::StampOf(text), NowUtc(), text});
    m_data.Db().exec(QStringLiteral("DELETE FROM SyncMergeLosers WHERE Id = ? AND Seq NOT IN (SELECT Seq FROM "
                                    "SyncMergeLosers WHERE Id = ? ORDER BY Seq DESC LIMIT ?)"),
                     {id, id, KeptVersions});
    tx.commit();
}

qint32 RecordStoreSide::agreedFileAge(const QString& path)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    const QVariant age = m_data.Db().scalar(QStringLiteral("SELECT Age FROM SyncAgreedFiles WHERE Path = ?"), {path});
    return age.isNull() ? AgeUnknown : qint32(age.toLongLong());
}

void RecordStoreSide::setAgreedFileAge(const QString& path, qint32 age)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    m_data.Db().exec(QStringLiteral("INSERT OR REPLACE INTO SyncAgreedFiles (Path, Age) VALUES (?, ?)"), {path, age});
}

void RecordStoreSide::keepLosingFile(const QString& path, const QByteArray& bytes, qint32 age)
{
    ensureSyncTables();
    auto lock = m_data.LockStore();
    db::Database::Transaction tx(m_data.Db(), db::Database::Nesting::Joined);
    m_data.Db().exec(QStringLiteral("INSERT INTO SyncLosingFiles (Path, Age, KeptUtc, Bytes) VALUES (?, ?, ?, ?)"),
                     {path, age, NowUtc(), bytes});
    m_data.Db().exec(QStringLiteral("DELETE FROM SyncLosingFiles WHERE Path = ? COLLATE NOCASE AND Seq NOT IN (SELECT Seq "
                                    "FROM SyncLosingFiles WHERE Path = ? COLLATE NOCASE ORDER BY Seq DESC LIMIT ?)"),
                     {path, path, KeptVersions});
    tx.commit();
}

QString RecordStoreSide::refusalLog() const
{
    return QDir(m_root).filePath(QStringLiteral("ERROR.LOG"));
}

// A file named by a record is written or read only where files of its kind
// live (see SyncedFiles.h), and never through a link. A refusal is logged
// once per name and run; the record itself is merged all the same.
bool RecordStoreSide::allowedFile(const QString& path, const char* direction)
{
    QString why;
    bool allowed = syncfiles::Allowed(path, &why);
    if (allowed) {
        const QString full = m_files.resolve(DataFolderFiles::RuleC, path);
        if (full.isEmpty() || QFileInfo(full).isSymLink()) {
            allowed = false;
            why = QStringLiteral("a link or a path outside the data folder");
        }
    }
    if (allowed)
        return true;
    static QMutex lock;
    static QSet<QString> logged;
    {
        QMutexLocker guard(&lock);
        if (logged.contains(m_root + u'|' + path))
            return false;
        logged.insert(m_root + u'|' + path);
    }
    try {
        AppendToLog(QStringLiteral("Synchronisation: the file \"%1\" named by a record is not %2: %3.")
                        .arg(path, QLatin1String(direction), why),
                    refusalLog());
    } catch (...) {
    }
    return false;
}

QString RecordStoreSide::mainText(qint64 id)
{
    return m_facade.GetReg(id);
}

QString RecordStoreSide::deletedText(qint64 id)
{
    auto lock = m_data.LockStore();
    return m_data.Db().scalar(QStringLiteral("SELECT Campos FROM Borrados WHERE Id = ?"), {id}).toString();
}

bool RecordStoreSide::post(qint64 id, const QString& text, bool keepStamp)
{
    return m_facade.PostReg(QString::number(id), text, keepStamp);
}

bool RecordStoreSide::deleteQuietly(qint64 id, const QString& asText)
{
    auto lock = m_data.LockStore();
    if (m_facade.GetReg(id).isEmpty())
        return false;
    try {
        db::Database::Transaction tx(m_data.Db());
        if (!asText.isEmpty()) {
            // The deletion copy carries the given text and its stamp.
            QString text = asText;
            DelRegKeyNorm(text, QStringLiteral("BorradoREC"));
            m_facade.PostReg(QString::number(id), text, true);
        }
        m_facade.DeleteReg(QString::number(id), true);
        tx.commit();
        return true;
    } catch (const Q11Error&) {
        return false;
    }
}

bool RecordStoreSide::deleteAsChange(qint64 id)
{
    auto lock = m_data.LockStore();
    if (m_facade.GetReg(id).isEmpty())
        return false;
    return m_facade.DeleteReg(QString::number(id), false);
}

QList<qint64> RecordStoreSide::idsOfKindContaining(int kind, const QString& contains)
{
    QString con = contains;
    con.replace(u'|', QStringLiteral("<124>"));
    QList<qint64> ids;
    for (const QString& id : m_facade.GetList(kind, 0, con, QStringLiteral("Id"), QString()).split(u'|', Qt::SkipEmptyParts))
        ids << id.toLongLong();
    return ids;
}

qint64 RecordStoreSide::nextId(qint64 sameKindAs)
{
    return m_facade.GetNextId(QString::number(sameKindAs / 1000000 * 1000000)).toLongLong();
}

void RecordStoreSide::inTransaction(const std::function<void()>& writes)
{
    auto lock = m_data.LockStore();
    db::Database::Transaction tx(m_data.Db());
    writes();
    tx.commit();
}

bool RecordStoreSide::scanChangedSince(TDateTime fromStamp, const std::function<bool()>& stop,
                                       const std::function<void(const LocalChangeRow&)>& row)
{
    for (const char* table : {"Borrados", "Main"}) {
        // The ids first, under one short hold of the lock; each text is then
        // read under its own.
        QList<QPair<qint64, double>> found;
        {
            auto lock = m_data.LockStore();
            db::Query q(m_data.Db(), QStringLiteral("SELECT Id, FechaRecUtc FROM ") + QLatin1String(table)
                                         + QStringLiteral(" WHERE FechaRecUtc >= ? AND FechaRecUtc <= ? ORDER BY FechaRecUtc"));
            q.bind(1, fromStamp);
            q.bind(2, syncrules::EndOfTime);
            while (q.next())
                found << qMakePair(q.integer(0), q.real(1));
        }
        const bool borrados = qstrcmp(table, "Borrados") == 0;
        for (const auto& [id, stamp] : found) {
            if (stop && stop())
                return false;
            LocalChangeRow r;
            r.id = id;
            r.columnStamp = stamp;
            r.fromBorrados = borrados;
            r.text = borrados ? deletedText(id) : mainText(id);
            // A row gone since the listing changed again: the next pass finds it.
            if (r.text.isEmpty())
                continue;
            row(r);
        }
    }
    return true;
}

qint32 RecordStoreSide::fileAge(const QString& path)
{
    // A name refused here has no file here: nothing is sent or replaced.
    if (!allowedFile(path, "synchronised"))
        return -1;
    return m_files.Remote_GetFileAge(m_files.resolve(DataFolderFiles::RuleC, path));
}

bool RecordStoreSide::readFile(const QString& path, QByteArray& bytes)
{
    if (!allowedFile(path, "sent"))
        return false;
    const QString full = m_files.resolve(DataFolderFiles::RuleC, path);
    return !full.isEmpty() && m_files.Remote_CargaFichero(full, bytes);
}

bool RecordStoreSide::writeFile(const QString& path, const QByteArray& bytes, qint32 age)
{
    if (!allowedFile(path, "written"))
        return false;
    const QString full = m_files.resolve(DataFolderFiles::RuleC, path);
    if (full.isEmpty())
        return false;
    try {
        auto lock = m_data.LockStore();
        m_files.Remote_GrabaFicheroBytes(full, bytes);
        // A file that came from elsewhere is data: it keeps no execute bit,
        // not even one the file it replaced had.
        const QFileDevice::Permissions execute =
            QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QFile::setPermissions(full, QFile::permissions(full) & ~execute);
        m_files.Remote_SetFileAge(path, age);
        return true;
    } catch (const Q11Error&) {
        return false;
    }
}

bool RecordStoreSide::copyFile(const QString& from, const QString& to)
{
    auto lock = m_data.LockStore();
    return m_files.Remote_FileCopy(from, to);
}

bool RecordStoreSide::deleteFile(const QString& path)
{
    auto lock = m_data.LockStore();
    const QString full = m_files.resolve(DataFolderFiles::RuleC, path);
    return !full.isEmpty() && m_files.Remote_DeleteFile(full);
}

QStringList RecordStoreSide::filesOf(const QString& mask)
{
    return m_files.Remote_HacerDir(mask, false).split(u'|', Qt::SkipEmptyParts);
}

qint64 RecordStoreSide::countChangedSince(TDateTime fromStamp)
{
    qint64 n = 0;
    auto lock = m_data.LockStore();
    for (const char* table : {"Borrados", "Main"}) {
        db::Query q(m_data.Db(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)
                                     + QStringLiteral(" WHERE FechaRecUtc >= ? AND FechaRecUtc <= ?"));
        q.bind(1, fromStamp);
        q.bind(2, syncrules::EndOfTime);
        if (q.next())
            n += q.integer(0);
    }
    return n;
}

void RecordStoreSide::tableRows(qint64* deleted, qint64* main)
{
    auto lock = m_data.LockStore();
    *deleted = m_data.Db().scalar(QStringLiteral("SELECT COUNT(*) FROM Borrados")).toLongLong();
    *main = m_data.Db().scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toLongLong();
}
