// The background pause counts its holders: a manual pass that ends while the
// import holds the pause leaves the background paused until the import lets
// go too.

#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "sync/CloudSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

class BackgroundPauseTest : public ProgramFixture
{
};

TEST_F(BackgroundPauseTest, AManualPassEndingDuringTheImportLeavesTheBackgroundPaused)
{
    // A peer on loopback that takes the connection and closes it: the pass fails at once.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
    QObject::connect(&peer, &QTcpServer::newConnection, [&peer] {
        while (QTcpSocket* s = peer.nextPendingConnection())
            s->close();
    });
    SyncSettingsSnapshot settings;
    settings.account = QStringLiteral("1234");
    settings.accountSecret = QStringLiteral("secret");
    settings.plainLoopback = true;
    settings.serverHost = QStringLiteral("127.0.0.1");
    settings.serverPort = peer.serverPort();
    settings.connectTimeoutMs = 500;
    settings.readTimeoutMs = 500;
    CloudSync sync(context->data(), context->facade(), root.path(), settings);

    sync.setBackgroundPaused(true); // the import dialog is shown
    ASSERT_TRUE(sync.requestManualPass(false));
    EXPECT_TRUE(sync.backgroundPaused());
    QElapsedTimer waited;
    waited.start();
    while (sync.manualRunning() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(sync.manualRunning());
    EXPECT_TRUE(sync.backgroundPaused());
    sync.setBackgroundPaused(false); // the import dialog closes
    EXPECT_FALSE(sync.backgroundPaused());
    // Lowering it again does not go below nobody holding it.
    sync.setBackgroundPaused(false);
    sync.setBackgroundPaused(true);
    EXPECT_TRUE(sync.backgroundPaused());
}
