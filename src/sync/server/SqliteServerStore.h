/*
 * Declares the store that serves all accounts from a single database file through the ServerStore
 * interface. Calls may come from several threads: each override takes the lock itself for as long
 * as it uses the connection, so they run one after another. Callers therefore need no locking of
 * their own, but one long call delays the rest.
 */
#pragma once
// The server store in one SQLite file (WAL, synchronous=FULL, so that a
// committed batch survives a crash and an interrupted one leaves nothing).
// One connection serialised by a lock.

#include "platform/db/Database.h"
#include "sync/server/ServerStore.h"

#include <QMutex>

namespace server {

class SqliteServerStore : public ServerStore
{
public:
    explicit SqliteServerStore(const QString& path);

    void createAccount(const QString& account, const QString& secret) override;
    bool accountExists(const QString& account) override;
    bool checkSecret(const QString& account, const QString& secret) override;
    bool getRecord(const QString& account, qint64 id, QString* campos) override;
    void putRecords(const QString& account, const QList<QPair<qint64, QString>>& records, double arrivalUtc) override;
    qint64 recordCount(const QString& account) override;
    void wipeRecords(const QString& account) override;
    QList<ChangeItem> changesAfter(const QString& account, double cutoffUtc) override;
    qint64 countChangesAfter(const QString& account, double cutoffUtc) override;
    std::vector<ListRow> recordsInRange(const QString& account, qint64 from, qint64 to) override;
    qint64 nextIdAfter(const QString& account, qint64 id, double minStamp) override;
    QList<CacheItem> stampedFrom(const QString& account, double minStamp) override;
    bool idTaken(const QString& account, qint64 id) override;
    void appendLog(const QString& account, const QString& kind, const QString& text) override;
    void bindCustomer(const QString& account, const QString& customerCode) override;
    QString boundCustomer(const QString& account) override;
    void backupAccount(const QString& account, const QString& targetFile) override;

private:
    // Guards m_db. It is not recursive, so an override must not call another one while holding it;
    // a query object has to be gone before the lock is released.
    QMutex m_lock;
    db::Database m_db;
};


} // namespace server
