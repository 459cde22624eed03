// The data server program under 200 clients on loopback, over TLS with the
// program's own client library: each client posts a batch of new records and
// then lists the account's changes since its previous listing, again and
// again. Records stored per second and the 50th/99th percentile of each
// request, for the embedded store, PostgreSQL behind one server process, and
// PostgreSQL behind two (the clients split between them, each account's two
// clients on different processes). Then the cost of a change listing on an
// account of 1,000,000 records against one of 1,000, on either store, with
// the query plan of the listing.
//
// PostgreSQL is a private cluster (tests/support/PgCluster.h) that writes its
// commits to disk, as the embedded store does. Q11_LOAD_SECONDS sets the
// measured time of each load (15 s, after 3 s of warm-up).
#include "sync/ServerProcess.h"

#include "core/DateText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/text/AnsiCodec.h"
#include "support/PgCluster.h"
#include "sync/LinkProtocol.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

using namespace synctest;

namespace {

// Loads the server program, running in processes of its own, and measures it from the client side.
// Each benchmark first makes its accounts directly in the store, lets go of the store, and only
// then starts the servers on the same folder or database. BM_TwoHundredClients steers its client
// threads through one shared phase number and merges their figures after joining them.
// BM_ListingAtAMillionRecords compares two otherwise idle accounts of different size and prints
// the query plan after its server has stopped. Both list through ListChanges, and main registers
// them by hand because they take an extra argument.
constexpr int ClientCount = 200;
constexpr int ClientsPerAccount = 2;
constexpr int RecordsPerPost = 10;
constexpr int ListPage = 300;

enum class SetUp { Sqlite, PostgresOneProcess, PostgresTwoProcesses };

// Falls back to 15 when the variable is unset, is not a number, or is zero or negative.
int LoadSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("Q11_LOAD_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 15;
}

// Integer division pairs neighbours: clients 0 and 1 share account 5000, clients 198 and 199 share
// 5099, which makes 100 accounts.
QString AccountOf(int client)
{
    return QString::number(5000 + client / ClientsPerAccount);
}

// Derived from the account name, so MakeAccounts and Login agree without passing secrets around.
QString SecretOf(const QString& account)
{
    return QStringLiteral("secret-of-account-%1-for-the-bench").arg(account);
}

// Returns null when there is no cluster. The reason goes to the error output here, since the
// skipped benchmark carries only a fixed text.
testsupport::PgCluster* Cluster()
{
    QString why;
    testsupport::PgCluster* cluster = testsupport::PgCluster::Shared(&why);
    if (!cluster)
        std::cerr << "no PostgreSQL cluster: " << why.toStdString() << std::endl;
    return cluster;
}

// A fresh database of the shared cluster for one benchmark; false (the
// benchmark skipped) without a cluster.
bool NewDatabase(benchmark::State& state, QString* database)
{
    testsupport::PgCluster* cluster = Cluster();
    if (!cluster) {
        state.SkipWithError("no PostgreSQL cluster");
        return false;
    }
    *database = cluster->newDatabase();
    return true;
}

// The store the server processes will open, for making accounts and records
// before they start.
std::shared_ptr<server::ServerStore> OpenStore(bool postgres, const QString& folder, const QString& database)
{
    if (postgres)
        return std::make_shared<server::PgServerStore>(database);
    return std::make_shared<server::SqliteServerStore>(QDir(folder).filePath(QStringLiteral("server.db")));
}

void MakeAccounts(server::ServerStore& store, const QStringList& accounts)
{
    // Eight threads draw indexes from one counter, so each account is made once and a thread stops
    // when its index is past the end. The store is therefore called from several threads at the
    // same time.
    std::atomic<int> next{0};
    std::vector<std::thread> makers;
    for (int t = 0; t < 8; ++t)
        makers.emplace_back([&] {
            for (int i = next++; i < accounts.size(); i = next++)
                store.createAccount(accounts[i], SecretOf(accounts[i]));
        });
    for (std::thread& t : makers)
        t.join();
}

// Returns null when either the connection or the login fails, and the callers have to check for
// it. The read timeout of 120,000 ms lets a slow answer under load be measured as slow and not be
// cut off as an error.
std::unique_ptr<TxData> Login(quint16 port, const QString& account)
{
    auto c = std::make_unique<TxData>();
    c->Security.pinnedSha256 = Tls().fingerprint;
    c->AccountSecret = SecretOf(account);
    c->SinVentanas = true;
    c->ReadTimeoutMs = 120000;
    if (!c->Conectar(QStringLiteral("127.0.0.1"), port)
        || !c->xAccedeANube(account, QStringLiteral("UsarFormato2+UsarNubeABS")))
        return nullptr;
    return c;
}

// Sorts the caller's vector in place and takes one of its values, without interpolation: of 200
// values, p = 0.99 gives index 198, and of 50 values, p = 0.5 gives index 25. The minimum keeps p
// = 1 inside the vector, and an empty vector gives 0.
double Percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// From the steady clock, which does not jump when the system time is set. Only the difference of
// two readings has a meaning; for dates the code uses NowUtc.
double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The changes since `cutoff`, page by page; the number of items, -1 on a failure.
qint64 ListChanges(TxData& c, double cutoff)
{
    qint64 listed = 0;
    // A page shorter than 300 is the last one, so 100 changes take one request and 1,000,000 take
    // 3,334. A total that is an exact multiple of 300 costs one more request, which comes back
    // empty.
    for (;;) {
        QString reply;
        QByteArray bytes;
        // The cutoff is a date in days, so it needs its nine decimals, which are finer than a
        // millisecond. The default format keeps six digits and would turn 46012.345678 into
        // 46012.3, about an hour earlier.
        c.Enviar2Bytes(QStringLiteral("FindChangesByTime|%1|%2|%3").arg(cutoff, 0, 'f', 9).arg(listed).arg(ListPage),
                       reply, bytes);
        if (!reply.startsWith(QStringLiteral("Ok|")))
            return -1;
        const qsizetype items = bytes.count('|');
        listed += items;
        if (items < ListPage)
            return listed;
    }
}

void BM_TwoHundredClients(benchmark::State& state, SetUp setUp)
{
    const bool postgres = setUp != SetUp::Sqlite;
    QTemporaryDir folder;
    QString database;
    if (postgres && !NewDatabase(state, &database))
        return;
    QStringList accounts;
    // Steps by the clients of an account, so each account is listed once.
    for (int c = 0; c < ClientCount; c += ClientsPerAccount)
        accounts << AccountOf(c);
    // The store is a temporary and is gone at the end of this statement, before a server process
    // opens the same data.
    MakeAccounts(*OpenStore(postgres, folder.path(), database), accounts);

    const QStringList storeArgs = postgres ? QStringList{QStringLiteral("--store"), database} : QStringList{};
    const int processCount = setUp == SetUp::PostgresTwoProcesses ? 2 : 1;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int p = 0; p < processCount; ++p) {
        servers.push_back(std::make_unique<ServerProcess>());
        // All the clients come from the one loopback address, so the limit per address is raised
        // to their number. With two processes, both get the same folder and database.
        if (!servers.back()->start(folder.path(), storeArgs + QStringList{QStringLiteral("--test-max-per-address"),
                                                                          QString::number(ClientCount)})) {
            state.SkipWithError("the server did not start");
            return;
        }
    }

