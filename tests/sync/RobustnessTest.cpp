// The server under clients that misbehave, and the all-or-nothing batch
// against a server process killed in the middle of it.

#include "ServerProcess.h"
#include "StoreKinds.h"
#include "SyncFixture.h"

#include "platform/text/AnsiCodec.h"
#include "core/TextChecksums.h"
#include "sync/LinkProtocol.h"

#include <QProcess>

#include <thread>

using namespace synctest;

class RobustnessTest : public ServerTest
{
protected:
    std::unique_ptr<net::BlockingSocket> rawConnection()
    {
        auto socket = std::make_unique<net::BlockingSocket>();
        net::ClientSecurity security;
        security.pinnedSha256 = Tls().fingerprint;
        EXPECT_TRUE(socket->connectTo(QStringLiteral("127.0.0.1"), server->dataPort(), security, 3000));
        socket->setReadTimeout(5000);
        return socket;
    }

    void expectServerAnswers()
    {
        auto c = client();
        EXPECT_EQ(c->xRecordCount(), 0);
    }
};

TEST_F(RobustnessTest, ClientsThatDisconnectInTheMiddleOfACommand)
{
    {
        // A bytes command whose bytes never all come.
        auto socket = rawConnection();
        socket->write("#5000|SendingChanges\r\n|13000001:<124>A:1<124>|");
    }
    {
        // Half a line.
        auto socket = rawConnection();
        socket->write("#0|FindChangesBy");
    }
    {
        // A raw command cut short.
        auto socket = rawConnection();
        socket->write("~100\r\n|RecordCount|");
    }
    {
        // Gone while the reply is on its way.
        auto c = client();
        QByteArray ids = UnicodeToAnsi(QStringLiteral("|1|2|3|"));
        c->Desconectar();
        QString reply;
        c->Enviar2Bytes(QStringLiteral("ReadingRegs"), reply, ids);
    }
    {
        // Before a login only small payloads are read at all.
        auto socket = rawConnection();
        socket->write("#100000|ReadingRegs\r\n" + QByteArray(1000, '|'));
        EXPECT_THROW(socket->readLine(100), net::NetError);
    }
    expectServerAnswers();
    // Every handler ends: the connections above are all closed.
    for (int wait = 0; wait < 300 && server->openConnections() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server->openConnections(), 0);
}

TEST_F(RobustnessTest, FloodOfOversizedLinesClosesThoseConnectionsOnly)
{
    auto good = client();
    std::vector<std::thread> flooders;
    std::atomic<int> closedByServer{0};
    for (int i = 0; i < 4; ++i) {
        flooders.emplace_back([this, &closedByServer] {
            auto socket = rawConnection();
            const QByteArray chunk(1 << 20, 'A');
            try {
                for (int k = 0; k < 64; ++k)
                    socket->write(chunk); // no line end, ever
            } catch (const net::NetError&) {
                ++closedByServer;
                return;
            }
            try {
                socket->readLine(100);
            } catch (const net::NetError& e) {
                if (e.kind() == net::NetError::Closed)
                    ++closedByServer;
            }
        });
    }
    // Meanwhile the well-behaved client is served.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(good->xPostReg(QString::number(13000001 + i), QStringLiteral("|A:1|")));
    for (std::thread& t : flooders)
        t.join();
    EXPECT_EQ(closedByServer.load(), 4);
    EXPECT_EQ(good->xRecordCount(), 20);
    // A line just under the limit is a command like any other.
    auto c = client();
    const QString longText(int(wire::MaxServerLine / 4), u'x');
    EXPECT_TRUE(c->xPostReg(QStringLiteral("13999999"), QStringLiteral("|Big:") + longText + u'|'));
    EXPECT_EQ(c->xGetLine(QStringLiteral("13999999")).size(), longText.size() + 6);
}

TEST_F(RobustnessTest, StoppingTheServerEndsIdleConnectionsPromptly)
{
    auto idle1 = client();
    auto idle2 = client(false, server->linkPort());
    const auto started = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(idle1->Enviar(QStringLiteral("|RecordCount|")), QString());
}

#ifdef Q11_SERVER_EXE

namespace {

QByteArray Batch(int count)
{
    QString list;
    for (int i = 1; i <= count; ++i)
        list += QStringLiteral("|%1:<124>Nombre:N%1<124>FechaRecUtc:46000<124>").arg(15000000 + i);
    return UnicodeToAnsi(list + u'|');
}

} // namespace

class ServerProcessTest : public ::testing::TestWithParam<StoreKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == StoreKind::Postgres) {
            bool skip = false;
            const QString database = NewPgDatabase(&skip);
            if (skip)
                GTEST_SKIP() << PgMissing;
            ASSERT_FALSE(database.isEmpty());
            storeArgs = {QStringLiteral("--store"), database};
        }
    }
    // Nothing for the embedded store; --store and the database for PostgreSQL.
    QStringList storeArgs;
};

