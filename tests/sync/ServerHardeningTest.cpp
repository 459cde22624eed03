// The data server against a hostile peer: secrets and their cost, failed
// logins, floods of connections that never log in, open transfers, payloads
// in flight, numbers beyond their range, file modes and planted links.

#include "SyncFixture.h"

#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"
#include "sync/server/LoginThrottle.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QFileInfo>
#include <QTcpSocket>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

using namespace synctest;

namespace {

const QString OtherAccount = QStringLiteral("5678");

server::ServerConfig BaseConfig(const QString& folder)
{
    server::ServerConfig config;
    config.dataFolder = folder;
    config.dataPort = 0;
    config.security = Tls().security;
    config.idleTimeoutMs = 20000;
    return config;
}

struct Running
{
    std::shared_ptr<server::ServerStore> store;
    std::unique_ptr<server::DataServer> server;
};

Running Start(const server::ServerConfig& config)
{
    Running r;
    r.store = MakeTestStore(config.dataFolder);
    r.store->createAccount(Account, Secret);
    r.server = std::make_unique<server::DataServer>(config, r.store);
    QString error;
    EXPECT_TRUE(r.server->start(&error)) << error.toStdString();
    return r;
}

std::unique_ptr<TxData> Client(quint16 port, const QString& secret, bool plain = false)
{
    auto c = std::make_unique<TxData>();
    if (plain)
        c->Security.plain = true;
    else
        c->Security.pinnedSha256 = Tls().fingerprint;
    c->AccountSecret = secret;
    c->SinVentanas = true;
    c->ReadTimeoutMs = 20000;
    EXPECT_TRUE(c->Conectar(QStringLiteral("127.0.0.1"), port));
    return c;
}

// The server's store, keeping the hash each secret check ran against.
class HashWatchingStore : public server::SqliteServerStore
{
public:
    using SqliteServerStore::SqliteServerStore;
    QStringList takeRuns()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_runs, {});
    }

protected:
    bool runSlowHash(const QString& hash, const QString& secret) override
    {
        {
            std::lock_guard lock(m_lock);
            m_runs << hash;
        }
        return SqliteServerStore::runSlowHash(hash, secret);
    }

private:
    std::mutex m_lock;
    QStringList m_runs;
};

// What running a hash costs: its algorithm, version, memory, passes and
// lanes ("argon2id$v=19$m=...,t=...,p=...").
QString CostOf(const QString& hash)
{
    return hash.section(u'$', 1, 3);
}

mode_t ModeOf(const QString& path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// A refused upload raises; here it is only a failure.
bool Upload(TxData& c, const QString& path, const QByteArray& bytes)
{
    try {
        return c.xFileUpBytes(path, bytes, false);
    } catch (const std::exception&) {
        return false;
    }
}

server::LoginThrottleLimits NoThrottle()
{
    server::LoginThrottleLimits limits;
    limits.freeFailures = 1 << 20;
    return limits;
}

} // namespace

TEST(ServerSecretTest, ANewSecretCountsAtOnceAndTheOldOneStops)
{
    QTemporaryDir dir;
    Running r = Start(BaseConfig(dir.path()));
    {
        auto c = Client(r.server->dataPort(), Secret);
        ASSERT_TRUE(c->xAccedeANube(Account, QString()));
    }
    const QString rotated = QStringLiteral("a-new-secret-for-account-1234!!");
    r.store->createAccount(Account, rotated);
    auto old = Client(r.server->dataPort(), Secret);
    EXPECT_FALSE(old->xAccedeANube(Account, QString()));
    auto fresh = Client(r.server->dataPort(), rotated);
    EXPECT_TRUE(fresh->xAccedeANube(Account, QString())) << fresh->LastErrorMessage.toStdString();
}

