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
    int idleTimeoutMs = 300000;
    int handshakeTimeoutMs = 10000;
    int maxConnections = 256;
    int transferExpirySeconds = 600;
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

private:
    struct Listener;
    bool startListener(Role role, int port, quint16* bound, QString* error);
    void acceptLoop(Listener* listener);
    void serve(qintptr descriptor, Role role);
    void handle(net::BlockingSocket& socket, Session& session);
    void reapFinished();

    ServerConfig m_config;
    Dispatcher m_dispatcher;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_open{0};
    quint16 m_dataPort = 0;
    quint16 m_linkPort = 0;
    std::list<std::unique_ptr<Listener>> m_listeners;
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex m_workersLock;
    std::list<std::unique_ptr<Worker>> m_workers;
};

} // namespace server
