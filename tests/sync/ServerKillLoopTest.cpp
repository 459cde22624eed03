// The server process killed (SIGKILL) at a random moment while clients send
// batches back to back, round after round, on either store: after each kill
// every batch a client saw acknowledged is stored whole with its texts,
// every other batch is stored whole or not at all, and at the end the change
// listing holds every stored record once, each batch's records one after the
// other in the order they were sent. Q11_KILL_ROUNDS sets the rounds (3 in the
// suite; scripts/server-kill-loop.sh runs 100 per store).
//
// And two computers changing different items of the same records round
// after round, the server killed during the pass that merges them or, every
// third round, the server's answer to the merged batch cut off after the
// server stored it: after settling passes every change of the last round is
// on both computers. Q11_KILL_MERGE_RECORDS sets the records (30 in the
// suite).

#include "LoopbackRelay.h"
#include "ServerProcess.h"
#include "SyncComputers.h"
#include "StoreKinds.h"
#include "SyncFixture.h"

#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#ifdef Q11_SERVER_EXE

using namespace synctest;

namespace {

constexpr int Clients = 4;
constexpr int BatchSize = 100;
constexpr int BatchesPerRound = 1000; // per client: far more than a round lasts
constexpr qint64 FirstId = 20000000;

int Rounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("Q11_KILL_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 3;
}

int MergeRecords()
{
    bool ok = false;
    const int records = qEnvironmentVariableIntValue("Q11_KILL_MERGE_RECORDS", &ok);
    return ok && records > 0 ? records : 30;
}

qint64 IdOf(int round, int client, int batch, int k)
{
    return FirstId + ((qint64(round) * Clients + client) * BatchesPerRound + batch) * BatchSize + k;
}

// The record as the store keeps it: a few hundred bytes, so that storing a
// batch takes a while.
QString TextOf(int round, int client, int batch, int k)
{
    return QStringLiteral("|Nombre:R%1C%2B%3K%4|Notas:%5|FechaRecUtc:46000|")
        .arg(round)
        .arg(client)
        .arg(batch)
        .arg(k)
        .arg(QString(200, QChar(u'a' + (k % 26))));
}

struct Batch
{
    int round = 0;
    int client = 0;
    int index = 0;
    bool sent = false;  // its command went out (it may or may not have arrived)
    bool acked = false; // the client read "Ok|SendingChanges|N|"
};

struct Tally
{
    int rounds = 0;
    int sent = 0;
    int acked = 0;
    int unackedWhole = 0;  // stored, but the reply did not reach the client
    int unackedAbsent = 0; // not stored (the kill came before its commit)
    int half = 0;          // some of its records only: must stay 0
    int ackedLost = 0;     // acknowledged but not all there as sent: must stay 0
    qint64 stored = 0;     // records of whole batches
};

// A relay on loopback between one computer and the server started last.
// Armed, it lets the computer's next large message through (the batch of
// changes sent) and keeps the server's answer from it, cutting both
// connections when the answer comes: the server has stored the batch and
// the computer never hears of it, as when the computer is killed or its
// connection lost between the two.
class AnswerCutter
{
public:
    AnswerCutter(std::atomic<quint16>& target, qint64 largeMessage) : m_target(target), m_large(largeMessage)
    {
    }
    std::atomic<bool> armed{false};
    std::atomic<int> answersCut{0};

private:
    void relay(qintptr descriptor, const std::atomic<bool>& stop)
    {
        QTcpSocket client;
        client.setSocketDescriptor(descriptor);
        QTcpSocket server;
        server.connectToHost(QHostAddress::LocalHost, m_target.load());
        if (!server.waitForConnected(2000))
            return;
        qint64 sinceAnswer = 0; // bytes from the computer since the server last spoke
        bool cutting = false;
        while (!stop && client.state() == QAbstractSocket::ConnectedState
               && server.state() == QAbstractSocket::ConnectedState) {
            client.waitForReadyRead(2);
            if (client.bytesAvailable()) {
                const QByteArray bytes = client.readAll();
                sinceAnswer += bytes.size();
                if (armed && sinceAnswer >= m_large)
                    cutting = true;
                server.write(bytes);
                server.waitForBytesWritten(100);
            }
            server.waitForReadyRead(2);
            if (server.bytesAvailable()) {
                const QByteArray bytes = server.readAll();
                if (cutting) {
                    armed = false;
                    ++answersCut;
                    break;
                }
                sinceAnswer = 0;
                client.write(bytes);
                client.waitForBytesWritten(100);
            }
        }
        client.abort();
        server.abort();
    }

