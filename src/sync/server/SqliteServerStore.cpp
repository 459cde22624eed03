/*
 * Answers the store's calls with SQL on one SQLite connection, holding a lock for the whole of
 * each database access. A record text comes in through putRecords, which copies its stamp and
 * identity token into columns of their own and gives it the account's next arrival number; the
 * change and stamp listings then filter and sort on columns instead of parsing texts. The
 * constructor has to make the tables before any other method can work. Secrets are hashed outside
 * the lock, so a login does not hold up record traffic.
 */
#include "sync/server/SqliteServerStore.h"
#include "sync/server/AccountBackupFile.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QFile>
#include <QMutexLocker>

namespace server {

SqliteServerStore::SqliteServerStore(const QString& path)
{
    // Each statement below leaves an existing table, index or row alone, so a restart on the same
    // file keeps its data. For the same reason a column changed here does not reach a file made
    // earlier. The tables have to come before their indexes.
    db::OpenOptions options;
    options.create = true;
    m_db.open(path, options);
    // Seq is the last arrival number given in the account. It is kept here and not derived from
    // Records, so the numbering goes on after wipeRecords.
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Accounts (Account TEXT PRIMARY KEY, SecretHash TEXT NOT NULL,"
                             " Seq INTEGER NOT NULL DEFAULT 0)"));
    m_db.exec(QString::fromLatin1(RecordsTableSql));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS RecordsBySeq ON Records (Account, Seq)"));
    m_db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS RecordsByArrival ON Records (Account, Arrival)"));
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Logs (Account TEXT NOT NULL, At REAL NOT NULL,"
                             " Kind TEXT NOT NULL, Text TEXT NOT NULL)"));
    m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS LinkBindings (Account TEXT PRIMARY KEY, Customer TEXT NOT NULL)"));
    // The link server's shared space exists without a secret of its own.
    m_db.exec(QStringLiteral("INSERT OR IGNORE INTO Accounts (Account, SecretHash) VALUES (?, '')"), {LinkSpace});
}

// Also changes the secret of an existing account. Only SecretHash is updated then: replacing the
// whole row would put Seq back to 0, and arrival numbers already in use would be given again.
void SqliteServerStore::createAccount(const QString& account, const QString& secret)
{
    const QString hash = TData_Q11::HashPassword(secret);
    QMutexLocker lock(&m_lock);
    m_db.exec(QStringLiteral("INSERT INTO Accounts (Account, SecretHash) VALUES (?, ?)"
                             " ON CONFLICT (Account) DO UPDATE SET SecretHash = excluded.SecretHash"),
              {account, hash});
}

bool SqliteServerStore::accountExists(const QString& account)
{
    QMutexLocker lock(&m_lock);
    return !m_db.scalar(QStringLiteral("SELECT 1 FROM Accounts WHERE Account = ?"), {account}).isNull();
}

// An empty account name and the link space leave the hash empty, which secretMatches refuses after
// its usual slow run.
bool SqliteServerStore::checkSecret(const QString& account, const QString& secret)
{
    // Every check reads the stored hash, so a secret set meanwhile counts at
    // once.
    QString hash;
    if (!account.isEmpty() && account != LinkSpace) {
        QMutexLocker lock(&m_lock);
        hash = m_db.scalar(QStringLiteral("SELECT SecretHash FROM Accounts WHERE Account = ?"), {account}).toString();
    }
    // The slow hash runs outside the lock.
    return secretMatches(hash, secret);
}

// A null campos asks only whether the record exists; on false the caller's string is left as it
// was.
bool SqliteServerStore::getRecord(const QString& account, qint64 id, QString* campos)
{
    QMutexLocker lock(&m_lock);
    db::Query q(m_db, QStringLiteral("SELECT Campos FROM Records WHERE Account = ? AND Id = ?"), {account, id});
    if (!q.next())
        return false;
    if (campos)
        *campos = q.text(0);
    return true;
}