// A refusal costs what a match costs: every login runs the slow hash once,
// with the cost of a real secret's hash, whether the account exists or not,
// and nothing is remembered from a good login.
TEST(ServerSecretTest, EveryRefusedLoginRunsOneSlowHashAtTheCostOfARealSecret)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    config.loginThrottle = NoThrottle();
    auto store = std::make_shared<HashWatchingStore>(dir.filePath(QStringLiteral("server.db")));
    store->createAccount(Account, Secret);
    server::DataServer server(config, store);
    ASSERT_TRUE(server.start());
    const QString wrongSecret = QStringLiteral("not-the-secret-of-this-account");
    {
        auto before = Client(server.dataPort(), wrongSecret);
        EXPECT_FALSE(before->xAccedeANube(Account, QString()));
    }
    auto good = Client(server.dataPort(), Secret);
    ASSERT_TRUE(good->xAccedeANube(Account, QString()));
    const QStringList firstRuns = store->takeRuns();
    ASSERT_EQ(firstRuns.size(), 2);
    const QString stored = firstRuns[1];
    EXPECT_EQ(firstRuns[0], stored) << "a wrong secret is checked against the account's own hash";
    ASSERT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));

    struct Case
    {
        QString account;
        QString secret;
        bool againstStored;
    };
    const Case cases[] = {
        {Account, wrongSecret, true},                     // just after the good login
        {QStringLiteral("99999999"), wrongSecret, false}, // no such account
        {QStringLiteral("../1234"), wrongSecret, false},  // a name no account can have
        {server::LinkSpace, wrongSecret, false},          // the link server's space has no secret
        {Account, QString(), false},                      // an empty secret
    };
    for (const Case& c : cases) {
        auto client = Client(server.dataPort(), c.secret);
        EXPECT_FALSE(client->xAccedeANube(c.account, QString())) << c.account.toStdString();
        const QStringList runs = store->takeRuns();
        ASSERT_EQ(runs.size(), 1) << c.account.toStdString();
        EXPECT_EQ(CostOf(runs[0]), CostOf(stored)) << c.account.toStdString();
        EXPECT_EQ(runs[0] == stored, c.againstStored) << c.account.toStdString();
    }
    server.stop();
}

TEST(LoginThrottleTest, DelaysGrowFromTheSixthFailureWithinAMinute)
{
    const server::LoginThrottleLimits limits;
    const std::pair<int, int> table[] = {{0, 0},    {4, 0},     {5, 1000},  {6, 2000},  {7, 4000},
                                         {8, 8000}, {9, 16000}, {10, 30000}, {50, 30000}};
    for (const auto& [failures, delay] : table)
        EXPECT_EQ(server::LoginThrottle::DelayFor(failures, limits), delay) << failures << " failures";

    qint64 now = 0;
    server::LoginThrottle throttle(limits, [&now] { return now; });
    QStringList logged;
    throttle.onThrottled = [&logged](const QString& what) { logged << what; };
    const QString attacker = QStringLiteral("10.0.0.9");
    const QString owner = QStringLiteral("10.0.0.1");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(throttle.delayBeforeCheck(attacker), 0);
        EXPECT_EQ(throttle.delayAfterFailure(Account, attacker), 0);
        now += 1000;
    }
    EXPECT_EQ(throttle.delayBeforeCheck(attacker), 1000);
    EXPECT_EQ(throttle.delayAfterFailure(Account, attacker), 1000);
    EXPECT_EQ(throttle.delayAfterFailure(Account, attacker), 2000);
    // The owner's right secret from elsewhere is checked at once.
    EXPECT_EQ(throttle.delayBeforeCheck(owner), 0);
    // Another account from the same address: that address waits, the account's failures are its own.
    EXPECT_EQ(throttle.delayAfterFailure(OtherAccount, attacker), 0);
    // Each of the account and the address is reported once.
    EXPECT_EQ(logged.size(), 2);
    // A minute later everything is forgotten.
    now += 61000;
    EXPECT_EQ(throttle.delayBeforeCheck(attacker), 0);
    EXPECT_EQ(throttle.delayAfterFailure(Account, attacker), 0);
}