    std::atomic<quint16>& m_target;
    qint64 m_large;
    // Last: its threads start once the members above are set, and end
    // before they go.
    LoopbackRelay m_listener{[this](qintptr d, const std::atomic<bool>& stop) { relay(d, stop); }};

public:
    const quint16 port = m_listener.port;
};

} // namespace

class ServerKillLoopTest : public ::testing::TestWithParam<StoreKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == StoreKind::Postgres) {
            bool skip = false;
            database = NewPgDatabase(&skip);
            if (skip)
                GTEST_SKIP() << PgMissing;
            ASSERT_FALSE(database.isEmpty());
            storeArgs = {QStringLiteral("--store"), database};
        }
        ASSERT_EQ(AddAccount(folder.path(), storeArgs), QString());
    }

    // The store as the server left it, opened after the killed process (and,
    // for PostgreSQL, its session) is gone.
    std::shared_ptr<server::ServerStore> openStore()
    {
        if (GetParam() == StoreKind::Sqlite)
            return std::make_shared<server::SqliteServerStore>(QDir(folder.path()).filePath(QStringLiteral("server.db")));
        EXPECT_TRUE(testsupport::PgCluster::WaitForOtherSessionsToEnd(database, 20000));
        return std::make_shared<server::PgServerStore>(database);
    }

    // Whole, absent or half; `asSent` false when a record's text differs.
    enum class Found { Whole, Absent, Half };
    Found find(server::ServerStore& store, const Batch& b, bool* asSent)
    {
        const auto rows = store.recordsInRange(Account, IdOf(b.round, b.client, b.index, 0),
                                               IdOf(b.round, b.client, b.index, BatchSize - 1));
        *asSent = true;
        for (const ListRow& row : rows) {
            const int k = int(row.id - IdOf(b.round, b.client, b.index, 0));
            if (row.campos != TextOf(b.round, b.client, b.index, k))
                *asSent = false;
        }
        if (rows.empty())
            return Found::Absent;
        return rows.size() == size_t(BatchSize) ? Found::Whole : Found::Half;
    }

    QTemporaryDir folder;
    QString database;
    QStringList storeArgs;
};

