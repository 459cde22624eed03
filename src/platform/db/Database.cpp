/*
 * Wraps one SQLite connection: it opens and tunes the file, lends prepared statements, nests
 * transactions, compares tables with their definitions and copies the whole file. Work starts with
 * open(), and nearly all SQL then passes through exec(), scalar() or a Query. A depth counter
 * decides whether a begin is a real transaction, a savepoint or a joined level, and commit() and
 * rollback() undo exactly that kind. Changes of structure run inside these transactions and raise
 * a generation number, so that a column list read earlier can be known to be out of date. Failures
 * reach the caller as DbError, except where a method reports them by its result.
 */
#include "platform/db/Database.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <sqlite3.h>

#include <cstdio>

namespace db {

namespace {

constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder also needs the execute bit: without it the owner could not reach the files inside.
constexpr QFileDevice::Permissions OwnerDir = OwnerFile | QFileDevice::ExeOwner;

// Gives the column's text for both CREATE TABLE and ADD COLUMN. A required column carries a
// default because SQLite refuses to add a NOT NULL column to an existing table without a non-null
// one; the default also fills the rows already there.
QString columnSql(const ColumnDef& c)
{
    QString sql = quoteIdent(c.name) + u' ' + declaredType(c);
    if (c.required)
        sql += isTextType(c.type) ? QStringLiteral(" NOT NULL DEFAULT ''") : QStringLiteral(" NOT NULL DEFAULT 0");
    return sql;
}

// Names are compared ignoring case, as SQLite does for tables, columns and indexes; an exact
// comparison would take "id" and "Id" for two columns and try to add the second.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int findColumn(const QList<ColumnDef>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, name))
            return i;
    return -1;
}

// The size counts for text alone, so a different size on a numeric column does not cause a
// rebuild. The required flag is not compared.
bool sameColumnType(const ColumnDef& a, const ColumnDef& b)
{
    return a.type == b.type && (a.type != FieldType::Text || a.size == b.size);
}

// The order of the fields matters: "Ref;Id" and "Id;Ref" sort differently and are two indexes. The
// index names are left out, since upgradeTable() has already paired the two by name.
bool sameIndex(const IndexDef& a, const IndexDef& b)
{
    const QStringList fa = a.fieldList(), fb = b.fieldList();
    if (fa.size() != fb.size())
        return false;
    for (int i = 0; i < fa.size(); ++i)
        if (!sameName(fa[i], fb[i]))
            return false;
    return a.isUnique() == b.isUnique() && a.caseInsensitive == b.caseInsensitive;
}

// Makes an empty file with owner-only permissions, so that SQLite (which keeps
// the permissions of an existing file, also for its -wal and -shm files) never
// creates it readable by others.
void createPrivateFile(const QString& path, bool ownerOnly)
{
    QFile file(path);
    // NewOnly fails when the file already exists, so a file that appeared since the caller's check
    // is neither emptied nor taken over.
    const bool ok = ownerOnly ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerFile)
                              : file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!ok)
        throw DbError(QStringLiteral("Cannot create the database file %1: %2").arg(path, file.errorString()));
}