namespace {

// Stands in for the server's login delays: each is recorded and held until
// the test opens the gate.
struct PauseGate
{
    std::function<void(int)> hook()
    {
        return [this](int ms) {
            std::unique_lock held(lock);
            pauses.push_back(ms);
            ++waiting;
            changed.notify_all();
            changed.wait(held, [this] { return open; });
            --waiting;
        };
    }
    // Until `count` delays are being served (false if they never are).
    bool awaitWaiting(int count)
    {
        std::unique_lock held(lock);
        return changed.wait_for(held, std::chrono::seconds(120), [&] { return waiting >= count; });
    }
    int waitingNow()
    {
        std::lock_guard held(lock);
        return waiting;
    }
    std::vector<int> served()
    {
        std::lock_guard held(lock);
        return pauses;
    }
    void release()
    {
        std::lock_guard held(lock);
        open = true;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> pauses;
    int waiting = 0;
    bool open = false;
};

// A login in the text framing from a loopback address of its own.
class TextLogin
{
public:
    TextLogin(const QString& from, quint16 port, const QString& account, const QString& secret)
    {
        EXPECT_TRUE(m_socket.bind(QHostAddress(from), 0)) << from.toStdString();
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(m_socket.waitForConnected(10000));
        m_socket.write(ScrambleLinkText(QStringLiteral("ABCDE|AccedeANube|") + account + QStringLiteral("|x|") + secret, 0)
                           .toUtf8()
                       + "\r\n");
        m_socket.waitForBytesWritten(10000);
    }
    // Waits for the answer: true for a login taken.
    bool accepted()
    {
        for (int i = 0; i < 120 && !m_socket.canReadLine() && m_socket.state() == QAbstractSocket::ConnectedState; ++i)
            m_socket.waitForReadyRead(1000);
        const QString reply = ScrambleLinkText(QString::fromUtf8(m_socket.readLine()).trimmed(), 1);
        EXPECT_FALSE(reply.isEmpty()) << "no answer";
        return reply.mid(3).startsWith(QStringLiteral("ABCDEOk|"));
    }

private:
    QTcpSocket m_socket;
};

} // namespace

TEST(LoginThrottleTest, TheServerAnswersTheSixthFailureLaterButNotTheOwnerElsewhere)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    config.allowPlainLoopback = true;
    PauseGate gate;
    config.loginPause = gate.hook();
    Running r = Start(config);
    auto wrong = Client(r.server->dataPort(), QStringLiteral("not-the-secret-of-this-account"), true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(wrong->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
    EXPECT_TRUE(gate.served().empty()) << "the first five failures are answered at once";

    std::atomic<bool> sixthAnswered{false};
    bool sixthTaken = true;
    std::thread sixth([&] {
        auto again = Client(r.server->dataPort(), QStringLiteral("not-the-secret-of-this-account"), true);
        sixthTaken = again->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS"));
        sixthAnswered = true;
    });
    const auto released = qScopeGuard([&] {
        gate.release();
        if (sixth.joinable())
            sixth.join();
    });
    ASSERT_TRUE(gate.awaitWaiting(1)) << "the sixth failure is delayed";

    // The right secret from another loopback address is answered while the
    // sixth failure still waits.
    TextLogin owner(QStringLiteral("127.0.0.2"), r.server->dataPort(), Account, Secret);
    EXPECT_TRUE(owner.accepted());
    EXPECT_FALSE(sixthAnswered.load());
    EXPECT_EQ(gate.waitingNow(), 1);

    gate.release();
    sixth.join();
    EXPECT_FALSE(sixthTaken);
    // The address's delay before its check, and the account's before the answer.
    EXPECT_EQ(gate.served(), (std::vector<int>{1000, 1000}));

    QFile log(dir.filePath(QStringLiteral("q11-server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("Repeated failed logins for account")), 1);
}

// A failed login serves its delay without keeping a place among the secret
// checks: failures on made-up accounts (no secret needed) keep no other
// practice waiting.
TEST(LoginThrottleTest, FailedLoginsInTheirDelayHoldUpNoOtherLogin)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    config.allowPlainLoopback = true;
    config.loginThrottle.freeFailures = 0; // every failure is delayed
    PauseGate gate;
    config.loginPause = gate.hook();
    Running r = Start(config);
    r.store->createAccount(OtherAccount, Secret);

    std::vector<std::unique_ptr<TextLogin>> failing;
    for (int i = 0; i < config.maxSecretChecks; ++i)
        failing.push_back(std::make_unique<TextLogin>(QStringLiteral("127.0.0.%1").arg(i + 2), r.server->dataPort(),
                                                      QStringLiteral("made-up-%1").arg(i), QStringLiteral("guess")));
    const auto released = qScopeGuard([&] { gate.release(); });
    ASSERT_TRUE(gate.awaitWaiting(config.maxSecretChecks));

    auto right = Client(r.server->dataPort(), Secret, true);
    EXPECT_TRUE(right->xAccedeANube(OtherAccount, QStringLiteral("UsarFormato2+UsarNubeABS")))
        << right->LastErrorMessage.toStdString();
    EXPECT_EQ(gate.waitingNow(), config.maxSecretChecks) << "the failing logins are still unanswered";

    gate.release();
    for (auto& login : failing)
        EXPECT_FALSE(login->accepted());
}

TEST(ServerConnectionsTest, FloodsThatNeverLogInKeepNoClientOut)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    // The connections are pushed out by the limit per address, not by the
    // login deadline: a deadline far above a login's time keeps the test's
    // own logins from depending on the machine's speed.
    config.loginDeadlineMs = 60000;
    Running r = Start(config);
    const quint16 port = r.server->dataPort();

    // 300 TCP connections that never start TLS.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        if (s->waitForConnected(2000))
            idle.push_back(std::move(s));
    }
    EXPECT_EQ(idle.size(), 300u);
    // A connection counts as made once the system has it, before the server
    // took it: the client below waits until the server has taken all 300, so
    // that none of them comes in after it and pushes it out as the oldest
    // from the same address.
    const auto taken = [&r] {
        const server::ServerFigures f = r.server->figures();
        return f.accepted + f.refused;
    };
    for (int wait = 0; wait < 3000 && taken() < 300; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto first = Client(port, Secret);
    const auto figures = [&r] {
        const server::ServerFigures f = r.server->figures();
        return " (server: " + std::to_string(f.accepted) + " accepted, " + std::to_string(f.pushedOut) + " pushed out, "
               + std::to_string(f.refused) + " refused, " + std::to_string(f.loginDeadlineMissed) + " past the deadline)";
    };
    ASSERT_TRUE(first->xAccedeANube(Account, QString())) << first->LastErrorMessage.toStdString() << figures();

    // 300 TLS connections that never log in.
    std::vector<std::unique_ptr<net::BlockingSocket>> silent;
    net::ClientSecurity tls;
    tls.pinnedSha256 = Tls().fingerprint;
    for (int i = 0; i < 300; ++i) {
        auto s = std::make_unique<net::BlockingSocket>();
        if (s->connectTo(QStringLiteral("127.0.0.1"), port, tls, 3000))
            silent.push_back(std::move(s));
    }
    // The logged-in client keeps its place, and a new one gets in.
    EXPECT_TRUE(first->xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
    auto second = Client(port, Secret);
    ASSERT_TRUE(second->xAccedeANube(Account, QString())) << second->LastErrorMessage.toStdString();
    EXPECT_EQ(second->xRecordCount(), 1);

    // Those pushed out end within moments; what stays is bounded.
    for (int wait = 0; wait < 300 && r.server->openConnections() > config.maxPendingPerAddress + 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const server::ServerFigures f = r.server->figures();
    EXPECT_LE(f.open, config.maxPendingPerAddress + 2);
    EXPECT_GE(f.pushedOut, 500);
    std::cout << "connections held " << f.open << " (peak " << f.peakOpen << "), pushed out " << f.pushedOut
              << ", refused " << f.refused << " of " << f.accepted + f.refused << "\n";
}

TEST(ServerConnectionsTest, EmptyLinesDoNotKeepAConnectionThatNeverLogsIn)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    config.loginDeadlineMs = 1000;
    Running r = Start(config);
    net::BlockingSocket s;
    net::ClientSecurity tls;
    tls.pinnedSha256 = Tls().fingerprint;
    ASSERT_TRUE(s.connectTo(QStringLiteral("127.0.0.1"), r.server->dataPort(), tls, 3000));
    QElapsedTimer t;
    t.start();
    bool closed = false;
    while (!closed && t.elapsed() < 30000) {
        try {
            s.write("\r\n");
            s.setReadTimeout(200);
            s.readLine(10);
        } catch (const net::NetError& e) {
            closed = e.kind() == net::NetError::Closed;
        }
    }
    // Closed by the login deadline: empty lines did not put it off.
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.server->figures().loginDeadlineMissed, 1);
}

TEST(ServerTransfersTest, TheSeventeenthOpenTransferIsRefused)
{
    QTemporaryDir dir;
    Running r = Start(BaseConfig(dir.path()));
    auto c = Client(r.server->dataPort(), Secret);
    ASSERT_TRUE(c->xAccedeANube(Account, QString()));
    QStringList handles;
    for (int i = 0; i < 16; ++i) {
        const QString reply = c->Enviar(QStringLiteral("|FileCreate|10|"));
        ASSERT_TRUE(reply.startsWith(QStringLiteral("Ok|"))) << reply.toStdString();
        handles << wire::Field(reply, 3);
    }
    EXPECT_EQ(c->Enviar(QStringLiteral("|FileCreate|10|")), QStringLiteral("Error|FileCreate|Too many open transfers"));
    // Another account has its own sixteen.
    r.store->createAccount(OtherAccount, Secret);
    auto other = Client(r.server->dataPort(), Secret);
    ASSERT_TRUE(other->xAccedeANube(OtherAccount, QString()));
    EXPECT_TRUE(other->Enviar(QStringLiteral("|FileCreate|10|")).startsWith(QStringLiteral("Ok|")));
    // A closed one makes room again.
    EXPECT_TRUE(c->Enviar(QStringLiteral("|CloseFile|") + handles.first() + u'|').startsWith(QStringLiteral("Ok|")));
    EXPECT_TRUE(c->Enviar(QStringLiteral("|FileCreate|10|")).startsWith(QStringLiteral("Ok|")));
    EXPECT_EQ(r.server->figures().transfersRefused, 1);
}

TEST(ServerPayloadTest, SendersBeyondTheBudgetWaitAndAreThenRefused)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    config.payloadBudgetBytes = 1 << 20;
    config.payloadWaitMs = 1000;
    Running r = Start(config);
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holdOnce{true};
    r.store->afterBatchRecord = [&](int stored, int) {
        if (stored == 1 && holdOnce.exchange(false)) {
            reached.set_value();
            released.wait();
        }
    };
    // Two records of 600 kB: the store holds the first batch after its first record.
    const auto batch = [](int id) {
        return UnicodeToAnsi(QStringLiteral("|%1:<124>A:%2<124>|%3:<124>B:1<124>|")
                                 .arg(id)
                                 .arg(QString(600000, u'x'))
                                 .arg(id + 1));
    };
    // Logged in before the store is held: a login reads the store.
    auto b = Client(r.server->dataPort(), Secret);
    ASSERT_TRUE(b->xAccedeANube(Account, QString()));
    std::string firstReply;
    std::thread first([&] {
        auto a = Client(r.server->dataPort(), Secret);
        a->xAccedeANube(Account, QString());
        QByteArray data = batch(13000001);
        QString reply;
        firstReply = a->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, data).toStdString();
    });
    reached.get_future().wait();
    QByteArray data = batch(13000011);
    QString reply;
    EXPECT_TRUE(b->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, data).startsWith(QStringLiteral("Error|")));
    // The connection stays in step: its next command is answered.
    EXPECT_TRUE(b->Enviar(QStringLiteral("|GetNowUTC|")).startsWith(QStringLiteral("Ok|")));
    release.set_value();
    first.join();
    EXPECT_EQ(firstReply.rfind("Ok|", 0), 0u) << firstReply;
    data = batch(13000011);
    EXPECT_TRUE(b->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, data).startsWith(QStringLiteral("Ok|")));
    // A sender gone in the middle of its payload gives its room back.
    {
        auto c = Client(r.server->dataPort(), Secret);
        ASSERT_TRUE(c->xAccedeANube(Account, QString()));
        net::BlockingSocket raw;
        net::ClientSecurity tls;
        tls.pinnedSha256 = Tls().fingerprint;
        ASSERT_TRUE(raw.connectTo(QStringLiteral("127.0.0.1"), r.server->dataPort(), tls, 3000));
        raw.write(ScrambleLinkText(QStringLiteral("ABCDE|AccedeANube|") + Account + QStringLiteral("|x|") + Secret, 0)
                      .toUtf8()
                  + "\r\n");
        raw.setReadTimeout(10000);
        raw.readLine(1000);
        raw.write("#900000|SendingChanges\r\n" + QByteArray(1000, '|'));
    }
    // The next sender waits for that room at most the budget's wait.
    data = batch(13000021);
    EXPECT_TRUE(b->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, data).startsWith(QStringLiteral("Ok|")));
    const server::ServerFigures f = r.server->figures();
    EXPECT_EQ(f.payloadsRefused, 1);
    EXPECT_LE(f.peakPayloadBytes, config.payloadBudgetBytes);
}

