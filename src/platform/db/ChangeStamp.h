#pragma once
// What tells a reader that kept rows of a database in memory whether the
// database may have changed since: the file, SQLite's data version (changes
// by other connections), the rows changed through this connection and the
// structure generation. Equal stamps mean nothing changed.

#include <QString>

namespace db {

class Database;

struct ChangeStamp
{
    QString file;
    qint64 dataVersion = -1;
    qint64 totalChanges = -1;
    quint64 schemaGeneration = 0;
    bool operator==(const ChangeStamp&) const = default;

    // The stamp of the database now; the empty stamp when it is closed.
    static ChangeStamp Of(Database& database);
};

} // namespace db
