#pragma once
// The server store in a PostgreSQL database over libpq, so that several server
// processes (on one machine or several) can serve the same practices. The
// schema is created and upgraded at start; every statement is parameterised.
// Each request takes a connection of a small pool (up to MaxConnections, opened
// as the requests at once need them), so that one slow request or one
// account's batch does not hold up the others; after a connection was found
// lost (the database server restarted), every connection opened before is
// re-opened before its next use.
//
// The connection string is a libpq one ("postgresql://user@host/db" or
// "host=... dbname=..."). It must not carry a password: libpq takes it from
// the password file (~/.pgpass or PGPASSFILE) or from PGPASSWORD.

#include "sync/server/ServerStore.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct pg_conn;

namespace server {

class PgServerStore : public ServerStore
{
public:
    // Connects and brings the schema to the current version; throws with
    // libpq's message (which never holds the password) when it cannot.
    explicit PgServerStore(const QString& connectionString);
    ~PgServerStore() override;
    PgServerStore(const PgServerStore&) = delete;
    PgServerStore& operator=(const PgServerStore&) = delete;

    // True for a string that names a PostgreSQL store for --store.
    static bool IsConnectionString(const QString& text);
    // The schema version this build creates and reads.
    static int SchemaVersion();
    // Connections to the database a store holds at most.
    static constexpr int MaxConnections = 8;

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
    struct Connection
    {
        pg_conn* conn = nullptr;
        int generation = 0; // m_generation when it was opened or re-opened
    };
    class Lease;
    void upgradeSchema();

    QByteArray m_conninfo;
    std::mutex m_poolLock;
    std::condition_variable m_poolFreed;
    std::vector<Connection> m_idle; // under m_poolLock
    int m_open = 0;                 // idle and leased; under m_poolLock
    int m_generation = 0;           // raised when a connection is found lost; under m_poolLock
};

} // namespace server
