#pragma once
// The SQLite file an account's backup is written to, whatever store the
// records come from: the server's record table, filled under a temporary name
// inside one transaction and put in place only when it is complete.

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>

#include <optional>

namespace server {

// The server's record table, as the embedded store and every backup file hold it.
extern const char* const RecordsTableSql;

class AccountBackupFile
{
public:
    // Makes the folder, drops a stale temporary file, creates the table and opens the transaction.
    explicit AccountBackupFile(const QString& targetFile);
    // The statement that writes one row: the nine columns in table order.
    db::Query& insert() { return *m_insert; }
    // Commits and closes the copy, then puts it in place of the target file.
    void finish();

private:
    QString m_target;
    QString m_temporary;
    db::Database m_copy;
    std::optional<db::Database::Transaction> m_transaction;
    std::optional<db::Query> m_insert;
};

} // namespace server
