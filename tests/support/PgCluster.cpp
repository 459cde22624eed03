#include "support/PgCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <libpq-fe.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace testsupport {

namespace {

const QString User = QStringLiteral("q11test");

// The folder of initdb and pg_ctl: Debian keeps them per major version.
QString ServerBinaries()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::atomic<bool> durableCommits{false};

} // namespace

void PgCluster::UseDurableCommits()
{
    durableCommits = true;
}

struct PgCluster::State
{
    QTemporaryDir dir;
    QString bin;
    QString data;
    QString password;
    quint16 port = 0;
    bool asPostgresUser = false;
    std::atomic<int> databases{0};

    // Runs one of the server's programs, as the postgres user when we are root.
    bool run(const QString& program, const QStringList& args, QString* output)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setWorkingDirectory(dir.path());
        const QString exe = bin + u'/' + program;
        if (asPostgresUser)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                           QStringLiteral("--"), exe}
                                                   + args);
        else
            p.start(exe, args);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll()).right(2000);
        return ok;
    }

    // On a new free port, or on the one it had (after a restart).
    bool start(QString* why, bool samePort)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!samePort || port == 0)
                port = FreePort();
            const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=%3"
                                                   " -c max_connections=200 -c shared_buffers=%4")
                                        .arg(port)
                                        .arg(dir.path())
                                        .arg(durableCommits ? QStringLiteral("on") : QStringLiteral("off"))
                                        .arg(durableCommits ? QStringLiteral("128MB") : QStringLiteral("32MB"));
            if (run(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data, QStringLiteral("-l"), dir.filePath(QStringLiteral("server.log")),
                     QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options,
                     QStringLiteral("start")},
                    why))
                return true;
        }
        QFile log(dir.filePath(QStringLiteral("server.log")));
        if (why && log.open(QIODevice::ReadOnly))
            *why += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll()).right(2000);
        return false;
    }

    void stop(const char* mode)
    {
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), data, QStringLiteral("-m"), QString::fromLatin1(mode), QStringLiteral("-w"),
             QStringLiteral("stop")},
            nullptr);
    }
};

PgCluster* PgCluster::Shared(QString* why, bool* missing)
{
    static std::mutex guard;
    static std::unique_ptr<PgCluster> cluster;
    static QString failure;
    static bool binariesMissing = false;
    static bool tried = false;
    std::lock_guard lock(guard);
    if (!tried) {
        tried = true;
        std::unique_ptr<PgCluster> made(new PgCluster);
        made->m = std::make_unique<State>();
        State& s = *made->m;
        s.bin = ServerBinaries();
        if (s.bin.isEmpty()) {
            binariesMissing = true;
            failure = QStringLiteral("the PostgreSQL server programs (initdb, pg_ctl) are not installed;"
                                     " scripts/install-deps.sh installs them");
        } else if (!s.dir.isValid()) {
            failure = QStringLiteral("cannot make a temporary folder");
        } else {
            s.data = s.dir.filePath(QStringLiteral("data"));
            s.password = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString pwfile = s.dir.filePath(QStringLiteral("initdb-password"));
            {
                QFile f(pwfile);
                f.open(QIODevice::WriteOnly);
                f.write(s.password.toUtf8() + '\n');
            }
            bool ready = true;
            if (::geteuid() == 0) {
                const passwd* pg = ::getpwnam("postgres");
                if (!pg) {
                    failure = QStringLiteral("running as root, but there is no postgres user to run the cluster as");
                    ready = false;
                } else {
                    s.asPostgresUser = true;
                    ready = ::chown(QFile::encodeName(s.dir.path()).constData(), pg->pw_uid, pg->pw_gid) == 0
                            && ::chown(QFile::encodeName(pwfile).constData(), pg->pw_uid, pg->pw_gid) == 0;
                    if (!ready)
                        failure = QStringLiteral("cannot give the cluster folder to the postgres user");
                }
            }
            QString output;
            if (ready
                && !s.run(QStringLiteral("initdb"),
                          {QStringLiteral("-D"), s.data, QStringLiteral("-U"), User, QStringLiteral("--pwfile"), pwfile,
                           QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"),
                           QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                          &output)) {
                failure = QStringLiteral("initdb failed: ") + output;
                ready = false;
            }
            QFile::remove(pwfile);
            if (ready && !s.start(&output, false)) {
                failure = QStringLiteral("the cluster did not start: ") + output;
                ready = false;
            }
            if (ready) {
                // The password reaches libpq through its password file only.
                const QString passfile = s.dir.filePath(QStringLiteral("pgpass"));
                QFile f(passfile);
                f.open(QIODevice::WriteOnly);
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                f.write(QStringLiteral("*:*:*:%1:%2\n").arg(User, s.password).toUtf8());
                f.close();
                qputenv("PGPASSFILE", QFile::encodeName(passfile));
                cluster = std::move(made);
            }
        }
    }
    if (why)
        *why = failure;
    if (missing)
        *missing = binariesMissing;
    return cluster.get();
}

PgCluster::~PgCluster()
{
    if (m && !m->data.isEmpty())
        m->stop("immediate");
}

quint16 PgCluster::port() const
{
    return m->port;
}

QString PgCluster::newDatabase()
{
    const QString name = QStringLiteral("q11_%1_%2").arg(::getpid()).arg(++m->databases);
    const QString admin = QStringLiteral("postgresql://%1@127.0.0.1:%2/postgres").arg(User).arg(m->port);
    PGconn* conn = PQconnectdb(admin.toUtf8().constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        // The name is made here, of letters and digits only.
        PQclear(PQexec(conn, ("CREATE DATABASE " + name.toStdString()).c_str()));
    }
    PQfinish(conn);
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(User).arg(m->port).arg(name);
}

bool PgCluster::WaitForOtherSessionsToEnd(const QString& database, int timeoutMs)
{
    PGconn* conn = PQconnectdb(database.toUtf8().constData());
    bool alone = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        for (int waited = 0; !alone && waited <= timeoutMs; waited += 20) {
            PGresult* r = PQexec(conn, "SELECT count(*) FROM pg_stat_activity"
                                       " WHERE datname = current_database() AND pid <> pg_backend_pid()");
            alone = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) == "0";
            PQclear(r);
            if (!alone)
                ::usleep(20000);
        }
    }
    PQfinish(conn);
    return alone;
}

bool PgCluster::restart(QString* why)
{
    m->stop("immediate");
    return m->start(why, true);
}

} // namespace testsupport