void makeFolder(const QString& folder, bool ownerOnly)
{
    // A folder that is already there keeps its permissions, whatever ownerOnly says.
    if (QDir(folder).exists())
        return;
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Cannot create the folder %1").arg(folder));
    if (ownerOnly)
        QFile::setPermissions(folder, OwnerDir);
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

void Database::open(const QString& path, const OpenOptions& options)
{
    // Opening again drops the former connection first, with its statements and any transaction
    // still open.
    close();
    const QFileInfo info(path);
    if (!info.exists()) {
        // A read-only open never creates the file, even when create is set.
        if (!options.create || options.readOnly)
            throw DbError(QStringLiteral("Database file not found: %1").arg(path));
        makeFolder(info.absolutePath(), options.ownerOnly);
        createPrivateFile(path, options.ownerOnly);
    }
    // SQLITE_OPEN_CREATE is left out: the file was made just above with the wanted permissions,
    // and SQLite must not make one itself. FULLMUTEX lets several threads use the one connection,
    // with SQLite serialising their calls.
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the precise message and must be
        // closed too. Without a handle only the general text for the code is available.
        const QString why = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        throw DbError(QStringLiteral("Cannot open the database file %1: %2").arg(path, why));
    }
    // Set before the settings below, because scalar() and exec() work through m_db; from here on a
    // failure has to go through close().
    m_db = handle;
    m_path = info.absoluteFilePath();
    m_txDepth = 0;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
    try {
        if (options.readOnly) {
            // Reading the schema reads the header: a file that is no database fails here.
            scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            schemaChanged();
            return;
        }
        // Reading the journal mode reads the header: a file that is no
        // database fails here rather than at the first query.
        const QString mode = scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
        if (mode.compare(u"wal", Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("Cannot put the database file %1 in WAL mode (%2)").arg(path, mode));
        // In WAL mode a lower setting would sync the log only at checkpoints, and a power cut
        // could lose the latest commits.
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        // A negative size counts KiB rather than pages: 16384 KiB is 16 MiB whatever the page
        // size.
        exec(QStringLiteral("PRAGMA cache_size=-16384")); // 16 MiB of pages
        // A checkpoint copies every page changed since the last one into the
        // file and syncs it twice. Taken every 1,000 pages of log (SQLite's
        // default) it ran after almost every batch of writes, copying the
        // same index pages again each time; every 8,192 pages (32 MiB) a
        // page changed by many batches is copied once. Commits stay durable:
        // each one is synced in the log. After a checkpoint the log file is
        // cut back to 8 MiB rather than left at its largest size.
        exec(QStringLiteral("PRAGMA wal_autocheckpoint=8192"));
        exec(QStringLiteral("PRAGMA journal_size_limit=8388608"));
        // Savepoints journal every page they change: in memory, not in a
        // temporary file written page by page.
        exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (...) {
        close();
        throw;
    }
    schemaChanged();
}

void Database::close()
{
    if (!m_db)
        return;
    // The raw call ignores errors, so close() can run from the destructor and from the error path
    // of open().
    if (m_txDepth > 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_txDepth = 0;
    }
    finalizeStatements();
    // The v2 form accepts statements that are still on loan: the connection lives on until the
    // last is finalized, which releaseStatement() does once m_db is null.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    schemaChanged();
}

// Finalizes the idle statements only; those on loan are not in the pools and stay with their
// holders.
void Database::finalizeStatements()
{
    QMutexLocker lock(&m_cacheMutex);
    for (auto& [sql, pool] : m_freeStatements)
        for (sqlite3_stmt* stmt : pool)
            sqlite3_finalize(stmt);
    // These entries point into m_freeStatements and would dangle once the map is cleared.
    for (RecentPool& recent : m_recentPools)
        recent = {};
    m_freeStatements.clear();
}

// Opening and closing count as changes too, since another file may have other tables under the
// same names.
void Database::schemaChanged() { ++m_schemaGeneration; }

qint64 Database::totalChanges() const
{
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

// Finds the pool of idle statements for a text, making an empty one when there is none. The caller
// must hold m_cacheMutex. The short list in front spares the map lookup for texts that share their
// characters with a recent one, such as the same string literal run in a loop.
Database::StatementPool& Database::poolFor(const QString& sql)
{
    // The same characters at the same place are the same text: an entry's
    // characters cannot change or be freed while it holds them.
    for (RecentPool& recent : m_recentPools)
        if (recent.pool && recent.sql.constData() == sql.constData() && recent.sql.size() == sql.size())
            return *recent.pool;
    StatementPool& pool = m_freeStatements[sql];
    // The copy of the text shares its characters and keeps them alive, which the pointer
    // comparison above depends on. The oldest entry is overwritten in turn.
    m_recentPools[m_nextRecent] = {sql, &pool};
    m_nextRecent = (m_nextRecent + 1) % RecentPools;
    return pool;
}

// Takes an idle statement out of its pool or prepares a new one. The caller owns it alone until
// releaseStatement(), so two queries with the same text, even nested, get separate statements.
sqlite3_stmt* Database::acquireStatement(const QString& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open (%1)").arg(sql));
    {
        QMutexLocker lock(&m_cacheMutex);
        StatementPool& pool = poolFor(sql);
        if (!pool.empty()) {
            sqlite3_stmt* stmt = pool.back();
            pool.pop_back();
            return stmt;
        }
    }
    // Preparing happens outside the lock, so a slow one does not hold up other threads. Two
    // threads may then prepare the same text; both statements can end up in the pool.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK)
        raise(QStringLiteral("preparing \"%1\"").arg(sql));
    return stmt;
}

void Database::releaseStatement(const QString& sql, sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    // The reset ends the statement's read, which would otherwise keep its snapshot of the file
    // open. It does not drop the bound values, so they are cleared separately; otherwise the next
    // user could run with old parameters.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    QMutexLocker lock(&m_cacheMutex);
    StatementPool& pool = poolFor(sql);
    // At most four idle statements are kept for one text; a fifth returned at the same time is
    // finalized.
    if (pool.size() < 4)
        pool.push_back(stmt);
    else
        sqlite3_finalize(stmt);
}

// Reads the connection's last error, so it must be called right after the failing call, before
// another one replaces the message.
void Database::raise(const QString& what) const
{
    const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
    throw DbError(QStringLiteral("Database error in %1 while %2: %3").arg(m_path, what, why));
}

void Database::exec(const QString& sql, const QVariantList& params)
{
    Query(*this, sql, params).exec();
}

// Returns the first column of the first row, or an invalid QVariant when there is no row;
// toLongLong() then gives 0.
QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Query q(*this, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

// This and changes() pass the handle straight on and need an open database, unlike totalChanges(),
// which gives 0 when it is closed.
qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int Database::changes() const { return sqlite3_changes(m_db); }

// ----- transactions

void Database::begin(Start start)
{
    // At depth 0 this opens the real transaction; deeper, a savepoint named after the current
    // depth. Three nested begins give BEGIN, q11_sp1 and q11_sp2. The start mode matters only for
    // the first. The depth rises last, so a statement that throws leaves it as it was.
    if (m_txDepth == 0)
        exec(start == Start::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN DEFERRED"));
    else
        exec(QStringLiteral("SAVEPOINT q11_sp%1").arg(m_txDepth));
    // Entry i describes depth i + 1. commit() and rollback() do not remove entries, so leftovers
    // of earlier, deeper levels are cut off before the new one is added.
    m_joinedLevels.resize(size_t(m_txDepth));
    m_joinedLevels.push_back(false);
    ++m_txDepth;
}

// Adds a level without a savepoint, which saves its cost. The price is that the level cannot be
// undone alone: rolling it back dooms the whole transaction. At depth 0 it is an ordinary begin().
void Database::beginJoined()
{
    if (m_txDepth == 0) {
        begin();
        return;
    }
    m_joinedLevels.resize(size_t(m_txDepth));
    m_joinedLevels.push_back(true);
    ++m_txDepth;
}

bool Database::levelIsJoined() const
{
    return m_txDepth > 0 && size_t(m_txDepth) <= m_joinedLevels.size() && m_joinedLevels[size_t(m_txDepth - 1)];
}

void Database::commit()
{
    if (m_txDepth <= 0)
        throw DbError(QStringLiteral("Commit without a transaction in %1").arg(m_path));
    if (m_txDepth > 1) {
        // The savepoint made at depth 1 is q11_sp1 and raised the depth to 2, hence the minus one.
        // Releasing it only merges its changes into the level around it; nothing is final before
        // the outermost COMMIT.
        if (!levelIsJoined())
            exec(QStringLiteral("RELEASE q11_sp%1").arg(m_txDepth - 1));
        --m_txDepth;
        return;
    }
    // Checked at the outermost level alone. For example, begin(), beginJoined(), rollback(),
    // commit(): the rollback sets the flag, and this commit undoes everything and throws instead
    // of writing half of the work.
    if (m_doomed) {
        rollback();
        throw DbError(QStringLiteral("A part of the transaction failed; nothing was written to %1").arg(m_path));
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that fails, for instance on a busy file, can leave the transaction open;
        // without this rollback the next BEGIN would fail while the depth says 0.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_txDepth = 0;
        throw;
    }
    m_txDepth = 0;
}

// Undoes the innermost level and does nothing at depth 0, so a call after a failed outermost
// commit() is harmless. SQLite errors are ignored, because this also runs in the destructor of
// Transaction while another exception is under way.
void Database::rollback()
{
    if (m_txDepth <= 0)
        return;
    // Read before the depth drops, since it looks at the level being left.
    const bool joined = levelIsJoined();
    --m_txDepth;
    if (m_txDepth == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_doomed = false;
    } else if (joined) {
        // A joined level has no savepoint to go back to: the enclosing
        // transaction can no longer commit.
        m_doomed = true;
        return;
    } else {
        const QByteArray sp = QByteArray("q11_sp") + QByteArray::number(m_txDepth);
        // ROLLBACK TO undoes the changes but keeps the savepoint on the stack; the RELEASE removes
        // it, so the name is free for the next begin() at this depth.
        sqlite3_exec(m_db, ("ROLLBACK TO " + sp + "; RELEASE " + sp).constData(), nullptr, nullptr, nullptr);
    }
    schemaChanged(); // a rolled-back restructure leaves the old tables
}

Database::Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Database::Transaction::commit()
{
    // Set before the commit, because a failed outermost commit has already rolled back; a second
    // rollback from the destructor must not follow.
    m_done = true;
    m_db.commit();
}

// Holds one view of the file over several queries. Inside a transaction it does nothing, since
// that already gives one view. Otherwise it opens level 1 itself, so a begin() made while it lives
// becomes a savepoint within it.
Database::ReadSnapshot::ReadSnapshot(Database& db) : m_db(db)
{
    if (m_db.m_txDepth > 0)
        return;
    // A deferred BEGIN takes no lock; the view is fixed by the first read, not by this line.
    m_db.exec(QStringLiteral("BEGIN DEFERRED"));
    m_db.m_joinedLevels.assign(1, false);
    m_db.m_txDepth = 1;
    m_own = true;
}

Database::ReadSnapshot::~ReadSnapshot()
{
    if (!m_own || m_db.m_txDepth != 1)
        return;
    try {
        // A commit rather than a rollback, so that writes made by nested transactions during the
        // snapshot are kept.
        m_db.commit();
    } catch (const std::exception&) {
        // Nothing was written through the snapshot itself; a nested write
        // that failed has already reported its own error.
    }
}

// ----- structure

QString Database::sqlIndexName(const QString& table, const QString& index) const
{
    // SQLite index names are global to the file; the table's name keeps the
    // same index name ("IndId") usable in several tables.
    return table + u'.' + index;
}

bool Database::tableExists(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table})
               .toLongLong()
        > 0;
}

QStringList Database::tableNames()
{
    QStringList names;
    // SQLite's own tables, such as sqlite_sequence, are left out: their names are reserved, so
    // copyTo() could not create them in the target.
    Query q(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                                  "ORDER BY rowid"));
    while (q.next())
        names << q.text(0);
    return names;
}

QList<ColumnDef> Database::columns(const QString& table)
{
    QList<ColumnDef> list;
    Query q(*this, QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (q.next())
        list << columnFromDeclared(q.text(0), q.text(1), q.integer(2) != 0);
    return list;
}

QList<IndexDef> Database::indexes(const QString& table)
{
    QList<IndexDef> list;
    const QString prefix = table + u'.';
    // Origin 'c' keeps indexes made by CREATE INDEX and leaves out those SQLite makes itself for
    // UNIQUE or PRIMARY KEY constraints.
    Query q(*this, QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin='c' ORDER BY name"),
            {table});
    while (q.next()) {
        const QString sqlName = q.text(0);
        // An index whose name lacks the table's prefix is not reported, so indexExists() and
        // upgradeTable() do not see it. "Main.IndRefId" in table Main is returned as "IndRefId".
        if (!sqlName.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        IndexDef index;
        index.name = sqlName.mid(prefix.size());
        index.unique = q.integer(1) != 0;
        QStringList fields;
        Query x(*this, QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE \"key\"=1 ORDER BY seqno"),
                {sqlName});
        while (x.next()) {
            fields << x.text(0);
            // One NOCASE field marks the whole index, which fits createIndex(): it gives all
            // fields of an index the same collation.
            if (x.text(1).compare(u"NOCASE", Qt::CaseInsensitive) == 0)
                index.caseInsensitive = true;
        }
        index.fields = fields.join(u';');
        list << index;
    }
    return list;
}

bool Database::indexExists(const QString& table, const QString& index)
{
    for (const IndexDef& i : indexes(table))
        if (sameName(i.name, index))
            return true;
    return false;
}

void Database::createTable(const TableDef& def)
{
    QStringList cols;
    for (const ColumnDef& c : def.columns)
        cols << columnSql(c);
    // An index that cannot be made takes the table with it, so no table is left without its
    // indexes. Within upgradeTable() this level is a savepoint.
    Transaction tx(*this);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(def.name), cols.join(QStringLiteral(", "))));
    for (const IndexDef& index : def.indexes)
        createIndex(def.name, index);
    tx.commit();
    schemaChanged();
}

void Database::dropTable(const QString& table)
{
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(table)));
    schemaChanged();
}

