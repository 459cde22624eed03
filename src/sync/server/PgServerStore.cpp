#include "sync/server/PgServerStore.h"
#include "sync/server/AccountBackupFile.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QFile>
#include <QHash>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

namespace {

// The key of the advisory lock under which a server brings the schema up to
// date, so that two servers starting at once do not both do it.
constexpr qint64 SchemaLockKey = 0x5131315f53525652; // "Q11_SRVR"

// The schema's steps: step i brings version i to version i + 1.
const std::vector<std::vector<const char*>>& SchemaSteps()
{
    static const std::vector<std::vector<const char*>> steps = {
        {
            "CREATE TABLE Accounts (Account text PRIMARY KEY, SecretHash text NOT NULL,"
            " Seq bigint NOT NULL DEFAULT 0)",
            "CREATE TABLE Records (Account text NOT NULL, Id bigint NOT NULL, Campos text NOT NULL,"
            " Stamp text NOT NULL, StampValue double precision NOT NULL, Dna text NOT NULL, Size bigint NOT NULL,"
            " Seq bigint NOT NULL, Arrival double precision NOT NULL, PRIMARY KEY (Account, Id))",
            "CREATE INDEX RecordsBySeq ON Records (Account, Seq)",
            "CREATE INDEX RecordsByArrival ON Records (Account, Arrival)",
            "CREATE TABLE Logs (Account text NOT NULL, At double precision NOT NULL, Kind text NOT NULL,"
            " Text text NOT NULL)",
            "CREATE TABLE LinkBindings (Account text PRIMARY KEY, Customer text NOT NULL)",
        },
    };
    return steps;
}

// The records table of a backup file, as the embedded store writes it.
std::runtime_error Failure(const char* what, const char* detail)
{
    std::string message = std::string("PostgreSQL store: ") + what;
    if (detail && *detail)
        message += std::string(": ") + QString::fromUtf8(detail).trimmed().toStdString();
    return std::runtime_error(message);
}

// Parameters of one statement, all sent as text (C strings) and typed by the
// statement.
class Params
{
public:
    Params() = default;
    Params(std::initializer_list<QByteArray> values) : m_values(values) {}
    void add(QByteArray value) { m_values.push_back(std::move(value)); }
    // A parameter goes as a C string: a NUL would cut it short, so it is
    // refused instead.
    static QByteArray Text(const QString& value)
    {
        if (value.contains(QChar(0)))
            throw Failure("a text with a NUL character cannot be stored", nullptr);
        return value.toUtf8();
    }
    static QByteArray Integer(qint64 value) { return QByteArray::number(value); }
    // Seventeen digits give back the same double.
    static QByteArray Real(double value) { return QByteArray::number(value, 'g', 17); }

