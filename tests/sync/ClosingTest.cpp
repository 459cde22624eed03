// Closing the program while a synchronisation worker waits on a server that
// does not answer: the worker's connection is cancelled and closing goes on,
// long before the worker's read time-out.

#include "SyncFixture.h"

#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "sync/CloudSync.h"
#include "sync/SyncRules.h"

#include <chrono>

using namespace synctest;

namespace {

TEST(SyncClosing, ClosingCancelsAWorkerWaitingOnTheServer)
{
    std::promise<void> asked;
    auto askedNow = asked.get_future();
    ScriptedPeer silent([&](net::BlockingSocket& s) {
        s.readLine(1 << 20); // the first command of the pass
        asked.set_value();
        // No answer: wait until the client goes away.
        s.setReadTimeout(60000);
        try {
            s.readLine(1 << 20);
        } catch (...) {
        }
    });

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    AccessLog log(AccessLog::FileNameFor(root.path(), QStringLiteral("CIERRE")));
    ModuleHooks hooks;
    RecordFacade facade(data, log, hooks, root.path());
    SyncSettingsSnapshot s;
    s.account = QStringLiteral("CIERRE");
    s.plainLoopback = true;
    s.serverHost = QStringLiteral("127.0.0.1");
    s.serverPort = silent.port;
    s.pcid = syncrules::PcId(QStringLiteral("A"), root.path());
    s.readTimeoutMs = 60000; // far longer than any closing may take
    auto sync = std::make_unique<CloudSync>(data, facade, root.path(), s, [](std::function<void()>) {});
    ASSERT_TRUE(sync->requestManualPass(false));
    ASSERT_EQ(askedNow.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    auto closing = std::async(std::launch::async, [&] { sync.reset(); });
    EXPECT_EQ(closing.wait_for(std::chrono::seconds(3)), std::future_status::ready)
        << "closing waited for the server's reply";
}

} // namespace
