#pragma once
// Our data server and link server: one listening port per role, one thread
// per connection that reads a command in its framing, runs it through the
// dispatcher and writes the reply. Connections run over TLS; plain TCP is
// accepted only when the server listens on a loopback address and was
// started with the explicit test option.

#include "platform/net/BlockingSocket.h"
#include "sync/server/Dispatcher.h"

#include <QHostAddress>

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace server {

struct ServerConfig
{
    QString dataFolder;
    QHostAddress address = QHostAddress::LocalHost;
    int dataPort = 0;                 // 0: any free port; -1: no data server
    int linkPort = -1;                // 0: any free port; -1: no link server
    net::ServerSecurity security;
    bool allowPlainLoopback = false;  // tests only, and only on a loopback address
    int idleTimeoutMs = 300000;        // a logged-in connection without a command
    int handshakeTimeoutMs = 10000;
    int loginDeadlineMs = 10000;       // from the connection to its login
    int maxConnections = 256;
    // Connections not logged in yet: in all, and from one address. A new
    // connection beyond these pushes out the oldest one not logged in (of
    // the address that holds most), so a flood keeps neither the room of
    // logged-in clients nor the way in for a client about to log in.
    int maxPending = 64;
    int maxPendingPerAddress = 16;
    int maxPerAddress = 128;           // all connections of one address
    int transferExpirySeconds = 600;
    int maxTransfersPerAccount = 16;
    // Payloads being read or worked on at once, server-wide; a sender waits
    // for room up to payloadWaitMs and is then refused.
    qint64 payloadBudgetBytes = qint64(256) * 1024 * 1024;
    int payloadWaitMs = 30000;
    LoginThrottleLimits loginThrottle;
    // Link logins that see every customer and chat record (support staff).
    QStringList supportAccounts;
    // Secret checks running at once (each an Argon2id hash holding 19 MiB
    // while it runs); further logins wait in line, and the memory of ended
    // checks goes back to the system.
    int maxSecretChecks = 4;
    // Tests: serves the delay of a throttled login instead of sleeping it.
    std::function<void(int ms)> loginPause;
    // The server's memory limit, from the limits above: the payload budget
    // (256 MiB) + maxSecretChecks x 19 MiB (76 MiB) + the records a command
    // reads from the store + about 100 KiB of buffers per open connection
    // (maxConnections: 256, about 26 MiB): under 400 MiB above the idle
    // server's 25 MiB, whatever the number of clients or failed logins.
};

// What the server has met since it started.
struct ServerFigures
{
    int open = 0;                 // connections held now
    int peakOpen = 0;
    qint64 accepted = 0;
    qint64 pushedOut = 0;         // not logged in, pushed out by newer ones
    qint64 refused = 0;           // refused at once (no room and no one to push out)
    qint64 loginDeadlineMissed = 0;
    qint64 transfersRefused = 0;  // beyond an account's open transfers
    qint64 payloadsWaited = 0;
    qint64 payloadsRefused = 0;
    qint64 peakPayloadBytes = 0;  // in flight at once
};

class DataServer
{
public:
    DataServer(const ServerConfig& config, std::shared_ptr<ServerStore> store);
    ~DataServer();

    bool start(QString* error = nullptr);
    void stop();
    quint16 dataPort() const { return m_dataPort; }
    quint16 linkPort() const { return m_linkPort; }
    Dispatcher& dispatcher() { return m_dispatcher; }
    int openConnections() const { return m_open.load(); }
    ServerFigures figures() const;

private:
    struct Listener;
    struct Worker;
    bool startListener(Role role, int port, quint16* bound, QString* error);
    void admit(qintptr descriptor, Role role);
    bool makeRoom(const QString& address);
    void serve(Worker& worker, qintptr descriptor, Role role);
    void handle(net::BlockingSocket& socket, Session& session, Worker& worker);
    QByteArray readPayload(net::BlockingSocket& socket, qint64 n, Worker& worker, bool* admitted);
    bool reservePayload(qint64 n, Worker& worker);
    void releasePayload(qint64 n);
    void reapFinished();

    ServerConfig m_config;
    Dispatcher m_dispatcher;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_open{0};
    quint16 m_dataPort = 0;
    quint16 m_linkPort = 0;
    std::list<std::unique_ptr<Listener>> m_listeners;
    mutable std::mutex m_workersLock;
    std::list<std::unique_ptr<Worker>> m_workers;
    ServerFigures m_figures; // under m_workersLock
    std::mutex m_budgetLock;
    std::condition_variable m_budgetFreed;
    qint64 m_inFlight = 0;   // under m_budgetLock
};

} // namespace server