TEST_P(ServerKillLoopTest, NoAcknowledgedRecordLostAndNoBatchHalfStored)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Tally tally;
    std::vector<Batch> wholeBatches; // in the store after their round
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        ServerProcess server;
        ASSERT_TRUE(server.start(folder.path(), storeArgs)) << "round " << round;
        std::vector<std::vector<Batch>> batches(Clients);
        std::atomic<int> acks{0};
        std::atomic<int> finished{0};
        std::vector<std::thread> senders;
        for (int c = 0; c < Clients; ++c) {
            batches[c].resize(BatchesPerRound);
            // Each client on its own thread, as the background synchronisation's is.
            senders.emplace_back([&, c] {
                auto client = ProcessClient(server.port, false);
                for (int b = 0; client && b < BatchesPerRound; ++b) {
                    Batch& batch = batches[c][b];
                    batch = Batch{round, c, b};
                    QString list;
                    for (int k = 0; k < BatchSize; ++k)
                        list += QStringLiteral("|%1:").arg(IdOf(round, c, b, k)) + wire::EscapeBars(TextOf(round, c, b, k));
                    QByteArray bytes = UnicodeToAnsi(list + u'|');
                    QString reply;
                    batch.sent = true;
                    client->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bytes);
                    if (reply != QStringLiteral("Ok|SendingChanges|%1|").arg(BatchSize))
                        break;
                    batch.acked = true;
                    ++acks;
                }
                ++finished;
            });
        }
        // Killed a random moment after the first acknowledgement, while the
        // clients are still sending: some batch is on its way, being stored
        // or being answered.
        for (int waited = 0; acks.load() == 0 && finished.load() < Clients && waited < 30000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(150000)));
        const bool stillSending = finished.load() == 0;
        server.kill();
        for (std::thread& t : senders)
            t.join();
        ASSERT_GT(acks.load(), 0) << "round " << round << ": no batch was acknowledged";
        EXPECT_TRUE(stillSending) << "round " << round << ": a client had sent all its batches before the kill";

        const auto store = openStore();
        ASSERT_TRUE(store);
        ++tally.rounds;
        for (const auto& ofClient : batches) {
            for (const Batch& b : ofClient) {
                if (!b.sent)
                    continue;
                ++tally.sent;
                bool asSent = false;
                const Found found = find(*store, b, &asSent);
                if (b.acked) {
                    ++tally.acked;
                    if (found != Found::Whole || !asSent) {
                        ++tally.ackedLost;
                        ADD_FAILURE() << "round " << round << ": client " << b.client << "'s acknowledged batch "
                                      << b.index << " is not stored whole as sent";
                    }
                } else if (found == Found::Whole) {
                    ++tally.unackedWhole;
                } else if (found == Found::Absent) {
                    ++tally.unackedAbsent;
                }
                if (found == Found::Half) {
                    ++tally.half;
                    ADD_FAILURE() << "round " << round << ": client " << b.client << "'s batch " << b.index
                                  << " is half stored";
                }
                if (found == Found::Whole) {
                    tally.stored += BatchSize;
                    wholeBatches.push_back(b);
                }
            }
        }
        if (HasFatalFailure() || tally.half || tally.ackedLost)
            break;
    }

    // The change listing: every stored record once, in arrival order, each
    // batch's records together and in the order they were sent.
    {
        const auto store = openStore();
        const QList<server::ChangeItem> listing = store->changesAfter(Account, 0);
        EXPECT_EQ(listing.size(), tally.stored);
        QHash<qint64, int> seen;
        qint64 expected = 0; // the next id of the batch being walked; 0 between batches
        int outOfOrder = 0;
        for (const server::ChangeItem& item : listing) {
            ++seen[item.id];
            const qint64 k = (item.id - FirstId) % BatchSize;
            if (expected ? item.id != expected : k != 0)
                ++outOfOrder;
            expected = k == BatchSize - 1 ? 0 : item.id + 1;
        }
        EXPECT_EQ(outOfOrder, 0);
        EXPECT_EQ(seen.size(), listing.size()) << "a record is listed more than once";
        for (const Batch& b : wholeBatches)
            EXPECT_EQ(seen.value(IdOf(b.round, b.client, b.index, 0)), 1);
    }
    // And through the protocol, on a server started again.
    ServerProcess restarted;
    ASSERT_TRUE(restarted.start(folder.path(), storeArgs));
    {
        auto client = ProcessClient(restarted.port);
        ASSERT_TRUE(client);
        EXPECT_EQ(client->xRecordCount(), tally.stored);
    }
    restarted.stop();

    const std::string store = GetParam() == StoreKind::Sqlite ? "sqlite" : "postgresql";
    std::cout << "KILL LOOP store=" << store << " rounds=" << tally.rounds << " batches_sent=" << tally.sent
              << " acknowledged=" << tally.acked << " unacknowledged_stored_whole=" << tally.unackedWhole
              << " unacknowledged_absent=" << tally.unackedAbsent << " half_stored=" << tally.half
              << " acknowledged_lost=" << tally.ackedLost << " records_stored=" << tally.stored << std::endl;
}