void SqliteServerStore::putRecords(const QString& account, const QList<QPair<qint64, QString>>& records,
                                   double arrivalUtc)
{
    CheckStorableRecords(records);
    QMutexLocker lock(&m_lock);
    // Declared after the lock, so the transaction ends before another thread can use the
    // connection.
    db::Database::Transaction tx(m_db);
    // With Seq at 7, a batch of two records gets 8 and 9, and 9 is written back below in the same
    // transaction, so numbers and records cannot drift apart.
    qint64 seq = m_db.scalar(QStringLiteral("SELECT Seq FROM Accounts WHERE Account = ?"), {account}).toLongLong();
    int stored = 0;
    for (const auto& [id, campos] : records) {
        const QString stamp = GetRegStr(campos, QStringLiteral("FechaRecUtc"));
        // A record sent again overwrites its row and takes a new number, so it moves to the end of
        // the change listing. An id twice in one batch keeps the later text. StampValue is the
        // stamp as a number, for comparisons; Size counts QString's UTF-16 units, not bytes.
        db::Query(m_db,
                  QStringLiteral("INSERT INTO Records (Account, Id, Campos, Stamp, StampValue, Dna, Size, Seq, Arrival)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (Account, Id) DO UPDATE SET"
                                 " Campos = excluded.Campos, Stamp = excluded.Stamp, StampValue = excluded.StampValue,"
                                 " Dna = excluded.Dna, Size = excluded.Size, Seq = excluded.Seq,"
                                 " Arrival = excluded.Arrival"),
                  {account, id, campos, stamp, StrToFloatAny(stamp, 0), GetRegStr(campos, QStringLiteral("Dna")),
                   campos.size(), ++seq, arrivalUtc})
            .exec();
        ++stored;
        // Runs with m_lock held, so a callback that calls back into this store would deadlock. If
        // it throws, the commit is never reached.
        if (afterBatchRecord)
            afterBatchRecord(stored, int(records.size()));
    }
    m_db.exec(QStringLiteral("UPDATE Accounts SET Seq = ? WHERE Account = ?"), {seq, account});
    tx.commit();
}

qint64 SqliteServerStore::recordCount(const QString& account)
{
    QMutexLocker lock(&m_lock);
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Account = ?"), {account}).toLongLong();
}

void SqliteServerStore::wipeRecords(const QString& account)
{
    QMutexLocker lock(&m_lock);
    m_db.exec(QStringLiteral("DELETE FROM Records WHERE Account = ?"), {account});
}

// All records of one batch share one arrival time, so the order comes from Seq. The comparison is
// strict: a record that arrived exactly at the cut-off is left out. countChangesAfter must keep
// the same condition for its count to match this list.
QList<ChangeItem> SqliteServerStore::changesAfter(const QString& account, double cutoffUtc)
{
    QMutexLocker lock(&m_lock);
    QList<ChangeItem> out;
    db::Query q(m_db,
                QStringLiteral("SELECT Id, Dna, Stamp, Size FROM Records WHERE Account = ? AND Arrival > ? ORDER BY Seq"),
                {account, cutoffUtc});
    while (q.next())
        out << ChangeItem{q.integer(0), q.text(1), q.text(2), q.integer(3)};
    return out;
}

qint64 SqliteServerStore::countChangesAfter(const QString& account, double cutoffUtc)
{
    QMutexLocker lock(&m_lock);
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Records WHERE Account = ? AND Arrival > ?"), {account, cutoffUtc})
        .toLongLong();
}

// Both ends belong to the range; from greater than to gives an empty list.
std::vector<ListRow> SqliteServerStore::recordsInRange(const QString& account, qint64 from, qint64 to)
{
    QMutexLocker lock(&m_lock);
    std::vector<ListRow> out;
    db::Query q(m_db,
                QStringLiteral("SELECT Id, Campos FROM Records WHERE Account = ? AND Id BETWEEN ? AND ? ORDER BY Id"),
                {account, from, to});
    while (q.next())
        out.push_back(ListRow{q.integer(0), q.text(1)});
    return out;
}

