// The link server with logins bound to their practice's customer code: such
// a login sees and writes only its own customer record and chat messages; a
// support login sees every customer.

#include "SyncFixture.h"

#include "sync/LinkProtocol.h"

using namespace synctest;

namespace {

const QString SecretA = QStringLiteral("secret-of-practice-A-0123456789");
const QString SecretB = QStringLiteral("secret-of-practice-B-0123456789");
const QString SecretSupport = QStringLiteral("secret-of-the-support-desk-0123");

class LinkBindingTest : public ::testing::Test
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
        server::ServerConfig config;
        config.dataFolder = dir.path();
        config.dataPort = -1;
        config.linkPort = 0;
        config.security = Tls().security;
        config.supportAccounts = {QStringLiteral("SOP")};
        server = std::make_unique<server::DataServer>(config, store);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();

        support = login(QStringLiteral("SOP"), SecretSupport);
        post(*support, QStringLiteral("13000001"), QStringLiteral("|Código:C-1|Nombre:Clínica Uno|"));
        post(*support, QStringLiteral("13000002"), QStringLiteral("|Código:C-2|Nombre:Clínica Dos|"));
        post(*support, QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:para uno|Saliente:Si|"));
        post(*support, QStringLiteral("67000002"), QStringLiteral("|Ref:13000002|Texto:para dos|Saliente:Si|"));
    }
    void TearDown() override { server->stop(); }

    std::unique_ptr<TxData> login(const QString& account, const QString& secret)
    {
        auto c = std::make_unique<TxData>();
        c->Security.pinnedSha256 = Tls().fingerprint;
        c->SinVentanas = true;
        EXPECT_TRUE(c->Conectar(QStringLiteral("127.0.0.1"), server->linkPort()));
        EXPECT_TRUE(c->EnviarBG(QStringLiteral("|AccedeANube|") + account + QStringLiteral("||") + secret)
                        .startsWith(QStringLiteral("Ok|AccedeANube")));
        return c;
    }
    static QString post(TxData& c, const QString& id, const QString& text)
    {
        return c.EnviarBG(QStringLiteral("|PostLine|") + id + u'|' + wire::EscapeBars(text));
    }
    static QString list(TxData& c, const QString& from, const QString& to, const QString& filter = {})
    {
        return wire::Field(c.EnviarBG(QStringLiteral("|GetList|") + from + u'|' + to + u'|' + filter
                                      + QStringLiteral("|Id|||||0|")),
                           3);
    }

    QTemporaryDir dir;
    std::shared_ptr<server::ServerStore> store;
    std::unique_ptr<server::DataServer> server;
    std::unique_ptr<TxData> support;
};

TEST_F(LinkBindingTest, ABoundLoginSeesOnlyItsCustomerAndItsChat)
{
    auto a = login(QStringLiteral("A"), SecretA);
    // The customer record by its code: its own, never another's.
    EXPECT_EQ(list(*a, QStringLiteral("13000001"), QStringLiteral("13999999"), QStringLiteral("<124>Código:C-1<124>")),
              QStringLiteral("13000001."));
    EXPECT_EQ(list(*a, QStringLiteral("13000001"), QStringLiteral("13999999"), QStringLiteral("<124>Código:C-2<124>")),
              QString());
    EXPECT_EQ(list(*a, QStringLiteral("13000001"), QStringLiteral("13999999")), QStringLiteral("13000001."));
    // The chat: only the messages whose Ref is its customer record, even
    // when it asks for another's Ref.
    EXPECT_EQ(list(*a, QStringLiteral("67000001"), QStringLiteral("67999999")), QStringLiteral("67000001."));
    EXPECT_EQ(list(*a, QStringLiteral("67000001"), QStringLiteral("67999999"), QStringLiteral("<124>Ref:13000002<124>")),
              QString());
    EXPECT_TRUE(a->EnviarBG(QStringLiteral("|GetLine|67000002")).startsWith(QStringLiteral("Error|GetLine|")));
    EXPECT_TRUE(a->EnviarBG(QStringLiteral("|GetLine|13000002")).startsWith(QStringLiteral("Error|GetLine|")));
    EXPECT_TRUE(a->EnviarBG(QStringLiteral("|GetLine|67000001")).contains(QStringLiteral("para uno")));

    // Writing: its own new messages and its own read marks only.
    EXPECT_EQ(post(*a, QStringLiteral("67000003"), QStringLiteral("|Ref:13000001|Texto:hola|")),
              QStringLiteral("Ok|PostLine|67000003"));
    EXPECT_EQ(post(*a, QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:para uno|Estado:35000009|")),
              QStringLiteral("Ok|PostLine|67000001"));
    struct Case
    {
        const char* id;
        const char* text;
    };
    for (const Case& c : {Case{"67000004", "|Ref:13000002|Texto:suplantado|"},  // another's Ref
                          Case{"67000002", "|Ref:13000001|Texto:robado|"},      // another's message
                          Case{"13000002", "|Código:C-1|"},                      // a customer record
                          Case{"13000001", "|Código:C-1|Nombre:cambiado|"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(post(*a, QLatin1String(c.id), QString::fromUtf8(c.text)).startsWith(QStringLiteral("Error|PostLine|")));
    }
    EXPECT_TRUE(support->EnviarBG(QStringLiteral("|GetLine|67000002")).contains(QStringLiteral("para dos")));
    EXPECT_TRUE(support->EnviarBG(QStringLiteral("|GetLine|13000001")).contains(QStringLiteral("Clínica Uno")));

    // The other practice sees its own and nothing of the first.
    auto b = login(QStringLiteral("B"), SecretB);
    EXPECT_EQ(list(*b, QStringLiteral("67000001"), QStringLiteral("67999999")), QStringLiteral("67000002."));
    // Support sees every customer and message.
    EXPECT_EQ(list(*support, QStringLiteral("67000001"), QStringLiteral("67999999")),
              QStringLiteral("67000001.67000002.67000003."));
    EXPECT_EQ(list(*support, QStringLiteral("13000001"), QStringLiteral("13999999")),
              QStringLiteral("13000001.13000002."));
}

TEST_F(LinkBindingTest, ABoundLoginWhoseCustomerIsMissingSeesNothing)
{
    store->bindCustomer(QStringLiteral("A"), QStringLiteral("C-9"));
    auto a = login(QStringLiteral("A"), SecretA);
    EXPECT_EQ(list(*a, QStringLiteral("13000001"), QStringLiteral("13999999")), QString());
    EXPECT_EQ(list(*a, QStringLiteral("67000001"), QStringLiteral("67999999")), QString());
    EXPECT_TRUE(post(*a, QStringLiteral("67000005"), QStringLiteral("|Ref:-1|Texto:x|")).startsWith(QStringLiteral("Error|")));
}

} // namespace