TEST(ServerNumbersTest, ValuesBeyondTheirRangeAreRefused)
{
    QTemporaryDir dir;
    Running r = Start(BaseConfig(dir.path()));
    server::Dispatcher& d = r.server->dispatcher();
    server::Session session;
    session.account = Account;
    QByteArray out;
    const QString handle = wire::Field(d.execute(session, QStringLiteral("FileCreate|100"), {}, out), 3);
    ASSERT_FALSE(handle.isEmpty());
    const QString max = QStringLiteral("9223372036854775807");
    const QString min = QStringLiteral("-9223372036854775808");
    const QString beyond = QStringLiteral("99999999999999999999");
    const QStringList commands = {
        QStringLiteral("NextId|") + max,
        QStringLiteral("NextId|") + beyond,
        QStringLiteral("NextId|-13000000"),
        QStringLiteral("PostLine|") + max + QStringLiteral("|A:1"),
        QStringLiteral("GetList|0|") + max,
        QStringLiteral("BuscaSiguienteId|") + max + QStringLiteral("|0"),
        QStringLiteral("FindChangesByTime|0|") + max + QStringLiteral("|300"),
        QStringLiteral("FindChangesByTime|0|0|") + min,
        QStringLiteral("FindChangesRT|0|9223372036854775000|") + max,
        QStringLiteral("FindChangesRT|0|-1|100"),
        QStringLiteral("FileCreate|") + max,
        QStringLiteral("FileCreate|") + beyond,
        QStringLiteral("FileBlockBytes|%1|0|%2|13").arg(handle, max),
        QStringLiteral("FileBlockBytes|%1|0|1|%2").arg(handle, max),
        QStringLiteral("GetBlockBytes|%1|%2|100").arg(handle, max),
        QStringLiteral("GetBlockBytes|%1|1|%2").arg(handle, min),
        QStringLiteral("FileSaveRaw|%1|%2|13|Datos\\a.txt").arg(handle, max),
        QStringLiteral("FileSaveRaw|%1|100|%2|Datos\\a.txt").arg(handle, max),
        QStringLiteral("SetFileAge|Datos\\a.txt|") + max,
    };
    for (const QString& command : commands) {
        const QString reply = d.execute(session, command, {}, out);
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error|"))) << command.toStdString() << " -> " << reply.toStdString();
    }
}