    // Each client's figures, written by its own thread only.
    struct Figures
    {
        std::vector<double> postMs;
        std::vector<double> listMs;
        qint64 stored = 0;
        qint64 listed = 0;
        int failures = 0;
    };
    // Given its full size before the threads start, so the element each thread refers to never
    // moves. The main thread reads the figures only after joining, which is why they need no lock.
    std::vector<Figures> figures(ClientCount);
    std::atomic<int> loggingIn{0};
    std::atomic<int> ready{0};
    std::atomic<int> failedLogins{0};
    // Written by the main thread alone, and only upwards; the clients just read it.
    std::atomic<int> phase{0}; // 0 logging in, 1 warm-up, 2 measured, 3 stop
    std::vector<std::thread> clients;
    for (int i = 0; i < ClientCount; ++i) {
        clients.emplace_back([&, i] {
            // A few logins at a time, as computers coming on over a morning:
            // the server keeps at most 16 pending logins of one address.
            while (loggingIn.fetch_add(1) >= 8) {
                --loggingIn;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const QString account = AccountOf(i);
            // With two processes the even clients go to the first and the odd ones to the second,
            // so the pair of an account is split between them.
            auto c = Login(servers[size_t(i % processCount)]->port, account);
            --loggingIn;
            if (!c)
                ++failedLogins;
            // A failed login counts as ready too, or the main thread would wait for the full
            // number without end.
            ++ready;
            while (phase.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Figures& own = figures[size_t(i)];
            // Each client has a range of 1,000,000 ids, client 0 from 30000000 and client 1 from
            // 31000000, so the two clients of an account do not write the same record.
            qint64 nextId = 30000000 + qint64(i) * 1000000;
            double cutoff = NowUtc();
            // A client whose login failed skips the loop and its thread ends.
            while (c && phase.load() < 3) {
                // Taken at the start of the round: a round begun in the warm-up is left out even
                // if it ends in the measured time, and one begun in the measured time counts even
                // if it ends after it.
                const bool measured = phase.load() == 2;
                QString list;
                for (int k = 0; k < RecordsPerPost; ++k, ++nextId)
                    list += QStringLiteral("|%1:").arg(nextId)
                            + wire::EscapeBars(QStringLiteral("|Tabla:Pliegues|Ref:12000001|Peso:%1|Notas:%2|FechaRecUtc:%3|")
                                                   .arg(60 + nextId % 40)
                                                   .arg(QString(160, u'n'))
                                                   .arg(NowUtc(), 0, 'f', 9));
                QByteArray bytes = UnicodeToAnsi(list + u'|');
                QString reply;
                double start = NowMs();
                c->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bytes);
                const double posted = NowMs();
                // The reply has to confirm all 10 records; any other answer makes the round a
                // failure, and no listing is asked for.
                const bool ok = reply == QStringLiteral("Ok|SendingChanges|%1|").arg(RecordsPerPost);
                // Taken before the listing and used as the next cutoff. A record the account's
                // other client stores while the listing runs is later than this moment, so the
                // next listing finds it; a record may be listed twice, but the gap between two
                // listings is covered.
                const double listFrom = NowUtc();
                const qint64 listed = ok ? ListChanges(*c, cutoff) : -1;
                const double end = NowMs();
                cutoff = listFrom;
                // Warm-up rounds put the same load on the server but leave no figures.
                if (!measured)
                    continue;
                // The first failure in the measured time ends this client, so each client adds at
                // most one to the failures.
                if (!ok || listed < 0) {
                    ++own.failures;
                    break;
                }
                // The first figure is the post alone; the second covers the whole listing, with
                // all its pages.
                own.postMs.push_back(posted - start);
                own.listMs.push_back(end - posted);
                own.stored += RecordsPerPost;
                own.listed += listed;
            }
        });
    }
    while (ready.load() < ClientCount)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    phase = 1;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    double measuredMs = 0;
    // Works for a single pass only, since the pass ends the client threads and they cannot be
    // joined twice. The registrations in main therefore ask for one iteration.
    for (auto _ : state) {
        const double start = NowMs();
        phase = 2;
        std::this_thread::sleep_for(std::chrono::seconds(LoadSeconds()));
        phase = 3;
        for (std::thread& t : clients)
            t.join();
        measuredMs = NowMs() - start;
    }
    for (auto& s : servers)
        s->stop();

    std::vector<double> post;
    std::vector<double> listing;
    qint64 stored = 0;
    qint64 listed = 0;
    int failures = 0;
    // The percentiles are taken over the requests of all clients together, not averaged from a
    // percentile per client.
    for (Figures& f : figures) {
        post.insert(post.end(), f.postMs.begin(), f.postMs.end());
        listing.insert(listing.end(), f.listMs.begin(), f.listMs.end());
        stored += f.stored;
        listed += f.listed;
        failures += f.failures;
    }
    // The requests still running when the time was up end after it: their
    // records count, and the rate is over the time until the last one ended.
    state.counters["processes"] = processCount;
    state.counters["clients"] = ClientCount - failedLogins.load();
    state.counters["records_per_s"] = double(stored) / (measuredMs / 1000.0);
    state.counters["listed_per_s"] = double(listed) / (measuredMs / 1000.0);
    state.counters["post_p50_ms"] = Percentile(post, 0.50);
    state.counters["post_p99_ms"] = Percentile(post, 0.99);
    state.counters["list_p50_ms"] = Percentile(listing, 0.50);
    state.counters["list_p99_ms"] = Percentile(listing, 0.99);
    state.counters["failures"] = failures + failedLogins.load();
    // The counters are set before this, but a run with any failed client is still marked as an
    // error.
    if (failures + failedLogins.load() > 0)
        state.SkipWithError("some clients failed");
}

// The listing statement of both stores, for its plan.
const char* const ListingSql = "SELECT Id, Dna, Stamp, Size FROM Records WHERE Account = %1 AND Arrival > %2 ORDER BY Seq";

// Opens the store's file read-only, and the caller has stopped the server by then. The two markers
// of ListingSql become SQLite's ? parameters, and column 3 of EXPLAIN QUERY PLAN holds the
// readable text of each step.
QString SqlitePlan(const QString& file, const QString& account, double cutoff)
{
    db::Database d;
    db::OpenOptions options;
    options.readOnly = true;
    d.open(file, options);
    db::Query q(d, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(ListingSql).arg(QStringLiteral("?"), QStringLiteral("?")),
                {account, cutoff});
    QString plan;
    while (q.next())
        plan += q.text(3) + u'\n';
    return plan;
}

QString PostgresPlan(const QString& database, const QString& account, double cutoff)
{
    PGconn* conn = PQconnectdb(database.toUtf8().constData());
    QString plan;
    // ANALYZE really runs the listing, so the plan comes with its actual times and the buffers it
    // touched.
    const QByteArray sql = "EXPLAIN (ANALYZE, BUFFERS) " + QString::fromLatin1(ListingSql).arg(QStringLiteral("$1"), QStringLiteral("$2")).toUtf8();
    const QByteArray accountText = account.toUtf8();
    // 17 significant digits bring a double back unchanged, so the plan is made for the very cutoff
    // that was timed.
    const QByteArray cutoffText = QByteArray::number(cutoff, 'g', 17);
    const char* values[] = {accountText.constData(), cutoffText.constData()};
    PGresult* r = PQexecParams(conn, sql.constData(), 2, nullptr, values, nullptr, nullptr, 0);
    for (int row = 0; row < PQntuples(r); ++row)
        plan += QString::fromUtf8(PQgetvalue(r, row, 0)) + u'\n';
    // A failed statement has no rows, so the loop adds nothing and the error text takes the place
    // of the plan. It has to be copied before PQfinish frees the connection.
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        plan = QString::fromUtf8(PQerrorMessage(conn));
    PQclear(r);
    PQfinish(conn);
    return plan;
}

// An account of `count` records that arrived in batches of 1,000, one
// second apart, the last batch 100 records; the cutoff before that batch.
double FillAccount(server::ServerStore& store, const QString& account, qint64 count)
{
    // One second, as a fraction of a day.
    const double day = 1.0 / 86400.0;
    const double first = 46000;
    qint64 id = 40000000;
    double arrival = first;
    qint64 left = count - 100;
    // For 1,000 records this writes one batch of 900 at 46000 and leaves 100 for the last batch,
    // one second later. For 1,000,000 it writes 999 batches of 1,000 and one of 900. Either way
    // exactly 100 records arrive after the cutoff.
    while (left > 0) {
        QList<QPair<qint64, QString>> batch;
        const qint64 n = std::min<qint64>(1000, left);
        for (qint64 k = 0; k < n; ++k, ++id)
            batch << qMakePair(id, QStringLiteral("|Tabla:Pliegues|Ref:12000001|Peso:%1|Notas:%2|FechaRecUtc:%3|Dna:D%4|")
                                       .arg(60 + id % 40)
                                       .arg(QString(160, u'n'))
                                       .arg(arrival, 0, 'f', 9)
                                       .arg(id));
        store.putRecords(account, batch, arrival);
        left -= n;
        arrival += day;
    }
    // Half a second before the last batch and half a second after the one before it, so rounding
    // in the transfer cannot move it past either.
    const double cutoff = arrival - day / 2;
    QList<QPair<qint64, QString>> last;
    for (int k = 0; k < 100; ++k, ++id)
        last << qMakePair(id, QStringLiteral("|Tabla:Pliegues|Ref:12000001|Peso:70|FechaRecUtc:%1|Dna:D%2|")
                                  .arg(arrival, 0, 'f', 9)
                                  .arg(id));
    store.putRecords(account, last, arrival);
    return cutoff;
}

// Median milliseconds of `runs` calls.
double MedianMs(int runs, const std::function<void()>& work)
{
    // Of 50 runs it takes the value at index 25 of the sorted times, of 3 runs the middle one, so
    // a single slow run does not change the result much.
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const double start = NowMs();
        work();
        times.push_back(NowMs() - start);
    }
    return Percentile(times, 0.5);
}