    int count() const { return int(m_values.size()); }
    const char* const* values()
    {
        m_pointers.clear();
        for (const QByteArray& v : m_values)
            m_pointers.push_back(v.constData());
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_values;
    std::vector<const char*> m_pointers;
};

class Result
{
public:
    explicit Result(PGresult* result) : m_result(result) {}
    ~Result() { PQclear(m_result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(m_result); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result, row, column); }
    QString text(int row, int column) const { return QString::fromUtf8(PQgetvalue(m_result, row, column)); }
    qint64 integer(int row, int column) const { return QByteArray(PQgetvalue(m_result, row, column)).toLongLong(); }
    double real(int row, int column) const { return QByteArray(PQgetvalue(m_result, row, column)).toDouble(); }

private:
    PGresult* m_result;
};

// Runs one statement and throws when it fails.
std::unique_ptr<Result> Exec(pg_conn* conn, const char* sql, Params params = {})
{
    PGresult* raw = PQexecParams(conn, sql, params.count(), nullptr, params.values(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::runtime_error error = Failure("a statement failed", raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn));
        PQclear(raw);
        throw error;
    }
    return std::make_unique<Result>(raw);
}

// A transaction that is rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(pg_conn* conn) : m_conn(conn) { Exec(m_conn, "BEGIN"); }
    ~Transaction()
    {
        if (!m_done)
            PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    void commit()
    {
        Exec(m_conn, "COMMIT");
        m_done = true;
    }

private:
    pg_conn* m_conn;
    bool m_done = false;
};

} // namespace

bool PgServerStore::IsConnectionString(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

int PgServerStore::SchemaVersion()
{
    return int(SchemaSteps().size());
}

namespace {

// A new connection; throws with libpq's message (never the password).
pg_conn* Connect(const QByteArray& conninfo)
{
    pg_conn* conn = PQconnectdb(conninfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::runtime_error error = Failure("cannot connect", PQerrorMessage(conn));
        PQfinish(conn);
        throw error;
    }
    if (PQsetClientEncoding(conn, "UTF8") != 0) {
        PQfinish(conn);
        throw Failure("the database does not take UTF-8", nullptr);
    }
    return conn;
}

} // namespace

// One connection of the pool for the lifetime of the lease: an idle one, a
// new one while fewer than MaxConnections are open, or else the next one
// given back.
class PgServerStore::Lease
{
public:
    explicit Lease(PgServerStore& store) : m_store(store)
    {
        std::unique_lock lock(store.m_poolLock);
        store.m_poolFreed.wait(lock, [&] { return !store.m_idle.empty() || store.m_open < MaxConnections; });
        const int generation = store.m_generation;
        if (store.m_idle.empty()) {
            ++store.m_open;
            lock.unlock();
            try {
                m_connection = Connection{Connect(store.m_conninfo), generation};
            } catch (...) {
                lock.lock();
                --store.m_open;
                store.m_poolFreed.notify_one();
                throw;
            }
            return;
        }
        m_connection = store.m_idle.back();
        store.m_idle.pop_back();
        lock.unlock();
        if (PQstatus(m_connection.conn) == CONNECTION_OK && m_connection.generation >= generation)
            return;
        // Lost, or opened before another connection was found lost: one
        // fresh attempt, then the caller's request fails.
        PQreset(m_connection.conn);
        m_connection.generation = generation;
        if (PQstatus(m_connection.conn) != CONNECTION_OK || PQsetClientEncoding(m_connection.conn, "UTF8") != 0) {
            const std::runtime_error error = Failure("the connection is lost", PQerrorMessage(m_connection.conn));
            giveBack();
            throw error;
        }
    }
    ~Lease() { giveBack(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    pg_conn* get() const { return m_connection.conn; }

private:
    void giveBack()
    {
        std::lock_guard lock(m_store.m_poolLock);
        // The database server went away: the other connections may be
        // gone too, unnoticed until their next request.
        if (PQstatus(m_connection.conn) != CONNECTION_OK && m_connection.generation == m_store.m_generation)
            ++m_store.m_generation;
        m_store.m_idle.push_back(m_connection);
        m_store.m_poolFreed.notify_one();
    }

    PgServerStore& m_store;
    Connection m_connection;
};

PgServerStore::PgServerStore(const QString& connectionString)
{
    const QByteArray conninfo = connectionString.toUtf8();
    // A password in the connection string would stand on a command line and in
    // the process list: it belongs in the password file or the environment.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &parseError);
    if (!options) {
        // The parser's message can quote the string, password and all.
        PQfreemem(parseError);
        throw Failure("the connection string is not valid", nullptr);
    }
    bool hasPassword = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::string(o->keyword) == "password" && o->val && *o->val)
            hasPassword = true;
    }
    PQconninfoFree(options);
    if (hasPassword)
        throw Failure("the connection string must not carry a password; put it in the password file"
                      " (~/.pgpass or PGPASSFILE) or in PGPASSWORD",
                      nullptr);
    m_conninfo = conninfo;
    try {
        upgradeSchema();
    } catch (...) {
        for (const Connection& c : m_idle)
            PQfinish(c.conn);
        throw;
    }
}

PgServerStore::~PgServerStore()
{
    // Every request has ended: all connections are idle.
    for (const Connection& c : m_idle)
        PQfinish(c.conn);
}

void PgServerStore::upgradeSchema()
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    Transaction tx(conn);
    Exec(conn, "SELECT pg_advisory_xact_lock($1)", {Params::Integer(SchemaLockKey)});
    // Made only when missing, without CREATE ... IF NOT EXISTS, whose notice
    // would land on the server's error output at every start.
    if (Exec(conn, "SELECT to_regclass('schemaversion') IS NULL")->text(0, 0) == u't')
        Exec(conn, "CREATE TABLE SchemaVersion (Version integer NOT NULL)");
    auto found = Exec(conn, "SELECT Version FROM SchemaVersion");
    int version = found->rows() ? int(found->integer(0, 0)) : 0;
    if (!found->rows())
        Exec(conn, "INSERT INTO SchemaVersion (Version) VALUES (0)");
    if (version > SchemaVersion())
        throw Failure("the database was made by a newer server (schema version too high)", nullptr);
    for (; version < SchemaVersion(); ++version) {
        for (const char* statement : SchemaSteps()[version])
            Exec(conn, statement);
        Exec(conn, "UPDATE SchemaVersion SET Version = $1", {Params::Integer(version + 1)});
    }
    // The link server's shared space exists without a secret of its own.
    Exec(conn, "INSERT INTO Accounts (Account, SecretHash) VALUES ($1, '') ON CONFLICT (Account) DO NOTHING",
         {Params::Text(LinkSpace)});
    tx.commit();
}

void PgServerStore::createAccount(const QString& account, const QString& secret)
{
    const QString hash = TData_Q11::HashPassword(secret);
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    Exec(conn,
         "INSERT INTO Accounts (Account, SecretHash) VALUES ($1, $2)"
         " ON CONFLICT (Account) DO UPDATE SET SecretHash = excluded.SecretHash",
         {Params::Text(account), Params::Text(hash)});
}

bool PgServerStore::accountExists(const QString& account)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    return Exec(conn, "SELECT 1 FROM Accounts WHERE Account = $1", {Params::Text(account)})->rows() > 0;
}

