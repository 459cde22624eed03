#pragma once
// A TCP or TLS connection used in blocking style from one worker thread
// (QTcpSocket / QSslSocket with their waitFor calls, no event loop). Every
// wait has a time-out; a cancel flag, when given, is checked between short
// waits so that a stopping server or a cancelled transfer never hangs.
//
// TLS clients pin the server: the handshake accepts any certificate chain,
// then the connection is dropped unless the server's certificate has the
// pinned SHA-256 fingerprint. Nothing is sent before that check.

#include "platform/error/Q11Error.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <atomic>
#include <memory>

class QTcpSocket;

namespace net {

class NetError : public Q11Error
{
public:
    enum Kind { Closed, TimedOut, TooLong, Cancelled, Failed };
    NetError(Kind kind, const QString& message) : Q11Error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A SOCKS proxy on the way to the server. Without a password it speaks
// version 4 (4a when the server is given by name), which knows a user id
// only; a proxy that requires a user and password is spoken to in version 5
// with the user/password method, and the connection fails when the proxy
// does not accept that method.
struct Socks4Proxy
{
    QString host;               // empty: no proxy
    quint16 port = 0;
    QString userId;
    bool authenticate = false;  // version 5 with user name and password
    QString password;
};

struct ClientSecurity
{
    bool plain = false;         // plain TCP: only for loopback test servers
    QByteArray pinnedSha256;    // hexadecimal SHA-256 of the server certificate (DER)
    Socks4Proxy proxy;
};

struct ServerSecurity
{
    bool plain = false;
    QSslCertificate certificate;
    QSslKey privateKey;
};

// The lower-case hexadecimal SHA-256 of a certificate, the form pinned in settings.
QByteArray CertificateFingerprint(const QSslCertificate& certificate);

class BlockingSocket
{
public:
    BlockingSocket();
    ~BlockingSocket();
    BlockingSocket(const BlockingSocket&) = delete;
    BlockingSocket& operator=(const BlockingSocket&) = delete;

    // Connects (IPv4 or IPv6 literal or name) and, for TLS, completes the
    // handshake and the pin check. False with a message on any failure.
    bool connectTo(const QString& host, quint16 port, const ClientSecurity& security, int timeoutMs,
                   QString* error = nullptr);
    // Takes an accepted socket descriptor and, for TLS, runs the server handshake.
    bool accept(qintptr descriptor, const ServerSecurity& security, int timeoutMs, QString* error = nullptr);

    bool isOpen() const;
    void close();
    QString peerAddress() const;

    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

    // Writes everything; throws NetError.
    void write(const QByteArray& bytes);
    // One line without its LF and without one CR before it. Throws NetError:
    // Closed when the peer closed before a whole line came, TooLong when more
    // than maxLength bytes came without a line end, TimedOut, Cancelled.
    QByteArray readLine(qint64 maxLength);
    // Exactly n bytes; throws NetError.
    QByteArray readExactly(qint64 n);
    // True when nothing at all was read since the last call to this (for the
    // "closed without any reply" case).
    bool nothingReadSinceMark() const { return m_readSinceMark == 0; }
    void markRead() { m_readSinceMark = 0; }

private:
    void waitForData(qint64 deadlineMs, const char* what);
    void socks4Handshake(const QString& host, quint16 port, const Socks4Proxy& proxy);
    void socks5Handshake(const QString& host, quint16 port, const Socks4Proxy& proxy);

    std::unique_ptr<QTcpSocket> m_socket;
    int m_readTimeoutMs = 10000;
    const std::atomic<bool>* m_cancel = nullptr;
    qint64 m_readSinceMark = 0;
};

} // namespace net