void BM_ListingAtAMillionRecords(benchmark::State& state, bool postgres)
{
    QTemporaryDir folder;
    QString database;
    if (postgres && !NewDatabase(state, &database))
        return;
    const QString big = QStringLiteral("6000");
    const QString small = QStringLiteral("6001");
    double bigCutoff = 0;
    double smallCutoff = 0;
    double fillSeconds = 0;
    {
        // The block lets go of the store before the server process opens it.
        auto store = OpenStore(postgres, folder.path(), database);
        MakeAccounts(*store, {big, small});
        const double start = NowMs();
        bigCutoff = FillAccount(*store, big, 1000000);
        fillSeconds = (NowMs() - start) / 1000;
        // Both accounts get the same tail of 100 records, so a difference between the two tail
        // times comes from the size of the account and not from the length of the answer.
        smallCutoff = FillAccount(*store, small, 1000);
    }
    const QStringList storeArgs = postgres ? QStringList{QStringLiteral("--store"), database} : QStringList{};
    ServerProcess server;
    if (!server.start(folder.path(), storeArgs)) {
        state.SkipWithError("the server did not start");
        return;
    }
    // Logged in before the loop, so the figures hold listings alone.
    auto bigClient = Login(server.port, big);
    auto smallClient = Login(server.port, small);
    if (!bigClient || !smallClient) {
        state.SkipWithError("login failed");
        return;
    }
    qint64 tailBig = 0;
    qint64 tailSmall = 0;
    qint64 whole = 0;
    double tailBigMs = 0;
    double tailSmallMs = 0;
    double wholeMs = 0;
    for (auto _ : state) {
        // Each run overwrites the count, and the last one is checked at the end. The whole
        // listing, from cutoff 0, is run 3 times instead of 50 because it takes 3,334 requests.
        tailBigMs = MedianMs(50, [&] { tailBig = ListChanges(*bigClient, bigCutoff); });
        tailSmallMs = MedianMs(50, [&] { tailSmall = ListChanges(*smallClient, smallCutoff); });
        wholeMs = MedianMs(3, [&] { whole = ListChanges(*bigClient, 0); });
    }
    // The connections are closed before the server stops, and the server stops before the plan is
    // read from its store.
    bigClient.reset();
    smallClient.reset();
    server.stop();
    const QString plan = postgres ? PostgresPlan(database, big, bigCutoff)
                                  : SqlitePlan(QDir(folder.path()).filePath(QStringLiteral("server.db")), big, bigCutoff);
    std::cout << (postgres ? "PostgreSQL" : "SQLite") << " plan of the listing of the last 100 of 1,000,000:\n"
              << plan.toStdString() << std::flush;
    state.counters["fill_1M_s"] = fillSeconds;
    state.counters["tail100_of_1M_ms"] = tailBigMs;
    state.counters["tail100_of_1k_ms"] = tailSmallMs;
    state.counters["whole_1M_listing_ms"] = wholeMs;
    // The times mean something only if the listings were complete; a failed one returns -1 and is
    // caught here as well.
    if (tailBig != 100 || tailSmall != 100 || whole != 1000000)
        state.SkipWithError("a listing is not what was stored");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Comes before the benchmarks run, and so before any of them asks for the shared cluster.
    testsupport::PgCluster::UseDurableCommits();
    // The value after the function is handed to it as its extra argument. One iteration, because a
    // pass uses up its clients, and real time, because the work is done in other threads and
    // processes.
    benchmark::RegisterBenchmark("TwoHundredClients/sqlite", BM_TwoHundredClients, SetUp::Sqlite)
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TwoHundredClients/postgresql_1_process", BM_TwoHundredClients, SetUp::PostgresOneProcess)
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TwoHundredClients/postgresql_2_processes", BM_TwoHundredClients,
                                 SetUp::PostgresTwoProcesses)
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ListingAtAMillionRecords/sqlite", BM_ListingAtAMillionRecords, false)
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ListingAtAMillionRecords/postgresql", BM_ListingAtAMillionRecords, true)
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Takes the library's own options, such as a filter on the names above, out of the arguments
    // before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