bool PgServerStore::checkSecret(const QString& account, const QString& secret)
{
    QString hash;
    if (!account.isEmpty() && account != LinkSpace) {
        Lease lease(*this);
        pg_conn* const conn = lease.get();
        auto found = Exec(conn, "SELECT SecretHash FROM Accounts WHERE Account = $1", {Params::Text(account)});
        if (found->rows())
            hash = found->text(0, 0);
    }
    // The slow hash runs with the connection given back.
    return secretMatches(hash, secret);
}

bool PgServerStore::getRecord(const QString& account, qint64 id, QString* campos)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    auto found = Exec(conn, "SELECT Campos FROM Records WHERE Account = $1 AND Id = $2",
                      {Params::Text(account), Params::Integer(id)});
    if (!found->rows())
        return false;
    if (campos)
        *campos = found->text(0, 0);
    return true;
}

void PgServerStore::putRecords(const QString& account, const QList<QPair<qint64, QString>>& records,
                               double arrivalUtc)
{
    CheckStorableRecords(records);
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    Transaction tx(conn);
    // Taking the batch's arrival numbers locks the account's counter row until
    // the commit: a batch of another server process for the same account
    // waits here, so every number is given once and the numbers follow the
    // order in which batches are stored.
    qint64 seq = 0;
    auto counter = Exec(conn, "UPDATE Accounts SET Seq = Seq + $2 WHERE Account = $1 RETURNING Seq",
                        {Params::Text(account), Params::Integer(records.size())});
    if (counter->rows())
        seq = counter->integer(0, 0) - records.size();
    // A record that comes twice in one batch is stored once, with its last
    // text and number, as one upsert after the other would leave it; the
    // rest go in statements of many rows each.
    QHash<qint64, qsizetype> lastOf;
    for (qsizetype i = 0; i < records.size(); ++i)
        lastOf.insert(records[i].first, i);
    std::vector<qsizetype> rows;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (lastOf.value(records[i].first) == i)
            rows.push_back(i);
    }
    constexpr size_t RowsPerStatement = 500;
    for (size_t from = 0; from < rows.size(); from += RowsPerStatement) {
        const size_t to = std::min(rows.size(), from + RowsPerStatement);
        QByteArray sql = "INSERT INTO Records (Account, Id, Campos, Stamp, StampValue, Dna, Size, Seq, Arrival) VALUES ";
        Params params;
        int number = 0;
        for (size_t r = from; r < to; ++r) {
            const qsizetype i = rows[r];
            const auto& [id, campos] = records[i];
            const QString stamp = GetRegStr(campos, QStringLiteral("FechaRecUtc"));
            sql += r == from ? "(" : ", (";
            for (int column = 0; column < 9; ++column)
                sql += (column ? ", $" : "$") + QByteArray::number(++number);
            sql += ')';
            params.add(Params::Text(account));
            params.add(Params::Integer(id));
            params.add(Params::Text(campos));
            params.add(Params::Text(stamp));
            params.add(Params::Real(StrToFloatAny(stamp, 0)));
            params.add(Params::Text(GetRegStr(campos, QStringLiteral("Dna"))));
            params.add(Params::Integer(campos.size()));
            params.add(Params::Integer(seq + i + 1));
            params.add(Params::Real(arrivalUtc));
        }
        sql += " ON CONFLICT (Account, Id) DO UPDATE SET Campos = excluded.Campos, Stamp = excluded.Stamp,"
               " StampValue = excluded.StampValue, Dna = excluded.Dna, Size = excluded.Size, Seq = excluded.Seq,"
               " Arrival = excluded.Arrival";
        Exec(conn, sql.constData(), std::move(params));
    }
    if (afterBatchRecord) {
        for (int stored = 1; stored <= records.size(); ++stored)
            afterBatchRecord(stored, int(records.size()));
    }
    tx.commit();
}

