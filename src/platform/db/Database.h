#pragma once
// The embedded database: one SQLite file holding tables made from TableDef
// definitions. Files run in WAL mode with synchronous=FULL, so a committed
// write survives a crash or a power loss. Every statement is parameterised.
//
// A Database object is one connection. It may be used from several threads
// when the caller serialises its use (the record store holds one lock for it).

#include "platform/db/Schema.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <functional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct OpenOptions {
    bool create = false;    // create the file, and its folder, when missing
    bool ownerOnly = true;  // a file or folder created here is readable by its owner only
    int busyTimeoutMs = 10000;
    // Opens an existing file for reading only: nothing is written to it, its
    // journal mode included (a reader of another program's file).
    bool readOnly = false;
};

struct UpgradeOptions {
    bool dropColumns = false;  // drop columns the definition does not have
    bool dropIndexes = false;  // drop indexes the definition does not have
};

struct UpgradeResult {
    bool created = false;         // the table was missing and has been created
    bool columnsChanged = false;  // columns added, resized, retyped, reordered or dropped
    bool indexesChanged = false;  // indexes added, rebuilt or dropped
    QString summary;              // one line per change, "NEWFIELD IN Main >> TipoEquipo " ...
    bool changed() const { return created || columnsChanged || indexesChanged; }
};

// Progress of a whole-database copy: return false to cancel (the copy is then
// rolled back). Row numbers count from 1 within each table.
struct CopyProgress {
    int tableNo = 0;
    int tableCount = 0;
    QString table;
    qint64 rowNo = 0;
    qint64 rowCount = 0;
};
using CopyProgressFn = std::function<bool(const CopyProgress&)>;