void Database::createIndex(const QString& table, const IndexDef& index)
{
    QStringList cols;
    for (const QString& f : index.fieldList())
        cols << quoteIdent(f) + (index.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString());
    if (cols.isEmpty())
        throw DbError(QStringLiteral("Index %1 of table %2 has no fields").arg(index.name, table));
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(index.isUnique() ? QStringLiteral("UNIQUE ") : QString(),
                  quoteIdent(sqlIndexName(table, index.name)), quoteIdent(table), cols.join(QStringLiteral(", "))));
    schemaChanged();
}

void Database::dropIndex(const QString& table, const QString& index)
{
    exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteIdent(sqlIndexName(table, index))));
    schemaChanged();
}

// Looks at the name alone: an index of that name on other fields is left as it is. upgradeTable()
// is the one that compares definitions.
bool Database::ensureIndex(const QString& table, const IndexDef& index)
{
    if (indexExists(table, index.name))
        return false;
    createIndex(table, index);
    return true;
}

// Brings a table in the file to its definition and reports each change as a line of text. It
// compares columns first, then picks between a cheap ADD COLUMN and a full rebuild, and handles
// indexes last. All of it is one transaction, so an exception at any step restores the old
// structure and rows.
UpgradeResult Database::upgradeTable(const TableDef& def, const UpgradeOptions& options)
{
    UpgradeResult result;
    Transaction tx(*this);
    if (!tableExists(def.name)) {
        createTable(def);
        result.created = true;
        result.summary = QStringLiteral("NEWTABLE %1\r\n").arg(def.name);
        tx.commit();
        return result;
    }
    const QString t = def.name;
    QString lines;
    const QList<ColumnDef> existing = columns(t);
    QList<ColumnDef> target = def.columns;
    bool rebuild = false;
    QStringList added;
    for (const ColumnDef& c : def.columns) {
        const int e = findColumn(existing, c.name);
        if (e < 0) {
            lines += QStringLiteral("NEWFIELD IN %1 >> %2 \r\n").arg(t, c.name);
            added << c.name;
        } else if (!sameColumnType(existing[e], c)) {
            // SQLite cannot change the declared type of a column in place, so even a text going
            // from 20 to 30 characters needs the table rebuilt.
            rebuild = true;
            if (existing[e].type == FieldType::Text && c.type == FieldType::Text)
                lines += QStringLiteral("NEWSIZE IN %1:%2 %3 >> %4\r\n").arg(t, c.name).arg(existing[e].size).arg(c.size);
            else
                lines += QStringLiteral("NEWTYPE IN %1:%2 %3 >> %4\r\n")
                             .arg(t, c.name, fieldTypeName(existing[e].type), fieldTypeName(c.type));
        }
    }
    for (int i = existing.size() - 1; i >= 0; --i) {
        if (def.columnIndex(existing[i].name) >= 0)
            continue;
        if (options.dropColumns) {
            lines += QStringLiteral("KILLFIELD IN %1 >> %2\r\n").arg(t, existing[i].name);
            rebuild = true;
        }
    }
    // Columns unknown to the definition are kept behind the defined ones, so a rebuild does not
    // lose their data.
    if (!options.dropColumns)
        for (const ColumnDef& e : existing)
            if (def.columnIndex(e.name) < 0)
                target << e;
    // The kept columns must stand in the target's order, with only new
    // columns after them, for a plain ADD COLUMN to do.
    if (!rebuild) {
        // With A, B in the file and A, B, N wanted, both comparisons hold and N is simply added.
        // With A, N, B wanted, the second kept column is B where the target has N, so the table is
        // rebuilt. The same happens when A, B, X in the file gets a new N, because the kept X must
        // stand after N.
        QStringList kept;
        for (const ColumnDef& c : target)
            if (findColumn(existing, c.name) >= 0)
                kept << c.name;
        for (int i = 0; i < kept.size() && !rebuild; ++i)
            rebuild = !sameName(kept[i], target[i].name) || !sameName(existing[i].name, target[i].name);
        if (kept.size() != existing.size())
            rebuild = true;
        if (rebuild)
            lines += QStringLiteral("NEWORDER IN %1\r\n").arg(t);
    }
    if (rebuild) {
        rebuildTable(def, target, existing);
    } else {
        for (const QString& name : added)
            exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(t), columnSql(def.columns[def.columnIndex(name)])));
    }
    result.columnsChanged = rebuild || !added.isEmpty();
    if (result.columnsChanged)
        schemaChanged();

    // Read after the columns are done: a rebuild does not restore an index whose fields are gone,
    // and an older list would take it as still present.
    const QList<IndexDef> fileIndexes = indexes(t);
    for (const IndexDef& index : def.indexes) {
        const auto it = std::find_if(fileIndexes.begin(), fileIndexes.end(),
                                     [&](const IndexDef& i) { return sameName(i.name, index.name); });
        if (it == fileIndexes.end()) {
            createIndex(t, index);
            lines += QStringLiteral("NEWINDEX IN %1 >> %2\r\n").arg(t, index.name);
            result.indexesChanged = true;
        } else if (!sameIndex(*it, index)) {
            // SQLite has no way to alter an index, and the name must be free before the new one is
            // made.
            dropIndex(t, it->name);
            createIndex(t, index);
            lines += QStringLiteral("NEWINDEX IN %1 >> %2\r\n").arg(t, index.name);
            result.indexesChanged = true;
        }
    }
    if (options.dropIndexes) {
        for (const IndexDef& fileIndex : fileIndexes) {
            const bool defined = std::any_of(def.indexes.begin(), def.indexes.end(),
                                             [&](const IndexDef& i) { return sameName(i.name, fileIndex.name); });
            if (!defined) {
                dropIndex(t, fileIndex.name);
                lines += QStringLiteral("KILLINDEX IN %1 >> %2\r\n").arg(t, fileIndex.name);
                result.indexesChanged = true;
            }
        }
    }
    tx.commit();
    if (result.changed())
        result.summary = QStringLiteral("%1 en %2\r\n en File >> %3\r\n\r\n%4")
                             .arg(t, QFileInfo(m_path).completeBaseName(), m_path, lines);
    return result;
}

