// The update check's revision query against scripted TLS line servers and our
// own server's link role, all on 127.0.0.1.
#include "core/Scramblers.h"
#include "sync/SetupRevisionQuery.h"

#include "SyncFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <atomic>

using namespace synctest;

namespace {

// The first test repeats this pattern, escaped, in the regular expression it holds the request
// against, so the two change together.
const QString Pattern = QStringLiteral("Q11Setup.11.*");

// A TLS peer with the test certificate that runs a script on the one
// connection it accepts.
class TlsScriptedPeer
{
public:
    // With `hold` the connection stays open after the script until the peer
    // is destroyed (a server that goes silent).
    explicit TlsScriptedPeer(std::function<void(net::BlockingSocket&)> script, bool hold = false)
    {
        // The promise is shared because the thread may still be inside set_value when the
        // constructor returns. The constructor waits for the port, so a client can connect as soon
        // as the object exists.
        auto ready = std::make_shared<std::promise<quint16>>();
        auto bound = ready->get_future();
        m_thread = std::thread([this, script, ready, hold] {
            OneConnectionListener listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            // A test whose client never connects still ends: after five seconds the thread
            // returns, and the destructor's join with it.
            if (!listener.waitForNewConnection(5000) || listener.descriptor < 0)
                return;
            net::BlockingSocket socket;
            if (!socket.accept(listener.descriptor, Tls().security, 5000))
                return;
            socket.setReadTimeout(5000);
            // A script throws when its client hangs up early, for example over a read timeout. An
            // exception leaving a thread's function would terminate the whole test program.
            try {
                script(socket);
            } catch (...) {
            }
            // The socket lives on this thread's stack, so the connection closes as soon as this
            // loop ends.
            while (hold && !m_release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        port = bound.get();
    }
    ~TlsScriptedPeer()
    {
        // Set before the join, otherwise a peer with `hold` would never leave its loop and the
        // join would hang.
        m_release = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    quint16 port = 0;

private:
    std::atomic<bool> m_release{false};
    std::thread m_thread;
};

// Pins the test certificate. Tests that open a raw socket pass port 0 and use just the `security`
// part.
SetupRevisionEndpoint Endpoint(quint16 port, int readTimeoutMs = 3000)
{
    SetupRevisionEndpoint e;
    e.host = QStringLiteral("127.0.0.1");
    e.port = port;
    e.security.pinnedSha256 = Tls().fingerprint;
    e.readTimeoutMs = readTimeoutMs;
    return e;
}

// A peer that reads the request and answers with `reply` (scrambled unless raw).
QString AskPeer(const QByteArray& reply, bool scramble, QString* error, QString* request = nullptr)
{
    auto seen = std::make_shared<QString>();
    QString name;
    {
        // The inner block makes the peer's destructor join its thread before `seen` is read, so
        // the two threads never touch the string at once.
        TlsScriptedPeer peer([&, seen](net::BlockingSocket& s) {
            *seen = ScrambleLinkText(QString::fromUtf8(s.readLine(4096)), 1);
            // Only a scrambled reply gets a line end added. A raw one goes out byte for byte,
            // which lets a case send a line that never ends.
            s.write(scramble ? ScrambleLinkText(QString::fromUtf8(reply), 0).toUtf8() + "\r\n" : reply);
        });
        name = QuerySetupRevision(Endpoint(peer.port), Pattern, error);
    }
    if (request)
        *request = *seen;
    return name;
}

} // namespace

TEST(SetupRevisionQuery, AnswersOfAScriptedServer)
{
    QString error;
    QString request;
    EXPECT_EQ(AskPeer("Q11_ABCD|Ok|GetLastSetupRevision|Q11Setup.11.2.10.3.exe", true, &error, &request),
              QStringLiteral("Q11Setup.11.2.10.3.exe"));
    EXPECT_TRUE(error.isEmpty());
    // The four letters after Q11_ are left open, so Q11_WXYZ|GetLastSetupRevision|Q11Setup.11.*
    // would match too.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Q11_[A-Z]{4}\\|GetLastSetupRevision\\|Q11Setup\\.11\\.\\*$"))
                    .match(request)
                    .hasMatch())
        << request.toStdString();

    // Each reply must give an empty name and an error naming the command that was asked. The last
    // two have no line end: one breaks off when the peer closes, the other runs to 65536 bytes.
    struct Case
    {
        const char* what;
        QByteArray reply;
        bool scramble;
    } failures[] = {
        {"garbage", "%%%%garbage%%%%\r\n", false},
        {"wrong command", "Q11_ABCD|Ok|GetNowUTC|46000", true},
        {"error reply", "Q11_ABCD|Error|GetLastSetupRevision|No setup", true},
        {"a name with a folder", "Q11_ABCD|Ok|GetLastSetupRevision|/tmp/Q11Setup.11.2.10.3.exe", true},
        {"half a line", ScrambleLinkText(QStringLiteral("Q11_ABCD|Ok|GetLast"), 0).toUtf8(), false},
        {"an oversized line", QByteArray(64 * 1024, 'A'), false},
    };
    for (const Case& c : failures) {
        // Cleared so that the message of the case before cannot satisfy the checks of this one.
        error.clear();
        EXPECT_EQ(AskPeer(c.reply, c.scramble, &error), QString()) << c.what;
        EXPECT_TRUE(error.contains(QStringLiteral("GetLastSetupRevision"))) << c.what << ": " << error.toStdString();
        // The reply that names GetNowUTC must be reported under the command asked, not under the
        // one the server named.
        EXPECT_FALSE(error.contains(QStringLiteral("GetNowUTC: "))) << c.what;
    }
}

TEST(SetupRevisionQuery, NoServerAndAPinMismatchGiveNothing)
{
    QString error;
    // A closed port.
    quint16 closed = 0;
    {
        // Listening on port 0 gets a free port from the system, and leaving the block closes it
        // again, so nothing listens there when the query runs.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    EXPECT_EQ(QuerySetupRevision(Endpoint(closed), Pattern, &error), QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("No Conection to 127.0.0.1:"))) << error.toStdString();

    std::atomic<bool> reached{false};
    {
        TlsScriptedPeer peer([&](net::BlockingSocket& s) {
            s.readLine(4096);
            // Reached only if readLine returns without throwing, so the flag stays false when the
            // client drops the connection before sending its request.
            reached = true;
        });
        SetupRevisionEndpoint e = Endpoint(peer.port);
        // As long as a SHA-256 in hex, but not the fingerprint of the test certificate.
        e.security.pinnedSha256 = QByteArray(64, 'a');
        EXPECT_EQ(QuerySetupRevision(e, Pattern, &error), QString());
    }
    EXPECT_FALSE(reached.load()); // nothing is sent to a server with another certificate

    SetupRevisionEndpoint none;
    EXPECT_EQ(QuerySetupRevision(none, Pattern, &error), QString());
}

TEST(SetupRevisionQuery, ASilentServerDoesNotHoldTheAskingThread)
{
    // With `hold` the peer reads the request and then keeps the connection open, so the client has
    // to run into its own 300 ms read timeout instead of seeing a close.
    TlsScriptedPeer peer([](net::BlockingSocket& s) { s.readLine(4096); }, true);
    LinkSetupRevisionSource source([&] { return Endpoint(peer.port, 300); });
    QObject guard;
    bool answered = false;
    // Starts non-empty, so the later check proves that the callback delivered an empty name.
    QString name = QStringLiteral("unset");
    source.ask(Pattern, &guard, [&](const QString& n) {
        answered = true;
        name = n;
    });
    // The question is out; the caller goes on and hears the answer later.
    EXPECT_FALSE(answered);
    // The callback is awaited by running this thread's events. Ten seconds is far above the 300 ms
    // timeout and only bounds a failing run.
    QDeadlineTimer deadline(10000);
    while (!answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(answered);
    EXPECT_EQ(name, QString());
    EXPECT_TRUE(source.lastError().contains(QStringLiteral("GetLastSetupRevision"))) << source.lastError().toStdString();
}

TEST(SetupRevisionQuery, AnAnswerForAGoneAskerIsDropped)
{
    TlsScriptedPeer peer([](net::BlockingSocket& s) {
        s.readLine(4096);
        s.write(ScrambleLinkText(QStringLiteral("Q11_ABCD|Ok|GetLastSetupRevision|Q11Setup.11.2.10.3.exe"), 0).toUtf8()
                + "\r\n");
    });
    // Declared before the source because the callback holds a reference to it.
    bool called = false;
    {
        LinkSetupRevisionSource source([&] { return Endpoint(peer.port); });
        auto guard = std::make_unique<QObject>();
        source.ask(Pattern, guard.get(), [&](const QString&) { called = true; });
        // The asker goes while the question may still be under way. Once the source has ended its
        // worker, the events are run one more time, so a call left in the queue would show up in
        // `called`.
        guard.reset();
    } // the source waits for its worker
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

class LinkRoleRevision : public ServerTest
{
};

TEST_F(LinkRoleRevision, TheServerAnswersFromItsAnnouncementWithoutLogin)
{
    QFile announcement(dir.filePath(QStringLiteral("setup-revisions.txt")));
    ASSERT_TRUE(announcement.open(QIODevice::WriteOnly));
    // The order must be by number: 2.10.3 is newer than 2.9.3, though as text "2.9" sorts after
    // "2.10". The Lite line has higher numbers still and must not win for the Setup pattern.
    announcement.write("Q11Setup.11.2.9.3.exe\nQ11Setup.11.2.10.3.exe\nQ11Lite.11.9.9.9.exe\n");
    announcement.close();

    QString error;
    EXPECT_EQ(QuerySetupRevision(Endpoint(server->linkPort()), Pattern, &error),
              QStringLiteral("Q11Setup.11.2.10.3.exe"))
        << error.toStdString();
    EXPECT_EQ(QuerySetupRevision(Endpoint(server->linkPort()), QStringLiteral("Q11Lite.11.*"), &error),
              QStringLiteral("Q11Lite.11.9.9.9.exe"));
    EXPECT_EQ(QuerySetupRevision(Endpoint(server->linkPort()), QStringLiteral("Nothing.11.*"), &error), QString());

    // An account command on the same role, without a login, is still refused.
    net::BlockingSocket s;
    ASSERT_TRUE(s.connectTo(QStringLiteral("127.0.0.1"), server->linkPort(), Endpoint(0).security, 3000));
    s.setReadTimeout(3000);
    s.write(ScrambleLinkText(QStringLiteral("Q11_ABCD|GetLine|1"), 0).toUtf8() + "\r\n");
    const QString reply = ScrambleLinkText(QString::fromUtf8(s.readLine(4096)), 1);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Q11_ABCD|Error|GetLine|"))) << reply.toStdString();
    // The data role does not answer it before a login either.
    net::BlockingSocket d;
    ASSERT_TRUE(d.connectTo(QStringLiteral("127.0.0.1"), server->dataPort(), Endpoint(0).security, 3000));
    d.setReadTimeout(3000);
    // On the data role the command follows Q11_A directly, without the bar that the link role has
    // after its four letters.
    d.write(ScrambleLinkText(QStringLiteral("Q11_AGetLastSetupRevision|") + Pattern, 0).toUtf8() + "\r\n");
    const QString dataReply = ScrambleLinkText(QString::fromUtf8(d.readLine(4096)), 1);
    EXPECT_TRUE(dataReply.contains(QStringLiteral("Error|GetLastSetupRevision|"))) << dataReply.toStdString();
}
