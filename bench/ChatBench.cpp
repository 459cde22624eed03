// The support chat: a conversation of 500 messages read from our link
// server on loopback and painted (goal: under 1 s), and one repaint of it
// (goal: under 16 ms).
#include "sync/SyncFixture.h"

#include "sync/LinkProtocol.h"
#include "sync/SupportChat.h"
#include "sync/ui/UnitDlgChatOrvane.h"
#include "uikit/ui/UnitFramePaint32.h"

#include "support/GuiBenchmarkMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Times a support conversation read from a running server and painted in the dialog, and then the
// painting alone. World is built once, on first use: it starts a server in a temporary folder,
// posts the conversation over the link as the support account and keeps the endpoint with which
// the practice's account reads it back. Both benchmarks take that World before their timed loop,
// so the set-up is in neither figure.
constexpr int Messages = 500;

struct World
{
    // Declared before the store and the server, so it is destroyed after them and the folder stays
    // in place while they live.
    QTemporaryDir dir;
    std::shared_ptr<server::SqliteServerStore> store;
    std::unique_ptr<server::DataServer> server;
    chat::ChatEndpoint endpoint;

    World()
    {
        store = std::make_shared<server::SqliteServerStore>(dir.filePath(QStringLiteral("server.db")));
        store->createAccount(QStringLiteral("A"), QStringLiteral("secret-of-practice-A-0123456789"));
        store->bindCustomer(QStringLiteral("A"), QStringLiteral("C-1"));
        store->createAccount(QStringLiteral("SOP"), QStringLiteral("secret-of-the-support-desk-0123"));
        server::ServerConfig config;
        config.dataFolder = dir.path();
        config.dataPort = -1;
        // Port 0 lets the system pick a free port, so the real number is asked from linkPort()
        // once the server has started.
        config.linkPort = 0;
        config.security = synctest::Tls().security;
        config.supportAccounts = {QStringLiteral("SOP")};
        server = std::make_unique<server::DataServer>(config, store);
        server->start();
        TxData support;
        support.Security.pinnedSha256 = synctest::Tls().fingerprint;
        support.SinVentanas = true;
        support.Conectar(QStringLiteral("127.0.0.1"), server->linkPort());
        support.EnviarBG(QStringLiteral("|AccedeANube|SOP||secret-of-the-support-desk-0123"));
        auto post = [&](const QString& id, const QString& text) {
            support.EnviarBG(QStringLiteral("|PostLine|") + id + u'|' + wire::EscapeBars(text));
        };
        // This line carries the customer code bound to account A above, and its id is the Ref that
        // the messages name.
        post(QStringLiteral("13000001"), QStringLiteral("|Código:C-1|"));
        // Odd messages carry Saliente:Si: i = 1 gives id 67000001 with it and Fecha 46000.1, i = 2
        // gives id 67000002 without it and Fecha 46000.2.
        for (int i = 1; i <= Messages; ++i)
            post(QString::number(67000000 + i),
                 QStringLiteral("|Ref:13000001|Estado:35000009|Texto:Mensaje número %1 de la conversación con soporte|%2Fecha:%3|")
                     .arg(i)
                     .arg(i % 2 ? QStringLiteral("Saliente:Si|") : QString())
                     .arg(46000 + i * 0.1));
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = server->linkPort();
        endpoint.security.pinnedSha256 = synctest::Tls().fingerprint;
        endpoint.account = QStringLiteral("A");
        endpoint.accountSecret = QStringLiteral("secret-of-practice-A-0123456789");
        endpoint.customerCode = QStringLiteral("C-1");
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_Read500AndPaint(benchmark::State& state)
{
    World& world = TheWorld();
    const chat::ChatEndpoint e = world.endpoint;
    TDlgChatOrvane dlg([e] { return e; });
    // Stopping the dialog's timer keeps its work out of the measured time.
    dlg.Timer1.stop();
    dlg.resize(520, 560);
    dlg.show();
    for (auto _ : state) {
        chat::SupportChatClient client(world.endpoint);
        dlg.Chat = client.ReadConversation();
        dlg.Fpt->ImaBitmapResize();
        // The set-up posts 501 lines, but the one with the customer code is no message, so a full
        // reading has exactly 500.
        if (dlg.Chat.size() != Messages)
            state.SkipWithError("the conversation was not read");
    }
    state.counters["messages"] = Messages;
}
// Real time, because the CPU time of the reading thread would leave out its wait for the server.
BENCHMARK(BM_Read500AndPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Repaint500(benchmark::State& state)
{
    World& world = TheWorld();
    const chat::ChatEndpoint e = world.endpoint;
    TDlgChatOrvane dlg([e] { return e; });
    dlg.Timer1.stop();
    dlg.resize(520, 560);
    dlg.show();
    // Read once, outside the loop, so that the loop times the painting alone.
    dlg.Chat = chat::SupportChatClient(world.endpoint).ReadConversation();
    for (auto _ : state)
        dlg.Fpt->ImaBitmapResize();
    state.counters["messages"] = double(dlg.Chat.size());
}
BENCHMARK(BM_Repaint500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
