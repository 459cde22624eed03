#include "platform/net/BlockingSocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace net {

namespace {
constexpr int SliceMs = 100;

qint64 NowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

QByteArray CertificateFingerprint(const QSslCertificate& certificate)
{
    return certificate.digest(QCryptographicHash::Sha256).toHex();
}

BlockingSocket::BlockingSocket() = default;
BlockingSocket::~BlockingSocket()
{
    close();
}

bool BlockingSocket::connectTo(const QString& host, quint16 port, const ClientSecurity& security, int timeoutMs,
                               QString* error)
{
    close();
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        close();
        return false;
    };
    if (!security.plain && security.pinnedSha256.isEmpty())
        return fail(QStringLiteral("No pinned server certificate"));
    QSslSocket* ssl = nullptr;
    if (security.plain) {
        m_socket = std::make_unique<QTcpSocket>();
    } else {
        auto made = std::make_unique<QSslSocket>();
        QSslConfiguration config = made->sslConfiguration();
        config.setProtocol(QSsl::TlsV1_2OrLater);
        // The chain is not checked against public authorities: the server is
        // known by its pinned certificate, checked below before any use.
        config.setPeerVerifyMode(QSslSocket::QueryPeer);
        made->setSslConfiguration(config);
        made->setPeerVerifyName(host);
        ssl = made.get();
        m_socket = std::move(made);
    }
    const bool viaProxy = !security.proxy.host.isEmpty();
    m_socket->connectToHost(viaProxy ? security.proxy.host : host, viaProxy ? security.proxy.port : port);
    // In short waits, so that a cancel (the program closing) is seen at once.
    const qint64 connectDeadline = NowMs() + timeoutMs;
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_cancel && m_cancel->load())
            return fail(QStringLiteral("Cancelled"));
        const qint64 left = connectDeadline - NowMs();
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            return fail(m_socket->errorString());
        if (left <= 0)
            return fail(QStringLiteral("Socket operation timed out"));
        m_socket->waitForConnected(int(std::min<qint64>(SliceMs, left)));
    }
    if (viaProxy) {
        const int readTimeout = m_readTimeoutMs;
        m_readTimeoutMs = timeoutMs;
        try {
            if (security.proxy.authenticate)
                socks5Handshake(host, port, security.proxy);
            else
                socks4Handshake(host, port, security.proxy);
        } catch (const NetError& e) {
            m_readTimeoutMs = readTimeout;
            return fail(e.message());
        }
        m_readTimeoutMs = readTimeout;
    }
    if (!ssl)
        return true;
    ssl->startClientEncryption();
    const qint64 deadline = NowMs() + timeoutMs;
    while (!ssl->isEncrypted()) {
        if (m_cancel && m_cancel->load())
            return fail(QStringLiteral("Cancelled"));
        if (NowMs() > deadline || ssl->state() != QAbstractSocket::ConnectedState)
            return fail(ssl->errorString());
        ssl->waitForEncrypted(SliceMs);
    }
    if (CertificateFingerprint(ssl->peerCertificate()) != security.pinnedSha256.toLower())
        return fail(QStringLiteral("The server's certificate is not the pinned one"));
    // Without an event loop the last handshake message may still sit in the
    // socket's buffer: push it out now, so the server need not wait for our
    // first command to finish its side.
    ssl->flush();
    ssl->waitForBytesWritten(SliceMs);
    return true;
}

void BlockingSocket::socks4Handshake(const QString& host, quint16 port, const Socks4Proxy& proxy)
{
    const QHostAddress address(host);
    const bool ipv4 = address.protocol() == QAbstractSocket::IPv4Protocol;
    QByteArray request;
    request += char(4);
    request += char(1); // connect
    request += char(port >> 8);
    request += char(port & 0xff);
    const quint32 ip = ipv4 ? address.toIPv4Address() : 1; // 0.0.0.1: the proxy resolves the name (4a)
    for (int shift = 24; shift >= 0; shift -= 8)
        request += char((ip >> shift) & 0xff);
    request += proxy.userId.toLatin1();
    request += '\0';
    if (!ipv4) {
        request += host.toLatin1();
        request += '\0';
    }
    write(request);
    const QByteArray reply = readExactly(8);
    if (reply.at(1) != char(0x5A))
        throw NetError(NetError::Failed,
                       QStringLiteral("The SOCKS proxy refused the connection (%1)").arg(uchar(reply.at(1))));
}

