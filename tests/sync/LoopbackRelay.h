#pragma once
// A listener on loopback for the tests' relays between a computer and the
// server: each connection it accepts is served on a thread of its own, which
// gets the connection's descriptor (a copy it owns) and the stop flag. The
// destructor stops accepting and waits for every connection's thread.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace synctest {

class LoopbackRelay
{
public:
    using Serve = std::function<void(qintptr descriptor, const std::atomic<bool>& stop)>;

    explicit LoopbackRelay(Serve serve) : m_serve(std::move(serve))
    {
        auto ready = std::make_shared<std::promise<quint16>>();
        auto bound = ready->get_future();
        m_accept = std::thread([this, ready] {
            QTcpServer listener;
            listener.listen(QHostAddress::LocalHost, 0);
            ready->set_value(listener.serverPort());
            while (!m_stop) {
                if (!listener.waitForNewConnection(20))
                    continue;
                while (QTcpSocket* s = listener.nextPendingConnection()) {
                    // The connection's thread takes the descriptor over.
                    const qintptr own = qintptr(::dup(int(s->socketDescriptor())));
                    delete s;
                    std::lock_guard lock(m_lock);
                    m_connections.emplace_back([this, own] { m_serve(own, m_stop); });
                }
            }
        });
        port = bound.get();
    }
    ~LoopbackRelay()
    {
        m_stop = true;
        m_accept.join();
        std::lock_guard lock(m_lock);
        for (std::thread& t : m_connections)
            t.join();
    }
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    quint16 port = 0;

private:
    Serve m_serve;
    std::atomic<bool> m_stop{false};
    std::thread m_accept;
    std::mutex m_lock;
    std::list<std::thread> m_connections;
};

} // namespace synctest