// Copies the rows into a new table under a temporary name and then puts it in place of the old
// one. It opens no transaction itself and relies on the one in upgradeTable() to undo a failure
// halfway.
bool Database::rebuildTable(const TableDef& def, const QList<ColumnDef>& target, const QList<ColumnDef>& existing)
{
    const QString t = def.name;
    const QString tmp = t + QStringLiteral("__rebuild");
    // Must be read now, since dropping the old table drops its indexes with it.
    const QList<IndexDef> keptIndexes = indexes(t);
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(tmp)));
    QStringList cols;
    for (const ColumnDef& c : target)
        cols << columnSql(c);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(tmp), cols.join(QStringLiteral(", "))));

    // The row id is copied explicitly; otherwise SQLite would number the rows afresh, and
    // bookmarks and the order of insertion would not survive.
    QStringList into{QStringLiteral("rowid")}, from{QStringLiteral("rowid")};
    for (const ColumnDef& c : target) {
        const int e = findColumn(existing, c.name);
        // A new column is left out of the INSERT and takes its default: '' or 0 when required,
        // null otherwise.
        if (e < 0)
            continue;
        const QString src = quoteIdent(existing[e].name);
        QString expr = src;
        // Cuts only values stored as text: with size 5, 'abcdefg' becomes 'abcde', while numbers,
        // blobs and nulls pass unchanged.
        if (c.type == FieldType::Text)
            expr = QStringLiteral("CASE WHEN typeof(%1)='text' THEN substr(%1, 1, %2) ELSE %1 END").arg(src).arg(c.size);
        // A column that becomes required may hold nulls in the old rows; they turn into '' or 0,
        // as the NOT NULL constraint would otherwise reject the copy.
        if (c.required)
            expr = QStringLiteral("coalesce(%1, %2)").arg(expr, isTextType(c.type) ? QStringLiteral("''") : QStringLiteral("0"));
        into << quoteIdent(c.name);
        from << expr;
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
             .arg(quoteIdent(tmp), into.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")), quoteIdent(t)));
    // The old table goes first, which frees both its name for the rename and its index names,
    // unique within the file, for the loop below.
    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(t)));
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(t)));
    for (const IndexDef& index : keptIndexes) {
        const QStringList fields = index.fieldList();
        const bool allThere = std::all_of(fields.begin(), fields.end(),
                                          [&](const QString& f) { return findColumn(target, f) >= 0; });
        // If cutting texts made two keys of a unique index equal, this throws and the whole
        // upgrade is undone.
        if (allThere)
            createIndex(t, index);
    }
    schemaChanged();
    return true;
}