void BlockingSocket::socks5Handshake(const QString& host, quint16 port, const Socks4Proxy& proxy)
{
    const QByteArray user = proxy.userId.toUtf8();
    const QByteArray password = proxy.password.toUtf8();
    if (user.isEmpty() || user.size() > 255 || password.isEmpty() || password.size() > 255)
        throw NetError(NetError::Failed, QStringLiteral("The SOCKS user name or password is empty or too long"));
    // Greeting: only the user/password method is offered, so a proxy can
    // never fall back to no authentication.
    write(QByteArray("\x05\x01\x02", 3));
    const QByteArray method = readExactly(2);
    if (method.at(0) != char(5) || method.at(1) != char(2))
        throw NetError(NetError::Failed, QStringLiteral("The SOCKS proxy does not accept user and password"));
    QByteArray login;
    login += char(1);
    login += char(user.size());
    login += user;
    login += char(password.size());
    login += password;
    write(login);
    const QByteArray status = readExactly(2);
    if (status.at(1) != char(0))
        throw NetError(NetError::Failed, QStringLiteral("The SOCKS proxy refused the user name or password"));

    QByteArray request("\x05\x01\x00", 3); // connect
    const QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        request += char(1);
        const quint32 ip = address.toIPv4Address();
        for (int shift = 24; shift >= 0; shift -= 8)
            request += char((ip >> shift) & 0xff);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        request += char(4);
        const Q_IPV6ADDR ip = address.toIPv6Address();
        request += QByteArray(reinterpret_cast<const char*>(ip.c), 16);
    } else {
        const QByteArray name = host.toLatin1();
        if (name.isEmpty() || name.size() > 255)
            throw NetError(NetError::Failed, QStringLiteral("The server name is too long for the SOCKS proxy"));
        request += char(3);
        request += char(name.size());
        request += name;
    }
    request += char(port >> 8);
    request += char(port & 0xff);
    write(request);
    const QByteArray head = readExactly(4);
    if (head.at(0) != char(5) || head.at(1) != char(0))
        throw NetError(NetError::Failed,
                       QStringLiteral("The SOCKS proxy refused the connection (%1)").arg(uchar(head.at(1))));
    // The bound address that follows is read and dropped.
    qint64 rest = 0;
    switch (head.at(3)) {
    case 1: rest = 4; break;
    case 4: rest = 16; break;
    case 3: rest = uchar(readExactly(1).at(0)); break;
    default: throw NetError(NetError::Failed, QStringLiteral("The SOCKS proxy gave an unknown address type"));
    }
    readExactly(rest + 2);
}

bool BlockingSocket::accept(qintptr descriptor, const ServerSecurity& security, int timeoutMs, QString* error)
{
    close();
    if (security.plain) {
        m_socket = std::make_unique<QTcpSocket>();
        if (!m_socket->setSocketDescriptor(descriptor)) {
            if (error)
                *error = m_socket->errorString();
            close();
            return false;
        }
        return true;
    }
    auto ssl = std::make_unique<QSslSocket>();
    QSslConfiguration config = ssl->sslConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setLocalCertificate(security.certificate);
    config.setPrivateKey(security.privateKey);
    ssl->setSslConfiguration(config);
    QSslSocket* raw = ssl.get();
    m_socket = std::move(ssl);
    if (!raw->setSocketDescriptor(descriptor)) {
        if (error)
            *error = raw->errorString();
        close();
        return false;
    }
    raw->startServerEncryption();
    // In short waits, so that a stopping server does not wait for a client
    // that never finishes its handshake.
    const qint64 deadline = NowMs() + timeoutMs;
    while (!raw->isEncrypted()) {
        const bool cancelled = m_cancel && m_cancel->load();
        if (cancelled || NowMs() > deadline || raw->state() != QAbstractSocket::ConnectedState) {
            if (error)
                *error = cancelled ? QStringLiteral("Cancelled") : raw->errorString();
            close();
            return false;
        }
        raw->waitForEncrypted(SliceMs);
    }
    return true;
}