qint64 PgServerStore::recordCount(const QString& account)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    return Exec(conn, "SELECT COUNT(*) FROM Records WHERE Account = $1", {Params::Text(account)})->integer(0, 0);
}

void PgServerStore::wipeRecords(const QString& account)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    Exec(conn, "DELETE FROM Records WHERE Account = $1", {Params::Text(account)});
}

QList<ChangeItem> PgServerStore::changesAfter(const QString& account, double cutoffUtc)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    auto rows = Exec(conn, "SELECT Id, Dna, Stamp, Size FROM Records WHERE Account = $1 AND Arrival > $2 ORDER BY Seq",
                     {Params::Text(account), Params::Real(cutoffUtc)});
    QList<ChangeItem> out;
    out.reserve(rows->rows());
    for (int r = 0; r < rows->rows(); ++r)
        out << ChangeItem{rows->integer(r, 0), rows->text(r, 1), rows->text(r, 2), rows->integer(r, 3)};
    return out;
}

qint64 PgServerStore::countChangesAfter(const QString& account, double cutoffUtc)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    return Exec(conn, "SELECT COUNT(*) FROM Records WHERE Account = $1 AND Arrival > $2",
                {Params::Text(account), Params::Real(cutoffUtc)})
        ->integer(0, 0);
}

std::vector<ListRow> PgServerStore::recordsInRange(const QString& account, qint64 from, qint64 to)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    auto rows = Exec(conn, "SELECT Id, Campos FROM Records WHERE Account = $1 AND Id BETWEEN $2 AND $3 ORDER BY Id",
                     {Params::Text(account), Params::Integer(from), Params::Integer(to)});
    std::vector<ListRow> out;
    out.reserve(rows->rows());
    for (int r = 0; r < rows->rows(); ++r)
        out.push_back(ListRow{rows->integer(r, 0), rows->text(r, 1)});
    return out;
}

qint64 PgServerStore::nextIdAfter(const QString& account, qint64 id, double minStamp)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    auto found = Exec(conn, "SELECT MIN(Id) FROM Records WHERE Account = $1 AND Id > $2 AND StampValue >= $3",
                      {Params::Text(account), Params::Integer(id), Params::Real(minStamp)});
    return found->isNull(0, 0) ? 0 : found->integer(0, 0);
}

