#pragma once
// The two server stores the server tests run against: the embedded SQLite
// file and PostgreSQL (a database of the test program's private cluster).

#include "support/PgCluster.h"
#include "sync/server/PgServerStore.h"
#include "sync/server/SqliteServerStore.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace synctest {

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info)
{
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

inline const char* const PgMissing = "PostgreSQL store not tested: the PostgreSQL server programs are not"
                                     " installed (scripts/install-deps.sh installs them)";

// A new PostgreSQL database for one test; empty with a failure added, or
// with *skip set when the server's programs are not installed (the one case
// in which the caller skips, with PgMissing).
inline QString NewPgDatabase(bool* skip)
{
    QString why;
    bool missing = false;
    testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&why, &missing);
    if (!cluster) {
        if (missing)
            *skip = true;
        else
            ADD_FAILURE() << "the test cluster did not start: " << why.toStdString();
        return {};
    }
    return cluster->newDatabase();
}

// The store of the given kind; for SQLite server.db in folder, for
// PostgreSQL *connection (when not null) names its database. Null as
// NewPgDatabase says.
inline std::shared_ptr<server::ServerStore> MakeStore(StoreKind kind, const QString& folder, bool* skip,
                                                      QString* connection = nullptr)
{
    if (kind == StoreKind::Sqlite)
        return std::make_shared<server::SqliteServerStore>(QDir(folder).filePath(QStringLiteral("server.db")));
    const QString database = NewPgDatabase(skip);
    if (database.isEmpty())
        return nullptr;
    if (connection)
        *connection = database;
    return std::make_shared<server::PgServerStore>(database);
}

// The store the server tests of this program run against: with
// Q11_TEST_STORE=postgresql (ctest runs the sync tests once so) a PostgreSQL
// database, the same one for the same folder, so that a server started again
// on a folder finds its records; otherwise server.db in the folder.
inline bool TestsOnPostgres()
{
    return qgetenv("Q11_TEST_STORE") == "postgresql";
}

inline std::shared_ptr<server::ServerStore> MakeTestStore(const QString& folder)
{
    if (!TestsOnPostgres())
        return std::make_shared<server::SqliteServerStore>(QDir(folder).filePath(QStringLiteral("server.db")));
    static QMutex lock;
    static QHash<QString, QString> databases;
    QMutexLocker locker(&lock);
    QString& database = databases[QDir(folder).absolutePath()];
    if (database.isEmpty()) {
        QString why;
        testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&why);
        if (!cluster)
            throw std::runtime_error("Q11_TEST_STORE=postgresql, but the test cluster did not start: " + why.toStdString());
        database = cluster->newDatabase();
    }
    return std::make_shared<server::PgServerStore>(database);
}

} // namespace synctest