class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file; with options.create a missing file (and folder) is made.
    // Throws DbError when the file is missing, locked or not a database.
    void open(const QString& path, const OpenOptions& options = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString fileName() const { return m_path; }

    void exec(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, null when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;
    int changes() const;

    // How the outer level starts: Immediate takes the write lock of every
    // database of the connection at once (the attached ones too); Deferred
    // takes each lock at its first read or write, so an attached database
    // that is only read is never write-locked.
    enum class Start { Immediate, Deferred };

    // Transactions nest: the outer level is a real transaction, inner levels
    // are savepoints that roll back on their own.
    void begin(Start start = Start::Immediate);
    // An inner level without a savepoint, for writes made many times inside a
    // batch (a savepoint journals every page it changes): its commit does
    // nothing, and its rollback leaves the enclosing transaction unable to
    // commit (the outer commit rolls everything back and raises), so a part
    // of it can never be committed alone. At the outer level, as begin().
    void beginJoined();
    void commit();
    void rollback();
    int transactionDepth() const { return m_txDepth; }

    enum class Nesting { Savepoint, Joined };

    class Transaction
    {
    public:
        explicit Transaction(Database& db, Nesting nesting = Nesting::Savepoint) : m_db(db)
        {
            if (nesting == Nesting::Joined)
                m_db.beginJoined();
            else
                m_db.begin();
        }
        Transaction(Database& db, Start start) : m_db(db)
        {
            m_db.begin(start);
        }
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Database& m_db;
        bool m_done = false;
    };

    // One read transaction over a run of reads of a file no other statement
    // of the run writes: the statements share one lock and one state of the
    // file instead of taking and dropping them one by one. Within a
    // transaction it does nothing. It ends with a commit, so a write made
    // inside it by a nested transaction is kept.
    class ReadSnapshot
    {
    public:
        explicit ReadSnapshot(Database& db);
        ~ReadSnapshot();
        ReadSnapshot(const ReadSnapshot&) = delete;
        ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    private:
        Database& m_db;
        bool m_own = false;
    };

    // Structure.
    bool tableExists(const QString& table);
    QStringList tableNames();
    QList<ColumnDef> columns(const QString& table);
    QList<IndexDef> indexes(const QString& table);
    bool indexExists(const QString& table, const QString& index);
    void createTable(const TableDef& def);
    void dropTable(const QString& table);
    void createIndex(const QString& table, const IndexDef& index);
    void dropIndex(const QString& table, const QString& index);
    // Adds the index when the table has none of that name; true when added.
    bool ensureIndex(const QString& table, const IndexDef& index);
    // Creates the table when missing; otherwise brings its columns and indexes
    // into line with the definition: adds missing columns, gives text columns
    // the defined width (narrower values are cut), puts the columns in the
    // defined order, and adds or rebuilds the defined indexes; with the options
    // it also drops what the definition lacks. Runs in one transaction.
    UpgradeResult upgradeTable(const TableDef& def, const UpgradeOptions& options = {});

    // Copies and maintenance.
    // An online copy of the live database (SQLite's backup API) written to a
    // temporary name and then renamed, so `target` is always a complete copy.
    void backupTo(const QString& target);
    // Replaces the live database's whole content with that of the database
    // file `source`, through SQLite's backup API in one write transaction:
    // on any failure the live content stays as it was. Statements prepared
    // on the old content are dropped.
    void restoreFrom(const QString& source);
    // A new database file with every table (definitions and indexes) and, in
    // one transaction, every row. False when cancelled or failed; the new file
    // then has its tables and no rows.
    bool copyTo(const QString& target, const CopyProgressFn& progress = {});
    void compact();        // rewrites the file without free pages
    void checkpoint();     // writes the WAL into the main file
    qint64 pageSize();
    qint64 pageCount();
    // "ok" when the file is sound, otherwise SQLite's list of problems.
    QString integrityCheck();
    QString lastCopyError() const { return m_lastCopyError; }

    // True when `path` opens as a database whose integrity check passes and
    // that holds every one of `tables`.
    static bool isCompleteDatabase(const QString& path, const QStringList& tables);

    // Rows changed through this connection since it opened (inserts,
    // updates, deletes): with data_version, tells whether anything changed.
    qint64 totalChanges() const;
    // Raises DbError with the connection's last SQLite message.
    [[noreturn]] void raise(const QString& what) const;
    // Grows on every change of the structure (tables, columns, indexes).
    quint64 schemaGeneration() const { return m_schemaGeneration; }

private:
    // Statements are cached per SQL text; only Query takes and returns them.
    friend class Query;
    sqlite3* handle() const { return m_db; }
    sqlite3_stmt* acquireStatement(const QString& sql);
    void releaseStatement(const QString& sql, sqlite3_stmt* stmt);

    void finalizeStatements();
    void schemaChanged();
    QString sqlIndexName(const QString& table, const QString& index) const;
    bool rebuildTable(const TableDef& def, const QList<ColumnDef>& target, const QList<ColumnDef>& existing);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool levelIsJoined() const;

    int m_txDepth = 0;
    std::vector<bool> m_joinedLevels; // per level from the outermost: joined, no savepoint
    bool m_doomed = false;             // a joined level failed: the transaction must not commit
    quint64 m_schemaGeneration = 1;
    QString m_lastCopyError;
    QMutex m_cacheMutex;
    struct SqlHash
    {
        std::size_t operator()(const QString& sql) const noexcept { return qHash(sql); }
    };
    using StatementPool = std::vector<sqlite3_stmt*>;
    // The free statements of each SQL text (a node map: a pool stays where
    // it is while others are added).
    std::unordered_map<QString, StatementPool, SqlHash> m_freeStatements;
    // The pools of the texts used last, found by the text's own characters
    // (the same SQL string object, or a copy sharing them) without hashing
    // or comparing the text; each entry keeps its text's characters alive,
    // so no other text can take their place.
    struct RecentPool
    {
        QString sql;
        StatementPool* pool = nullptr;
    };
    static constexpr int RecentPools = 8;
    RecentPool m_recentPools[RecentPools];
    int m_nextRecent = 0;
    StatementPool& poolFor(const QString& sql); // under m_cacheMutex
};

} // namespace db
