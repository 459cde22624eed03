// The client through a SOCKS proxy on loopback that relays to our server:
// version 4 without authentication, version 5 with user and password.

#include "SyncFixture.h"

#include <QTcpSocket>

#include <atomic>

using namespace synctest;

namespace {

// A one-connection SOCKS 4/4a relay. `grant` false refuses the request.
class Socks4Relay
{
public:
    explicit Socks4Relay(bool grant)
    {
        auto ready = std::make_shared<std::promise<quint16>>();
        auto bound = ready->get_future();
        m_thread = std::thread([this, grant, ready] {
            synctest::OneConnectionListener listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            if (!listener.waitForNewConnection(5000) || listener.descriptor < 0)
                return;
            QTcpSocket client;
            client.setSocketDescriptor(listener.descriptor);
            auto readSome = [&](qsizetype n) {
                while (client.bytesAvailable() < n && client.waitForReadyRead(2000)) {
                }
                return client.read(n);
            };
            const QByteArray head = readSome(8);
            QByteArray tail;
            while (!tail.endsWith('\0') && client.state() == QAbstractSocket::ConnectedState)
                tail += readSome(1);
            userId = QString::fromLatin1(tail.chopped(1));
            const quint16 port = quint16((uchar(head[2]) << 8) | uchar(head[3]));
            const QHostAddress target(quint32((uchar(head[4]) << 24) | (uchar(head[5]) << 16) | (uchar(head[6]) << 8)
                                              | uchar(head[7])));
            if (!grant) {
                client.write(QByteArray("\0\x5b\0\0\0\0\0\0", 8));
                client.waitForBytesWritten(1000);
                return;
            }
            QTcpSocket server;
            server.connectToHost(target, port);
            server.waitForConnected(2000);
            client.write(QByteArray("\0\x5a\0\0\0\0\0\0", 8));
            while (client.state() == QAbstractSocket::ConnectedState && server.state() == QAbstractSocket::ConnectedState) {
                client.waitForReadyRead(5);
                if (client.bytesAvailable()) {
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
    ~Socks4Relay() { wait(); }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    quint16 port = 0;
    QString userId;
    std::atomic<qint64> relayed{0};

private:
    std::thread m_thread;
};

// Moves bytes both ways until either side closes.
void Relay(QTcpSocket& client, QTcpSocket& server, std::atomic<qint64>& relayed)
{
    while (client.state() == QAbstractSocket::ConnectedState && server.state() == QAbstractSocket::ConnectedState) {
        client.waitForReadyRead(5);
        if (client.bytesAvailable()) {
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
}

// A SOCKS 5 relay that accepts connections (one at a time) until `stop`,
// requiring the user/password method; `offerNoAuth` makes it choose "no
// authentication" instead, as a careless proxy would.
class Socks5Relay
{
public:
    Socks5Relay(QString user, QString password, bool offerNoAuth = false)
    {
        auto ready = std::make_shared<std::promise<quint16>>();
        auto bound = ready->get_future();
        m_thread = std::thread([this, user, password, offerNoAuth, ready] {
            QTcpServer listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            while (!m_stop) {
                if (!listener.waitForNewConnection(50))
                    continue;
                std::unique_ptr<QTcpSocket> client(listener.nextPendingConnection());
                serve(*client, user, password, offerNoAuth);
            }
        });
        port = bound.get();
    }
    ~Socks5Relay()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port = 0;
    std::atomic<int> granted{0};
    std::atomic<int> refusedLogins{0};
    std::atomic<qint64> relayed{0};
    QString lastUser;

private:
    void serve(QTcpSocket& client, const QString& user, const QString& password, bool offerNoAuth)
    {
        auto readSome = [&](qsizetype n) {
            while (client.bytesAvailable() < n && client.waitForReadyRead(2000)) {
            }
            return client.read(n);
        };
        const QByteArray greeting = readSome(2);
        if (greeting.size() < 2 || greeting[0] != 5)
            return;
        const QByteArray methods = readSome(uchar(greeting[1]));
        if (offerNoAuth || !methods.contains('\x02')) {
            client.write(QByteArray(offerNoAuth ? "\x05\x00" : "\x05\xff", 2));
            client.waitForBytesWritten(1000);
            if (!offerNoAuth)
                return;
        } else {
            client.write(QByteArray("\x05\x02", 2));
            const QByteArray version = readSome(2);
            const QString name = QString::fromUtf8(readSome(version.size() > 1 ? uchar(version[1]) : 0));
            const QByteArray plen = readSome(1);
            const QString pass = QString::fromUtf8(readSome(plen.isEmpty() ? 0 : uchar(plen[0])));
            lastUser = name;
            const bool ok = name == user && pass == password;
            client.write(QByteArray(ok ? "\x01\x00" : "\x01\x01", 2));
            client.waitForBytesWritten(1000);
            if (!ok) {
                ++refusedLogins;
                return;
            }
        }
        const QByteArray head = readSome(4);
        if (head.size() < 4 || head[3] != 1)
            return;
        const QByteArray ip = readSome(4);
        const QByteArray portBytes = readSome(2);
        const QHostAddress target(quint32((uchar(ip[0]) << 24) | (uchar(ip[1]) << 16) | (uchar(ip[2]) << 8)
                                          | uchar(ip[3])));
        QTcpSocket server;
        server.connectToHost(target, quint16((uchar(portBytes[0]) << 8) | uchar(portBytes[1])));
        if (!server.waitForConnected(2000))
            return;
        client.write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
        ++granted;
        Relay(client, server, relayed);
    }

    std::atomic<bool> m_stop{false};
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
        c.IdSocksInfo.Username = QStringLiteral("consulta");
        ASSERT_TRUE(c.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
        EXPECT_TRUE(c.xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
        EXPECT_TRUE(c.xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
        EXPECT_EQ(c.xRecordCount(), 1);
    }
    relay.wait();
    // Without authentication the user name is not sent.
    EXPECT_EQ(relay.userId, QString());
    EXPECT_GT(relay.relayed.load(), 0);
}

TEST_F(ProxyTest, AProxyRequiringAuthenticationGetsUserAndPasswordOverSocks5)
{
    Socks5Relay relay(QStringLiteral("consulta"), QStringLiteral("clave ñ"));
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
    EXPECT_EQ(relay.lastUser, QStringLiteral("consulta"));
    // A wrong password and an empty one never reach the server.
    EXPECT_FALSE(viaProxy(QStringLiteral("otra"))->Conectado());
    EXPECT_EQ(relay.refusedLogins.load(), 1);
    EXPECT_FALSE(viaProxy(QString())->Conectado());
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
    EXPECT_FALSE(c.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
    EXPECT_FALSE(c.Conectado());
}
