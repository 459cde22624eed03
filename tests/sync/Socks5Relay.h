/*
 * Runs a small proxy on its own thread, so that a client's SOCKS login, connect request and
 * traffic can be checked from the test. The thread takes each client through greeting, login and
 * connect request, then passes both sockets to the relay loop. That loop runs on the accepting
 * thread, so a second client waits until the first is done. Tests follow the progress through
 * atomic counters and a locked user name. The destructor joins the thread and therefore waits for
 * a connection still being relayed: close one of its ends first.
 */
#pragma once
// A SOCKS 5 proxy on loopback for the tests: it relays to the address the
// client asks for, one connection at a time, and requires the user/password
// method.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace synctest {

// Moves bytes both ways until either side closes.
inline void Relay(QTcpSocket& client, QTcpSocket& server, std::atomic<qint64>& relayed)
{
    // One thread serves both directions, so each wait is short: an idle side delays the other by
    // about 5 ms a round.
    while (client.state() == QAbstractSocket::ConnectedState && server.state() == QAbstractSocket::ConnectedState) {
        client.waitForReadyRead(5);
        if (client.bytesAvailable()) {
            // Counted before readAll empties the buffer. Bytes coming back from the server are not
            // counted.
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
                // The short wait lets the loop look at m_stop about twenty times a second.
                if (!listener.waitForNewConnection(50))
                    continue;
                // Owned here so the socket goes after its turn; otherwise it would stay with the
                // listener, its parent, until the thread ends.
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
    QString user()
    {
        std::lock_guard lock(m_userLock);
        return lastUser;
    }

private:
    void serve(QTcpSocket& client, const QString& user, const QString& password, bool offerNoAuth)
    {
        // Returns fewer than n bytes when the client closes or sends nothing for two seconds, so
        // callers check the size.
        auto readSome = [&](qsizetype n) {
            while (client.bytesAvailable() < n && client.waitForReadyRead(2000)) {
            }
            return client.read(n);
        };
        const QByteArray greeting = readSome(2);
        if (greeting.size() < 2 || greeting[0] != 5)
            return;
        // The second greeting byte counts the methods: 05 02 00 02 offers two, 00 (none) and 02
        // (user/password).
        const QByteArray methods = readSome(uchar(greeting[1]));
        if (offerNoAuth || !methods.contains('\x02')) {
            // The length is given because the zero byte would otherwise end the string after one
            // byte.
            client.write(QByteArray(offerNoAuth ? "\x05\x00" : "\x05\xff", 2));
            client.waitForBytesWritten(1000);
            if (!offerNoAuth)
                return;
        } else {
            client.write(QByteArray("\x05\x02", 2));
            // The login is a version byte, the name's length, the name, the password's length and
            // the password; this reads the first two bytes.
            const QByteArray version = readSome(2);
            const QString name = QString::fromUtf8(readSome(version.size() > 1 ? uchar(version[1]) : 0));
            const QByteArray plen = readSome(1);
            const QString pass = QString::fromUtf8(readSome(plen.isEmpty() ? 0 : uchar(plen[0])));
            {
                std::lock_guard lock(m_userLock);
                lastUser = name;
            }
            const bool ok = name == user && pass == password;
            // Counted before the reply, which the client may act on at once.
            if (!ok)
                ++refusedLogins;
            client.write(QByteArray(ok ? "\x01\x00" : "\x01\x01", 2));
            client.waitForBytesWritten(1000);
            if (!ok)
                return;
        }
        // The fourth byte is the address type. Only 1, IPv4, is served; a host name or IPv6
        // address ends the connection without a reply.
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
        ++granted;
        client.write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
        Relay(client, server, relayed);
    }

    std::mutex m_userLock;
    QString lastUser;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace synctest
