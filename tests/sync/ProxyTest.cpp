// The client through a SOCKS proxy on loopback that relays to our server:
// version 4 without authentication, version 5 with user and password.

#include "Socks5Relay.h"
#include "SyncFixture.h"

#include <QTcpSocket>

#include <atomic>

using namespace synctest;

namespace {

// A one-connection SOCKS 4/4a relay. `grant` false refuses the request.
class Socks4Relay
{
public:
    // Runs the whole relay on its own thread and returns once the listener has a port, so a test
    // can use port straight away.
    explicit Socks4Relay(bool grant)
    {
        // Shared with the thread, so the promise stays alive until set_value has finished, even if
        // the constructor has already returned.
        auto ready = std::make_shared<std::promise<quint16>>();
        auto bound = ready->get_future();
        m_thread = std::thread([this, grant, ready] {
            synctest::OneConnectionListener listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            // Giving up after 5 seconds lets wait() return when no client ever connects.
            if (!listener.waitForNewConnection(5000) || listener.descriptor < 0)
                return;
            QTcpSocket client;
            client.setSocketDescriptor(listener.descriptor);
            // Waits until n bytes are there, but returns fewer if the peer closes or stays silent
            // for 2 seconds.
            auto readSome = [&](qsizetype n) {
                while (client.bytesAvailable() < n && client.waitForReadyRead(2000)) {
                }
                return client.read(n);
            };
            // A SOCKS 4 request opens with eight fixed bytes: version, command, two of port and
            // four of IPv4 address. The user name follows, ended by a zero byte.
            const QByteArray head = readSome(8);
            QByteArray tail;
            // Reading one byte at a time stops exactly at the terminator and leaves anything after
            // it for the relay loop.
            while (!tail.endsWith('\0') && client.state() == QAbstractSocket::ConnectedState)
                tail += readSome(1);
            userId = QString::fromLatin1(tail.chopped(1));
            // Port and address arrive high byte first: 1F 90 is 31 * 256 + 144 = 8080. This local
            // hides the member port, which holds the relay's own port.
            const quint16 port = quint16((uchar(head[2]) << 8) | uchar(head[3]));
            const QHostAddress target(quint32((uchar(head[4]) << 24) | (uchar(head[5]) << 16) | (uchar(head[6]) << 8)
                                              | uchar(head[7])));
            if (!grant) {
                // Code 5B refuses and 5A, further down, grants. The length is given because the
                // reply starts with a zero byte.
                client.write(QByteArray("\0\x5b\0\0\0\0\0\0", 8));
                client.waitForBytesWritten(1000);
                return;
            }
            QTcpSocket server;
            server.connectToHost(target, port);
            server.waitForConnected(2000);
            client.write(QByteArray("\0\x5a\0\0\0\0\0\0", 8));
            // The thread has no event loop, so the waits drive both sockets. They last only 5 ms,
            // so a quiet side does not hold up the other, and the loop ends when either side
            // closes.
            while (client.state() == QAbstractSocket::ConnectedState && server.state() == QAbstractSocket::ConnectedState) {
                client.waitForReadyRead(5);
                if (client.bytesAvailable()) {
                    // Counts only what the client sends, not the replies.
                    relayed += client.bytesAvailable();
                    server.write(client.readAll());
                    server.waitForBytesWritten(100);
                }
                server.waitForReadyRead(5);
                if (server.bytesAvailable()) {
                    client.write(server.readAll());
                    client.waitForBytesWritten(100);
                }
            }
        });
        port = bound.get();
    }
    // Joining here keeps the members the thread uses alive until it ends; destroying a joinable
    // std::thread would also terminate the program.
    ~Socks4Relay() { wait(); }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    quint16 port = 0;
    // Written by the relay thread without a lock, so read it only after wait().
    QString userId;
    std::atomic<qint64> relayed{0};

private:
    std::thread m_thread;
};

} // namespace

class ProxyTest : public ServerTest
{
};

