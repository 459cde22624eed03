/*
 * Fills a one-table SQLite file with rows that the caller runs through insert(). The constructor
 * readies database, transaction and statement, and finish() takes them down in reverse order. Call
 * finish() once, after the last row; until then an existing target file stays as it was.
 */
#include "sync/server/AccountBackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace server {

const char* const RecordsTableSql = "CREATE TABLE IF NOT EXISTS Records ("
                                    " Account TEXT NOT NULL, Id INTEGER NOT NULL, Campos TEXT NOT NULL,"
                                    " Stamp TEXT NOT NULL, StampValue REAL NOT NULL, Dna TEXT NOT NULL,"
                                    " Size INTEGER NOT NULL, Seq INTEGER NOT NULL, Arrival REAL NOT NULL,"
                                    " PRIMARY KEY (Account, Id))";

AccountBackupFile::AccountBackupFile(const QString& targetFile)
    : m_target(targetFile), m_temporary(targetFile + QStringLiteral(".part"))
{
    QDir().mkpath(QFileInfo(targetFile).absolutePath());
    QFile::remove(m_temporary);
    db::OpenOptions options;
    options.create = true;
    m_copy.open(m_temporary, options);
    m_copy.exec(QString::fromLatin1(RecordsTableSql));
    m_transaction.emplace(m_copy);
    m_insert.emplace(m_copy, QStringLiteral("INSERT INTO Records VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
}

void AccountBackupFile::finish()
{
    // The statement goes before the commit and the transaction before the close, since both work
    // on m_copy.
    m_insert.reset();
    m_transaction->commit();
    m_transaction.reset();
    // Moves the content of the write-ahead log into the main file, because that file alone is
    // renamed.
    m_copy.checkpoint();
    m_copy.close();
    QFile::remove(m_target + QStringLiteral(".part-wal"));
    QFile::remove(m_target + QStringLiteral(".part-shm"));
    QFile::remove(m_target);
    if (!QFile::rename(m_temporary, m_target))
        throw std::runtime_error("Cannot write the backup");
}

} // namespace server