TEST(ServerFilesTest, FoldersAndFilesAreTheOwnersOnlyWhateverTheUmask)
{
    const mode_t previous = ::umask(022);
    {
        QTemporaryDir dir;
        Running r = Start(BaseConfig(dir.path()));
        auto c = Client(r.server->dataPort(), Secret);
        ASSERT_TRUE(c->xAccedeANube(Account, QString()));
        ASSERT_TRUE(Upload(*c, QStringLiteral("Datos\\12000001_Notas.TXE"), QByteArray("notes")));
        ASSERT_TRUE(c->Enviar(QStringLiteral("|FileCreate|10|")).startsWith(QStringLiteral("Ok|")));
        ASSERT_TRUE(c->Enviar(QStringLiteral("|HacerBackUp|")).startsWith(QStringLiteral("Ok|")));
        const QString accountFolder = dir.filePath(QStringLiteral("accounts/") + Account);
        for (const QString& folder : {dir.filePath(QStringLiteral("accounts")), accountFolder, accountFolder + QStringLiteral("/files"),
                                      accountFolder + QStringLiteral("/files/Datos"), dir.filePath(QStringLiteral("transfers")),
                                      dir.filePath(QStringLiteral("backups/") + Account)})
            EXPECT_EQ(ModeOf(folder), 0700u) << folder.toStdString();
        QStringList files = {accountFolder + QStringLiteral("/files/Datos/12000001_Notas.TXE"),
                             dir.filePath(QStringLiteral("q11-server.log"))};
        if (!TestsOnPostgres())
            files << dir.filePath(QStringLiteral("server.db"));
        for (const QString& part : QDir(dir.filePath(QStringLiteral("transfers"))).entryList(QDir::Files))
            files << dir.filePath(QStringLiteral("transfers/") + part);
        for (const QString& backup : QDir(dir.filePath(QStringLiteral("backups/") + Account)).entryList(QDir::Files))
            files << dir.filePath(QStringLiteral("backups/") + Account + u'/' + backup);
        EXPECT_GE(files.size(), TestsOnPostgres() ? 4 : 5);
        for (const QString& file : files)
            EXPECT_EQ(ModeOf(file), 0600u) << file.toStdString();
    }
    ::umask(previous);
}