// ----- copies and maintenance

void Database::backupTo(const QString& target)
{
    if (!m_db)
        throw DbError(QStringLiteral("Cannot copy %1: the database is not open").arg(m_path));
    const QString part = target + QStringLiteral(".part");
    // A leftover of an interrupted copy would make createPrivateFile() fail, as it accepts new
    // files only.
    QFile::remove(part);
    createPrivateFile(part, true);
    sqlite3* dest = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", m_db, "main");
        if (!backup) {
            error = QString::fromUtf8(sqlite3_errmsg(dest));
        } else {
            int rc = SQLITE_OK;
            // A step of -1 asks for all remaining pages. While a lock is in the way it is tried
            // again, up to 100 times with 50 ms between, about 5 seconds besides SQLite's own
            // waiting; if the lock remains, the busy code becomes the error.
            for (int attempt = 0; attempt < 100; ++attempt) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                QThread::msleep(50);
            }
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errstr(rc));
            else if (sqlite3_errcode(dest) != SQLITE_OK)
                error = QString::fromUtf8(sqlite3_errmsg(dest));
        }
    }
    sqlite3_close_v2(dest);
    // A log left beside an older file of the target's name would be read
    // into the new copy when it is opened: it goes first.
    if (error.isEmpty())
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
    // On POSIX systems std::rename replaces an existing target in one step, whereas QFile::rename
    // refuses one.
    if (error.isEmpty() && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        error = QStringLiteral("cannot rename the copy");
    if (!error.isEmpty()) {
        QFile::remove(part);
        throw DbError(QStringLiteral("Cannot copy the database %1 to %2: %3").arg(m_path, target, error));
    }
}