bool BlockingSocket::isOpen() const
{
    if (!m_socket)
        return false;
    return m_socket->state() == QAbstractSocket::ConnectedState || m_socket->bytesAvailable() > 0;
}

void BlockingSocket::close()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

QString BlockingSocket::peerAddress() const
{
    return m_socket ? m_socket->peerAddress().toString() : QString();
}

void BlockingSocket::write(const QByteArray& bytes)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        throw NetError(NetError::Closed, QStringLiteral("Connection closed"));
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_socket->write(bytes.constData() + done, bytes.size() - done);
        if (n < 0)
            throw NetError(NetError::Failed, m_socket->errorString());
        done += n;
    }
    const qint64 deadline = NowMs() + std::max(m_readTimeoutMs, 1000);
    while (m_socket->bytesToWrite() > 0) {
        if (m_cancel && m_cancel->load())
            throw NetError(NetError::Cancelled, QStringLiteral("Cancelled"));
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            throw NetError(NetError::Closed, QStringLiteral("Connection closed"));
        if (NowMs() > deadline)
            throw NetError(NetError::TimedOut, QStringLiteral("Write timed out"));
        m_socket->waitForBytesWritten(SliceMs);
    }
}

void BlockingSocket::waitForData(qint64 deadlineMs, const char* what)
{
    if (m_cancel && m_cancel->load())
        throw NetError(NetError::Cancelled, QStringLiteral("Cancelled"));
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        throw NetError(NetError::Closed, QStringLiteral("Connection closed"));
    if (NowMs() > deadlineMs)
        throw NetError(NetError::TimedOut, QStringLiteral("Read timed out (%1)").arg(QLatin1String(what)));
    m_socket->waitForReadyRead(int(std::min<qint64>(SliceMs, std::max<qint64>(deadlineMs - NowMs(), 1))));
}

QByteArray BlockingSocket::readLine(qint64 maxLength)
{
    if (!m_socket)
        throw NetError(NetError::Closed, QStringLiteral("Connection closed"));
    const qint64 deadline = NowMs() + m_readTimeoutMs;
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > maxLength)
            throw NetError(NetError::TooLong, QStringLiteral("Line too long"));
        waitForData(deadline, "line");
    }
    // QIODevice::readLine(maxSize) sets aside maxSize bytes before reading, so a generous limit
    // would cost that much memory on every line: the buffer is sized by what has arrived.
    const qint64 room = std::min(maxLength + 2, m_socket->bytesAvailable() + 1);
    QByteArray line(room, Qt::Uninitialized);
    const qint64 n = m_socket->readLine(line.data(), room);
    line.resize(std::max<qint64>(n, 0));
    if (!line.endsWith('\n'))
        throw NetError(NetError::TooLong, QStringLiteral("Line too long"));
    m_readSinceMark += line.size();
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray BlockingSocket::readExactly(qint64 n)
{
    if (!m_socket)
        throw NetError(NetError::Closed, QStringLiteral("Connection closed"));
    QByteArray out;
    out.reserve(std::min<qint64>(n, 1 << 20)); // a size announced is not yet a size received
    qint64 deadline = NowMs() + m_readTimeoutMs;
    while (out.size() < n) {
        if (m_socket->bytesAvailable() > 0) {
            out += m_socket->read(n - out.size());
            deadline = NowMs() + m_readTimeoutMs; // the time-out counts from the last data
            continue;
        }
        waitForData(deadline, "bytes");
    }
    m_readSinceMark += out.size();
    return out;
}

} // namespace net