TEST(ServerFilesTest, SetFileAgeNeitherFollowsALinkNorMakesAFile)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    Running r = Start(BaseConfig(dir.path()));
    auto c = Client(r.server->dataPort(), Secret);
    ASSERT_TRUE(c->xAccedeANube(Account, QString()));
    ASSERT_TRUE(Upload(*c, QStringLiteral("Datos\\real.txt"), QByteArray("real")));
    const QString files = dir.filePath(QStringLiteral("accounts/") + Account + QStringLiteral("/files/Datos/"));
    const QString target = outside.filePath(QStringLiteral("planted.txt"));
    ASSERT_TRUE(QFile::link(target, files + QStringLiteral("dangling.txt")));
    const int age = wire::FileAgeOf(files + QStringLiteral("real.txt"));

    EXPECT_FALSE(c->xSetFileAge(QStringLiteral("Datos\\dangling.txt"), age));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(c->xSetFileAge(QStringLiteral("Datos\\never-uploaded.txt"), age));
    EXPECT_FALSE(QFileInfo::exists(files + QStringLiteral("never-uploaded.txt")));
    EXPECT_FALSE(Upload(*c, QStringLiteral("Datos\\dangling.txt"), QByteArray("through")));
    EXPECT_FALSE(QFileInfo::exists(target));
    // An hour earlier, packed as a valid date (subtracting from the packed
    // number gives an invalid minute in the first minutes of every hour).
    const qint32 earlier = wire::FileAgeFromUtc(wire::UtcFromFileAge(age).addSecs(-3600));
    EXPECT_TRUE(c->xSetFileAge(QStringLiteral("Datos\\real.txt"), earlier));
}