TEST_P(ServerProcessTest, ABatchInterruptedByAKilledServerStoresNothing)
{
    QTemporaryDir dataFolder;
    ASSERT_EQ(AddAccount(dataFolder.path(), storeArgs), QString());

    ServerProcess holding;
    ASSERT_TRUE(holding.start(dataFolder.path(), QStringList{QStringLiteral("--test-hold-batch")} + storeArgs));
    QString reply = QStringLiteral("not yet");
    // The client lives on its own thread, as the background synchronisation's does.
    std::thread sender([&] {
        auto c = ProcessClient(holding.port);
        QByteArray bytes = Batch(50);
        c->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bytes);
    });
    holding.process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    while (!err.contains("HOLDING BATCH") && holding.process.waitForReadyRead(10000))
        err += holding.process.readAllStandardError();
    const bool held = err.contains("HOLDING BATCH");
    holding.process.kill(); // SIGKILL: no chance to finish or roll back
    holding.process.waitForFinished(5000);
    sender.join();
    ASSERT_TRUE(held);
    EXPECT_FALSE(reply.startsWith(QStringLiteral("Ok")));

    ServerProcess restarted;
    ASSERT_TRUE(restarted.start(dataFolder.path(), storeArgs));
    auto after = ProcessClient(restarted.port);
    EXPECT_EQ(after->xRecordCount(), 0);
    EXPECT_EQ(after->xGetLine(QStringLiteral("15000001")), QString());
    // The same batch goes through whole on a running server.
    QByteArray bytes = Batch(50);
    after->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bytes);
    EXPECT_EQ(reply, QStringLiteral("Ok|SendingChanges|50|"));
    EXPECT_EQ(after->xRecordCount(), 50);
    restarted.stop();
    EXPECT_EQ(restarted.process.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothStores, ServerProcessTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreKindName);

// Two server processes on one PostgreSQL database and one data folder, a
// client on each: an upload in flight on one survives the other's start,
// uploads of the same file from both leave one whole copy, and both clients
// see every record of both once.
TEST(TwoServerProcessesTest, ShareOneDatabaseAndDataFolder)
{
    bool skip = false;
    const QString database = NewPgDatabase(&skip);
    if (skip)
        GTEST_SKIP() << PgMissing;
    ASSERT_FALSE(database.isEmpty());
    const QStringList store{QStringLiteral("--store"), database};
    QTemporaryDir dataFolder;
    ASSERT_EQ(AddAccount(dataFolder.path(), store), QString());
    ServerProcess first;
    ASSERT_TRUE(first.start(dataFolder.path(), store));
    auto one = ProcessClient(first.port);
    const QByteArray fromOne(4000, 'a');
    const QString handle = wire::Field(one->Enviar(QStringLiteral("FileCreate|4000")), 3);
    QString reply;
    QByteArray block = fromOne;
    one->Enviar2Bytes(QStringLiteral("FileBlockBytes|%1|4000|1|%2|").arg(handle).arg(BytesChecksum(fromOne)), reply, block);
    ASSERT_TRUE(reply.startsWith(QStringLiteral("Ok|"))) << reply.toStdString();

    ServerProcess second;
    ASSERT_TRUE(second.start(dataFolder.path(), store));
    auto two = ProcessClient(second.port);
    const QByteArray fromTwo(3000, 'b');
    const QString other = wire::Field(two->Enviar(QStringLiteral("FileCreate|3000")), 3);
    block = fromTwo;
    two->Enviar2Bytes(QStringLiteral("FileBlockBytes|%1|3000|1|%2|").arg(other).arg(BytesChecksum(fromTwo)), reply, block);
    ASSERT_TRUE(reply.startsWith(QStringLiteral("Ok|"))) << reply.toStdString();
    EXPECT_EQ(two->Enviar(QStringLiteral("FileSaveRaw|%1|3000|%2|x.txt|").arg(other).arg(BytesChecksum(fromTwo))),
              QStringLiteral("Ok|FileSaveRaw"));
    EXPECT_EQ(one->Enviar(QStringLiteral("FileSaveRaw|%1|4000|%2|x.txt|").arg(handle).arg(BytesChecksum(fromOne))),
              QStringLiteral("Ok|FileSaveRaw"));
    const QString opened = two->Enviar(QStringLiteral("OpenFileRaw|x.txt|"));
    EXPECT_EQ(wire::Field(opened, 4), QStringLiteral("4000")) << opened.toStdString();

    // Records sent at once through both servers, each batch with ids of its own.
    auto batch = [](int from) {
        QString list;
        for (int i = from; i < from + 40; ++i)
            list += QStringLiteral("|%1:<124>Nombre:N%1<124>FechaRecUtc:46000<124>").arg(15000000 + i);
        return UnicodeToAnsi(list + u'|');
    };
    QString replyOne;
    QString replyTwo;
    // Each client on its own thread, as the background synchronisation's is.
    std::thread sendOne([&] {
        QByteArray bytes = batch(1);
        ProcessClient(first.port)->Enviar2Bytes(QStringLiteral("SendingChanges"), replyOne, bytes);
    });
    std::thread sendTwo([&] {
        QByteArray bytes = batch(101);
        ProcessClient(second.port)->Enviar2Bytes(QStringLiteral("SendingChanges"), replyTwo, bytes);
    });
    sendOne.join();
    sendTwo.join();
    EXPECT_EQ(replyOne, QStringLiteral("Ok|SendingChanges|40|"));
    EXPECT_EQ(replyTwo, QStringLiteral("Ok|SendingChanges|40|"));
    EXPECT_EQ(one->xRecordCount(), 80);
    EXPECT_EQ(two->xRecordCount(), 80);
    EXPECT_NE(one->xGetLine(QStringLiteral("15000140")), QString());
    EXPECT_NE(two->xGetLine(QStringLiteral("15000001")), QString());
    one.reset();
    two.reset();
    first.stop();
    second.stop();
}

#endif
