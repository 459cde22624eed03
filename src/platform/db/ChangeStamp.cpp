#include "platform/db/ChangeStamp.h"

#include "platform/db/Database.h"

namespace db {

ChangeStamp ChangeStamp::Of(Database& database)
{
    ChangeStamp s;
    if (!database.isOpen())
        return s;
    s.file = database.fileName();
    s.dataVersion = database.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    s.totalChanges = database.totalChanges();
    s.schemaGeneration = database.schemaGeneration();
    return s;
}

} // namespace db