namespace {

// The server's store, counting the secret checks that run at once.
class CountingStore : public server::SqliteServerStore
{
public:
    using SqliteServerStore::SqliteServerStore;
    bool checkSecret(const QString& account, const QString& secret) override
    {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // Held until every login has reached the line: a line that let more
        // than its few through would show them all running here at once.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!allArrived && std::chrono::steady_clock::now() < giveUp) {
            if (everyLoginInLine && everyLoginInLine())
                allArrived = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool ok = SqliteServerStore::checkSecret(account, secret);
        --running;
        return ok;
    }
    std::function<bool()> everyLoginInLine;
    std::atomic<bool> allArrived{false};
    std::atomic<int> running{0};
    std::atomic<int> most{0};
};

} // namespace

// Logins arriving together with a wrong secret (no secret is needed to try)
// are checked a few at a time: each check holds its hash memory only while it
// runs, so a flood of them costs time, not memory. The owner still gets in.
TEST(ServerLoginMemoryTest, SimultaneousWrongLoginsAreCheckedAFewAtATime)
{
    QTemporaryDir dir;
    server::ServerConfig config = BaseConfig(dir.path());
    config.allowPlainLoopback = true;
    config.loginThrottle = NoThrottle();
    config.maxPending = 64;
    config.maxPendingPerAddress = 64;
    auto store = std::make_shared<CountingStore>(dir.filePath(QStringLiteral("server.db")));
    store->createAccount(Account, Secret);
    server::DataServer server(config, store);
    constexpr int Logins = 24;
    store->everyLoginInLine = [&server] { return server.dispatcher().secretChecksInLine() >= Logins; };
    ASSERT_TRUE(server.start());

    std::atomic<int> refused{0};
    std::vector<std::thread> logins;
    for (int i = 0; i < Logins; ++i)
        logins.emplace_back([&] {
            TxData c;
            c.Security.plain = true;
            c.AccountSecret = QStringLiteral("not-the-secret-of-this-account");
            c.SinVentanas = true;
            c.ReadTimeoutMs = 60000;
            if (c.Conectar(QStringLiteral("127.0.0.1"), server.dataPort()) && !c.xAccedeANube(Account, QString()))
                ++refused;
        });
    for (std::thread& t : logins)
        t.join();
    EXPECT_EQ(refused.load(), Logins);
    EXPECT_TRUE(store->allArrived);
    EXPECT_EQ(store->most.load(), config.maxSecretChecks);

    auto owner = Client(server.dataPort(), Secret, true);
    EXPECT_TRUE(owner->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS"))) << owner->LastErrorMessage.toStdString();
    server.stop();
}