void Database::restoreFrom(const QString& source)
{
    if (!m_db)
        throw DbError(QStringLiteral("Cannot restore into %1: the database is not open").arg(m_path));
    if (!QFileInfo::exists(source))
        throw DbError(QStringLiteral("Cannot restore %1 from %2: the file does not exist").arg(m_path, source));
    finalizeStatements();
    sqlite3* src = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(src));
    } else {
        // SQLite refuses a destination that has a transaction open, so a restore cannot run inside
        // a transaction that has already read or written.
        sqlite3_backup* backup = sqlite3_backup_init(m_db, "main", src, "main");
        if (!backup) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
        } else {
            // All pages in one step: one write transaction on the live file.
            const int rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            // There is no retry here, unlike in backupTo(): a busy result is reported as an error
            // too. Ending an unfinished backup rolls back what it wrote, so the old content stays.
            if (rc != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close_v2(src);
    schemaChanged();
    if (!error.isEmpty())
        throw DbError(QStringLiteral("Cannot restore %1 from %2: %3").arg(m_path, source, error));
}

// Builds the copy from SQL instead of pages: structure first, then each row, with progress after
// each. It returns false rather than throwing and keeps the reason in m_lastCopyError. The target
// is removed at the start, so its former content is gone even when the copy fails.
bool Database::copyTo(const QString& target, const CopyProgressFn& progress)
{
    m_lastCopyError.clear();
    Database dst;
    try {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
        dst.open(target, {.create = true, .ownerOnly = true});
        const QStringList tables = tableNames();
        for (const QString& table : tables) {
            // The comparison type='index' gives 0 or 1, so the table's own statement comes before
            // its indexes. Indexes that SQLite makes itself have no SQL text and come back with
            // their table.
            Query q(*this, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name=? AND sql IS NOT NULL "
                                          "ORDER BY type='index', rowid"),
                    {table});
            while (q.next())
                dst.exec(q.text(0));
        }
        // One transaction for all rows; otherwise each INSERT would be a commit of its own with
        // its own sync.
        dst.begin();
        try {
            for (int ti = 0; ti < tables.size(); ++ti) {
                const QString& table = tables[ti];
                const QList<ColumnDef> cols = columns(table);
                QStringList names{QStringLiteral("rowid")}, marks{QStringLiteral("?")};
                for (const ColumnDef& c : cols) {
                    names << quoteIdent(c.name);
                    marks << QStringLiteral("?");
                }
                const QString list = names.join(QStringLiteral(", "));
                CopyProgress step{ti + 1, int(tables.size()), table, 0,
                                  scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdent(table))).toLongLong()};
                Query rows(*this, QStringLiteral("SELECT %1 FROM %2").arg(list, quoteIdent(table)));
                Query insert(dst, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoteIdent(table), list, marks.join(QStringLiteral(", "))));
                while (rows.next()) {
                    ++step.rowNo;
                    // Called before the row is written, counting from 1. A false answer takes the
                    // same path as an error, so the rows already inserted are rolled back.
                    if (progress && !progress(step))
                        throw DbError(QStringLiteral("Copy cancelled"));
                    // The select list starts with the row id, so there is one value more than
                    // columns, and parameters count from 1: with three columns, values 0 to 3 go
                    // to parameters 1 to 4.
                    for (int c = 0; c <= cols.size(); ++c)
                        insert.bind(c + 1, rows.value(c));
                    insert.exec();
                    insert.reset();
                }
            }
            dst.commit();
        } catch (...) {
            dst.rollback();
            throw;
        }
        return true;
    } catch (const std::exception& e) {
        m_lastCopyError = QString::fromUtf8(e.what());
        return false;
    }
}