TEST_F(ProxyTest, CommandsGoThroughASocks4Proxy)
{
    Socks4Relay relay(true);
    {
        TxData c;
        c.Security.pinnedSha256 = Tls().fingerprint;
        c.AccountSecret = Secret;
        c.UsarProxy = true;
        c.IdSocksInfo.Host = QStringLiteral("127.0.0.1");
        c.IdSocksInfo.Port = relay.port;
        // A name is set but Authentication stays off, which is the case the empty userId below
        // checks.
        c.IdSocksInfo.Username = QStringLiteral("consulta");
        ASSERT_TRUE(c.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
        EXPECT_TRUE(c.xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
        EXPECT_TRUE(c.xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
        EXPECT_EQ(c.xRecordCount(), 1);
    }
    // The client had to be destroyed first: its closed connection ends the relay loop, and
    // otherwise this join would hang.
    relay.wait();
    // Without authentication the user name is not sent.
    EXPECT_EQ(relay.userId, QString());
    // Proves the commands really passed through the relay and not over a direct connection.
    EXPECT_GT(relay.relayed.load(), 0);
}

TEST_F(ProxyTest, AProxyRequiringAuthenticationGetsUserAndPasswordOverSocks5)
{
    Socks5Relay relay(QStringLiteral("consulta"), QStringLiteral("clave ñ"));
    // Returns the client whether or not it connected, so callers test Conectado(). The ñ in the
    // right password also checks that both ends encode it alike.
    auto viaProxy = [&](const QString& password) {
        auto c = std::make_unique<TxData>();
        c->Security.pinnedSha256 = Tls().fingerprint;
        c->AccountSecret = Secret;
        c->UsarProxy = true;
        c->IdSocksInfo.Host = QStringLiteral("127.0.0.1");
        c->IdSocksInfo.Port = relay.port;
        c->IdSocksInfo.Authentication = true;
        c->IdSocksInfo.Username = QStringLiteral("consulta");
        c->IdSocksInfo.Password = password;
        c->Conectar(QStringLiteral("127.0.0.1"), server->dataPort());
        return c;
    };
    {
        auto c = viaProxy(QStringLiteral("clave ñ"));
        ASSERT_TRUE(c->Conectado());
        EXPECT_TRUE(c->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
        EXPECT_TRUE(c->xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
        EXPECT_EQ(c->xRecordCount(), 1);
    }
    EXPECT_EQ(relay.granted.load(), 1);
    EXPECT_EQ(relay.user(), QStringLiteral("consulta"));
    // A wrong password and an empty one never reach the server.
    EXPECT_FALSE(viaProxy(QStringLiteral("otra"))->Conectado());
    EXPECT_EQ(relay.refusedLogins.load(), 1);
    EXPECT_FALSE(viaProxy(QString())->Conectado());
    // Still 1 from the first login, so neither failed attempt was let through.
    EXPECT_EQ(relay.granted.load(), 1);
}

TEST_F(ProxyTest, AProxyThatSkipsAuthenticationIsNotUsed)
{
    // Asked for user and password, a proxy that answers "no authentication"
    // is refused: the user ticked authentication for a reason.
    Socks5Relay relay(QStringLiteral("u"), QStringLiteral("p"), true);
    TxData c;
    c.Security.pinnedSha256 = Tls().fingerprint;
    c.UsarProxy = true;
    c.IdSocksInfo.Host = QStringLiteral("127.0.0.1");
    c.IdSocksInfo.Port = relay.port;
    c.IdSocksInfo.Authentication = true;
    c.IdSocksInfo.Username = QStringLiteral("u");
    c.IdSocksInfo.Password = QStringLiteral("p");
    EXPECT_FALSE(c.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
    // The client broke off before the relay granted any connection.
    EXPECT_EQ(relay.granted.load(), 0);
}

TEST_F(ProxyTest, ARefusingProxyGivesNoConnection)
{
    Socks4Relay relay(false);
    TxData c;
    c.Security.pinnedSha256 = Tls().fingerprint;
    c.UsarProxy = true;
    c.IdSocksInfo.Host = QStringLiteral("127.0.0.1");
    c.IdSocksInfo.Port = relay.port;
    // The relay itself accepts the TCP connection and only then refuses the request, so reaching
    // the proxy must not count as being connected.
    EXPECT_FALSE(c.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
    EXPECT_FALSE(c.Conectado());
}
