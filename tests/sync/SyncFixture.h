#pragma once
// Our server on ephemeral loopback ports over TLS, with a certificate made
// for the test run by the openssl tool, and clients pinned to it. A scripted
// plain peer stands in for a server that answers wrongly.

#include "platform/net/BlockingSocket.h"
#include "sync/TxData.h"
#include "sync/server/DataServer.h"
#include "StoreKinds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace synctest {

inline const QString Account = QStringLiteral("1234");
inline const QString Secret = QStringLiteral("s3cret-of-account-1234-for-tests");

struct TestTls
{
    QString certFile;
    QString keyFile;
    net::ServerSecurity security;
    QByteArray fingerprint;
};

// One certificate for the whole test program.
inline const TestTls& Tls()
{
    static QTemporaryDir dir;
    static const TestTls tls = [] {
        TestTls t;
        t.certFile = dir.filePath(QStringLiteral("cert.pem"));
        t.keyFile = dir.filePath(QStringLiteral("key.pem"));
        const int rc = QProcess::execute(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), t.keyFile, QStringLiteral("-out"), t.certFile, QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
        if (rc != 0)
            throw std::runtime_error("openssl could not make the test certificate");
        QFile cert(t.certFile);
        QFile key(t.keyFile);
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        t.security.certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
        t.security.privateKey = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
        t.fingerprint = net::CertificateFingerprint(t.security.certificate);
        return t;
    }();
    return tls;
}

// Our data server over TLS on a free loopback port, its store in `folder`
// holding the tests' account.
struct TlsServer
{
    std::shared_ptr<server::ServerStore> store;
    std::unique_ptr<server::DataServer> server;
};
inline TlsServer StartTlsServer(const QString& folder)
{
    TlsServer s;
    s.store = MakeTestStore(folder);
    s.store->createAccount(Account, Secret);
    server::ServerConfig config;
    config.dataFolder = folder;
    config.security = Tls().security;
    s.server = std::make_unique<server::DataServer>(config, s.store);
    s.server->start();
    return s;
}

class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override { startServer(); }
    void TearDown() override
    {
        if (server)
            server->stop();
    }

    void startServer()
    {
        ASSERT_TRUE(dir.isValid());
        store = MakeTestStore(dir.path());
        store->createAccount(Account, Secret);
        server::ServerConfig config;
        config.dataFolder = dir.path();
        config.dataPort = 0;
        config.linkPort = 0;
        config.security = Tls().security;
        config.idleTimeoutMs = 20000;
        server = std::make_unique<server::DataServer>(config, store);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
    }

    std::unique_ptr<TxData> client(bool login = true, quint16 port = 0)
    {
        auto c = std::make_unique<TxData>();
        c->Security.pinnedSha256 = Tls().fingerprint;
        c->AccountSecret = Secret;
        c->Dir2Log = dir.path() + u'/';
        c->SinVentanas = true;
        EXPECT_TRUE(c->Conectar(QStringLiteral("127.0.0.1"), port ? port : server->dataPort()));
        if (login) {
            EXPECT_TRUE(c->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")))
                << c->LastErrorMessage.toStdString();
        }
        return c;
    }

    QString accountFile(const QString& relative) const
    {
        return dir.filePath(QStringLiteral("accounts/") + Account + QStringLiteral("/files/") + relative);
    }

    QTemporaryDir dir;
    std::shared_ptr<server::ServerStore> store;
    std::unique_ptr<server::DataServer> server;
};

// A listener that keeps the descriptor of the connection it accepts.
class OneConnectionListener : public QTcpServer
{
public:
    qintptr descriptor = -1;

protected:
    void incomingConnection(qintptr d) override { descriptor = d; }
};

// A plain loopback peer that runs a script on the one connection it accepts.
class ScriptedPeer
{
public:
    explicit ScriptedPeer(std::function<void(net::BlockingSocket&)> script)
    {
        auto ready = std::make_shared<std::promise<quint16>>();
        auto bound = ready->get_future();
        m_thread = std::thread([script, ready] {
            OneConnectionListener listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            if (!listener.waitForNewConnection(5000) || listener.descriptor < 0)
                return;
            net::BlockingSocket socket;
            net::ServerSecurity plain;
            plain.plain = true;
            if (!socket.accept(listener.descriptor, plain, 5000))
                return;
            socket.setReadTimeout(5000);
            try {
                script(socket);
            } catch (...) {
            }
        });
        port = bound.get();
    }
    ~ScriptedPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    quint16 port = 0;

private:
    std::thread m_thread;
};

inline std::unique_ptr<TxData> PlainClient(quint16 port)
{
    auto c = std::make_unique<TxData>();
    c->Security.plain = true;
    c->SinVentanas = true;
    c->ReadTimeoutMs = 3000;
    EXPECT_TRUE(c->Conectar(QStringLiteral("127.0.0.1"), port));
    return c;
}

// The data port a started q11-server prints on its first line
// ("LISTENING data=N link=M"); 0 when it ends or says nothing in time.
inline quint16 ListeningPort(QProcess& process)
{
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    const auto match = QRegularExpression(QStringLiteral("LISTENING data=(\\d+)")).match(QString::fromLatin1(out));
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

} // namespace synctest