QList<CacheItem> PgServerStore::stampedFrom(const QString& account, double minStamp)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    auto rows = Exec(conn,
                     "SELECT Id, StampValue, Dna, strpos(Campos, 'BorradoREC:SI') > 0 FROM Records"
                     " WHERE Account = $1 AND StampValue >= $2 ORDER BY Id",
                     {Params::Text(account), Params::Real(minStamp)});
    QList<CacheItem> out;
    out.reserve(rows->rows());
    for (int r = 0; r < rows->rows(); ++r)
        out << CacheItem{rows->integer(r, 0), rows->real(r, 1), rows->text(r, 2), rows->text(r, 3) == u't'};
    return out;
}

bool PgServerStore::idTaken(const QString& account, qint64 id)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    return Exec(conn, "SELECT 1 FROM Records WHERE Account = $1 AND Id = $2",
                {Params::Text(account), Params::Integer(id)})
               ->rows()
           > 0;
}

void PgServerStore::appendLog(const QString& account, const QString& kind, const QString& text)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    // The time as days since 30 December 1899, as the embedded store keeps it.
    Exec(conn,
         "INSERT INTO Logs (Account, At, Kind, Text)"
         " VALUES ($1, extract(epoch FROM clock_timestamp())::double precision / 86400.0 + 25569.0, $2, $3)",
         {Params::Text(account), Params::Text(kind), Params::Text(text)});
}

void PgServerStore::bindCustomer(const QString& account, const QString& customerCode)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    if (customerCode.isEmpty())
        Exec(conn, "DELETE FROM LinkBindings WHERE Account = $1", {Params::Text(account)});
    else
        Exec(conn,
             "INSERT INTO LinkBindings (Account, Customer) VALUES ($1, $2)"
             " ON CONFLICT (Account) DO UPDATE SET Customer = excluded.Customer",
             {Params::Text(account), Params::Text(customerCode)});
}

QString PgServerStore::boundCustomer(const QString& account)
{
    Lease lease(*this);
    pg_conn* const conn = lease.get();
    auto found = Exec(conn, "SELECT Customer FROM LinkBindings WHERE Account = $1", {Params::Text(account)});
    return found->rows() ? found->text(0, 0) : QString();
}

void PgServerStore::backupAccount(const QString& account, const QString& targetFile)
{
    AccountBackupFile backup(targetFile);
    {
        db::Query& insert = backup.insert();
        Lease lease(*this);
        pg_conn* const conn = lease.get();
        // Row by row, so that a large account is not held in memory at once.
        Params params{Params::Text(account)};
        if (!PQsendQueryParams(conn,
                               "SELECT Account, Id, Campos, Stamp, StampValue, Dna, Size, Seq, Arrival"
                               " FROM Records WHERE Account = $1 ORDER BY Id",
                               params.count(), nullptr, params.values(), nullptr, nullptr, 0))
            throw Failure("cannot read the account", PQerrorMessage(conn));
        PQsetSingleRowMode(conn);
        std::string failure;
        while (PGresult* raw = PQgetResult(conn)) {
            Result row(raw);
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_SINGLE_TUPLE && failure.empty()) {
                try {
                    insert.bindText(1, row.text(0, 0));
                    insert.bindInteger(2, row.integer(0, 1));
                    insert.bindText(3, row.text(0, 2));
                    insert.bindText(4, row.text(0, 3));
                    insert.bindReal(5, row.real(0, 4));
                    insert.bindText(6, row.text(0, 5));
                    insert.bindInteger(7, row.integer(0, 6));
                    insert.bindInteger(8, row.integer(0, 7));
                    insert.bindReal(9, row.real(0, 8));
                    insert.exec();
                    insert.reset();
                } catch (const std::exception& e) {
                    // The rest of the rows are still taken, so that the
                    // connection is ready for the next request.
                    failure = e.what();
                }
            } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && failure.empty()) {
                failure = Failure("cannot read the account", PQresultErrorMessage(raw)).what();
            }
        }
        if (!failure.empty())
            throw std::runtime_error(failure);
    }
    backup.finish();
}

} // namespace server
