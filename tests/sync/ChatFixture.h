#pragma once
// Our link server on loopback over TLS for the support chat's tests: a
// practice's login "A" bound to customer code C-1, another practice "B" bound
// to C-2, and a support login "SOP" that sees everything.

#include "SyncFixture.h"

#include "core/RecordText.h"
#include "sync/LinkProtocol.h"
#include "sync/SupportChat.h"

namespace synctest {

using chat::ChatEndpoint;

inline const QString SecretA = QStringLiteral("secret-of-practice-A-0123456789");
inline const QString SecretB = QStringLiteral("secret-of-practice-B-0123456789");
inline const QString SecretSupport = QStringLiteral("secret-of-the-support-desk-0123");

class ChatServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = synctest::MakeTestStore(dir.path());
        store->createAccount(QStringLiteral("A"), SecretA);
        store->bindCustomer(QStringLiteral("A"), QStringLiteral("C-1"));
        store->createAccount(QStringLiteral("B"), SecretB);
        store->bindCustomer(QStringLiteral("B"), QStringLiteral("C-2"));
        store->createAccount(QStringLiteral("SOP"), SecretSupport);
        startServer(0);
        support = std::make_unique<TxData>();
        support->Security.pinnedSha256 = Tls().fingerprint;
        support->SinVentanas = true;
        ASSERT_TRUE(support->Conectar(QStringLiteral("127.0.0.1"), port));
        ASSERT_TRUE(support->EnviarBG(QStringLiteral("|AccedeANube|SOP||") + SecretSupport)
                        .startsWith(QStringLiteral("Ok|")));
        post(QStringLiteral("13000001"), QStringLiteral("|Código:C-1|Nombre:Clínica Uno|"));
        post(QStringLiteral("13000002"), QStringLiteral("|Código:C-2|Nombre:Clínica Dos|"));
    }
    void TearDown() override
    {
        if (server)
            server->stop();
    }

    void startServer(int linkPort)
    {
        server::ServerConfig config;
        config.dataFolder = dir.path();
        config.dataPort = -1;
        config.linkPort = linkPort;
        config.security = Tls().security;
        config.supportAccounts = {QStringLiteral("SOP")};
        server = std::make_unique<server::DataServer>(config, store);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        port = server->linkPort();
    }

    ChatEndpoint endpoint(const QString& account = QStringLiteral("A"), const QString& secret = SecretA,
                          const QString& code = QStringLiteral("C-1")) const
    {
        ChatEndpoint e;
        e.host = QStringLiteral("127.0.0.1");
        e.port = port;
        e.security.pinnedSha256 = Tls().fingerprint;
        e.account = account;
        e.accountSecret = secret;
        e.customerCode = code;
        return e;
    }
    void post(const QString& id, const QString& text)
    {
        ASSERT_TRUE(support->EnviarBG(QStringLiteral("|PostLine|") + id + u'|' + wire::EscapeBars(text))
                        .startsWith(QStringLiteral("Ok|")));
    }
    QString line(const QString& id)
    {
        return wire::UnescapeBars(wire::Field(support->EnviarBG(QStringLiteral("|GetLine|") + id), 4));
    }
    QStringList chatIds()
    {
        return wire::Field(support->EnviarBG(QStringLiteral("|GetList|67000001|67999999||Id|||||0|")), 3)
            .split(u'.', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    std::shared_ptr<server::ServerStore> store;
    std::unique_ptr<server::DataServer> server;
    quint16 port = 0;
    std::unique_ptr<TxData> support;
};

} // namespace synctest