// MIN over no rows is NULL, which toLongLong turns into the promised 0. With ids 3, 5 and 9
// stamped 10, 20 and 30, asking after id 3 from stamp 25 gives 9, and asking after 9 gives 0.
qint64 SqliteServerStore::nextIdAfter(const QString& account, qint64 id, double minStamp)
{
    QMutexLocker lock(&m_lock);
    return m_db
        .scalar(QStringLiteral("SELECT MIN(Id) FROM Records WHERE Account = ? AND Id > ? AND StampValue >= ?"),
                {account, id, minStamp})
        .toLongLong();
}

QList<CacheItem> SqliteServerStore::stampedFrom(const QString& account, double minStamp)
{
    QMutexLocker lock(&m_lock);
    QList<CacheItem> out;
    db::Query q(m_db,
                QStringLiteral("SELECT Id, StampValue, Dna, Campos FROM Records WHERE Account = ? AND StampValue >= ?"
                               " ORDER BY Id"),
                {account, minStamp});
    // The deletion mark has no column, so it is searched for in the whole text, in exactly this
    // spelling.
    while (q.next())
        out << CacheItem{q.integer(0), q.real(1), q.text(2), q.text(3).contains(QStringLiteral("BorradoREC:SI"))};
    return out;
}

// Records marked as deleted count as taken too, since their rows stay.
bool SqliteServerStore::idTaken(const QString& account, qint64 id)
{
    QMutexLocker lock(&m_lock);
    return !m_db.scalar(QStringLiteral("SELECT 1 FROM Records WHERE Account = ? AND Id = ?"), {account, id}).isNull();
}

void SqliteServerStore::appendLog(const QString& account, const QString& kind, const QString& text)
{
    QMutexLocker lock(&m_lock);
    // SQLite's 'now' is UTC, so At is a UTC day count with the time as its fraction. Julian days
    // begin at noon; the .5 moves the whole numbers to midnight, so 2460000.5 becomes 44982.
    m_db.exec(QStringLiteral("INSERT INTO Logs (Account, At, Kind, Text) VALUES (?, julianday('now') - 2415018.5, ?, ?)"),
              {account, kind, text});
}

void SqliteServerStore::bindCustomer(const QString& account, const QString& customerCode)
{
    QMutexLocker lock(&m_lock);
    if (customerCode.isEmpty())
        m_db.exec(QStringLiteral("DELETE FROM LinkBindings WHERE Account = ?"), {account});
    else
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO LinkBindings (Account, Customer) VALUES (?, ?)"),
                  {account, customerCode});
}

QString SqliteServerStore::boundCustomer(const QString& account)
{
    QMutexLocker lock(&m_lock);
    return m_db.scalar(QStringLiteral("SELECT Customer FROM LinkBindings WHERE Account = ?"), {account}).toString();
}

// The lock is held for the whole copy, so the backup shows one state of the account, and other
// requests wait meanwhile. Making the file and finishing it happen outside the lock.
void SqliteServerStore::backupAccount(const QString& account, const QString& targetFile)
{
    AccountBackupFile backup(targetFile);
    {
        QMutexLocker lock(&m_lock);
        db::Query rows(m_db, QStringLiteral("SELECT Account, Id, Campos, Stamp, StampValue, Dna, Size, Seq, Arrival"
                                            " FROM Records WHERE Account = ? ORDER BY Id"),
                       {account});
        db::Query& insert = backup.insert();
        while (rows.next()) {
            // The columns go over by position: result columns count from 0 and parameters from 1.
            // The order of the SELECT must therefore match the parameters of the backup's insert
            // statement.
            for (int column = 0; column < 9; ++column)
                insert.bind(column + 1, rows.value(column));
            insert.exec();
            insert.reset();
        }
    }
    backup.finish();
}

} // namespace server
