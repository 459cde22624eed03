#pragma once
// A private PostgreSQL cluster for the tests: initdb into a temporary folder,
// the server started with pg_ctl on a free loopback port and its socket in
// that folder, stopped and removed when the test program ends. Run as root,
// the cluster belongs to the system's postgres user (the server refuses to
// run as root). Logins need a password, which the tests' libpq connections
// read from a password file named by PGPASSFILE, as a real server's would.

#include <QString>

#include <memory>

namespace testsupport {

class PgCluster
{
public:
    // The test program's one cluster, started on first use; null when it
    // cannot start, with the reason in *why (and *missing when the server's
    // programs are not installed, the one case in which a test may skip).
    static PgCluster* Shared(QString* why = nullptr, bool* missing = nullptr);
    // Before the first Shared(): the cluster writes its commits to disk as a
    // real server does (benchmarks); the tests' cluster skips that.
    static void UseDurableCommits();

    // A new empty database of the cluster, as a postgresql:// connection string
    // without the password.
    QString newDatabase();
    quint16 port() const;
    // Stops the server at once (as a crash would) and starts it again.
    bool restart(QString* why);
    // Waits until no session but the caller's own is connected to the
    // database (a killed client's session ends once its server notices);
    // false when some are still there after timeoutMs.
    static bool WaitForOtherSessionsToEnd(const QString& database, int timeoutMs);

    ~PgCluster();

    struct State;

private:
    PgCluster() = default;
    std::unique_ptr<State> m;
};

} // namespace testsupport