TEST_P(ServerKillLoopTest, MergesThroughKillsKeepTheLastChangeOfEachComputer)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const int rounds = Rounds();
    const int records = MergeRecords();
    constexpr qint64 First = 12000101;
    auto server = std::make_unique<ServerProcess>();
    ASSERT_TRUE(server->start(folder.path(), storeArgs));
    std::atomic<quint16> serverPort{server->port};
    // Each computer reaches the server through its own relay; a record's
    // text is well over 50 bytes, so a batch of them is the large message.
    AnswerCutter relayA(serverPort, qint64(records) * 50);
    AnswerCutter relayB(serverPort, qint64(records) * 50);
    Computer a(QStringLiteral("A"), server->port, relayA.port);
    Computer b(QStringLiteral("B"), server->port, relayB.port);
    // A manual pass the kill may cut off: how it ended.
    const auto pass = [](Computer& pc) {
        EXPECT_TRUE(pc.sync->requestManualPass(false));
        EXPECT_TRUE(pc.sync->manual().waitIdle(120000));
        return pc.sync->manual().lastEnd.load();
    };
    const auto editAll = [&](Computer& pc, const char* item, const QString& value) {
        for (int k = 0; k < records; ++k) {
            QString text = pc.get(First + k);
            SetRegStr(text, QLatin1String(item), value);
            pc.put(First + k, text);
        }
    };
    for (int k = 0; k < records; ++k)
        a.put(First + k, QStringLiteral("|Nombre:Paciente %1|Apellidos:Prueba|").arg(k));
    ASSERT_TRUE(a.manualPass(true));
    ASSERT_TRUE(b.manualPass(true));
    ASSERT_EQ(b.count(QStringLiteral("Main"), First, First + records - 1), records);

    int killed = 0;
    int cut = 0;
    for (int round = 0; round < rounds; ++round) {
        // B owns the NIF and A the phone. The sending computer changes its
        // item and passes; then the merging one changes its own and passes,
        // merging. The merging computer is A for three rounds, then B.
        const bool aMerges = (round / 3) % 2 == 0;
        Computer& sender = aMerges ? b : a;
        Computer& merger = aMerges ? a : b;
        const auto change = [&](Computer& pc) {
            editAll(pc, &pc == &b ? "NIF" : "Telefono", (&pc == &b ? QStringLiteral("B") : QStringLiteral("A")) + QString::number(round));
        };
        change(sender);
        const auto sendStart = std::chrono::steady_clock::now();
        if (pass(sender) != int(SyncEngine::PassEnd::Done))
            ADD_FAILURE() << "round " << round << ": " << sender.statusLines().join(u'\n').right(1500).toStdString();
        const auto sendLasted =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sendStart);
        change(merger);
        if (round % 3 == 1) {
            // The server stores the merged batch and its answer is lost.
            AnswerCutter& relay = aMerges ? relayA : relayB;
            const int before = relay.answersCut.load();
            relay.armed = true;
            EXPECT_NE(pass(merger), int(SyncEngine::PassEnd::Done)) << "round " << round;
            EXPECT_EQ(relay.answersCut.load(), before + 1) << "round " << round;
            relay.armed = false;
            ++cut;
            server->kill();
        } else {
            // The server is killed a random moment into the merging pass
            // (which lasts about as long as the sending one): before the
            // batch, while it is stored, or between its commit and its answer.
            ASSERT_TRUE(merger.sync->requestManualPass(false));
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.bounded(quint32(std::max<qint64>(1000, sendLasted.count() * 5 / 4)))));
            server->kill();
            ASSERT_TRUE(merger.sync->manual().waitIdle(120000));
            ++killed;
        }
        server = std::make_unique<ServerProcess>();
        ASSERT_TRUE(server->start(folder.path(), storeArgs)) << "round " << round;
        serverPort = server->port;
    }
    // Settling passes on a server that stays up.
    for (int settle = 0; settle < 2; ++settle)
        for (Computer* pc : {&a, &b})
            ASSERT_TRUE(pc->manualPass());
    int lost = 0;
    const QString nif = QStringLiteral("B%1").arg(rounds - 1);
    const QString phone = QStringLiteral("A%1").arg(rounds - 1);
    for (Computer* pc : {&a, &b}) {
        for (int k = 0; k < records; ++k) {
            if (pc->item(First + k, "NIF") == nif && pc->item(First + k, "Telefono") == phone)
                continue;
            if (++lost <= 5)
                ADD_FAILURE() << (pc == &a ? "A" : "B") << ": record " << First + k << " holds NIF "
                              << pc->item(First + k, "NIF").toStdString() << " and phone "
                              << pc->item(First + k, "Telefono").toStdString();
        }
    }
    EXPECT_EQ(lost, 0);
    server->stop();
    const std::string store = GetParam() == StoreKind::Sqlite ? "sqlite" : "postgresql";
    std::cout << "MERGE KILL LOOP store=" << store << " rounds=" << rounds << " records=" << records
              << " merging_passes_killed=" << killed << " answers_cut_after_commit=" << cut
              << " records_not_settled=" << lost << std::endl;
}

INSTANTIATE_TEST_SUITE_P(BothStores, ServerKillLoopTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreKindName);

#endif