// SQLite refuses VACUUM inside a transaction, so the depth must be 0.
void Database::compact()
{
    exec(QStringLiteral("VACUUM"));
    schemaChanged();
}

// The full mode waits for writers and for readers of older content, within the busy timeout, so
// that the whole log can be copied; if they are still there after that, this throws.
void Database::checkpoint()
{
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) != SQLITE_OK)
        raise(QStringLiteral("writing the log into the file"));
}

qint64 Database::pageSize() { return scalar(QStringLiteral("PRAGMA page_size")).toLongLong(); }

qint64 Database::pageCount() { return scalar(QStringLiteral("PRAGMA page_count")).toLongLong(); }

// A sound file gives the single line "ok", not an empty text; otherwise there is one line for each
// problem found.
QString Database::integrityCheck()
{
    QStringList problems;
    Query q(*this, QStringLiteral("PRAGMA integrity_check"));
    while (q.next())
        problems << q.text(0);
    return problems.join(u'\n');
}

bool Database::isCompleteDatabase(const QString& path, const QStringList& tables)
{
    // SQLite accepts a file of zero bytes as an empty database, so with an empty table list it
    // would pass the checks below.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return false;
    try {
        Database copy;
        copy.open(path);
        // The quick check leaves out the slow comparison of indexes with their tables. Its first
        // row is enough: it is "ok" or the first problem.
        if (copy.scalar(QStringLiteral("PRAGMA quick_check")).toString() != u"ok")
            return false;
        for (const QString& table : tables)
            if (!copy.tableExists(table))
                return false;
        return true;
    } catch (const DbError&) {
        // A file that is no database, or cannot be opened, makes open() or a query throw; here
        // that is simply the answer no.
        return false;
    }
}

} // namespace db
