#pragma once
// Scripted fake analysers for the reading tests: a device on a pseudo-terminal
// pair (the program opens the slave's name as its serial port) and a
// serial-to-Wi-Fi bridge listening on 127.0.0.1. Each hands every command it
// receives (a CR LF line, or an InBody frame up to its end-of-text byte) to a
// script that answers with the bytes to send back.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

class FakeDeviceBase
{
public:
    using Script = std::function<QByteArray(const QByteArray& command)>;

    FakeDeviceBase()
    {
        std::lock_guard lock(registryMutex());
        registry().insert(this);
    }
    virtual ~FakeDeviceBase()
    {
        {
            std::lock_guard lock(registryMutex());
            registry().erase(this);
        }
        stopThread();
    }

    // The reader's fixed waits in the tests: `ms`, then until every fake
    // device has read what it was sent and answered it, so that an answer is
    // never lost to a shortened wait on a loaded machine.
    static void Settle(int ms)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!allCaughtUp() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void setScript(Script s)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(s);
    }
    // Sends bytes now, as the device would by itself.
    void push(const QByteArray& bytes)
    {
        const int fd = m_fd.load();
        if (fd >= 0)
            (void)!::write(fd, bytes.constData(), bytes.size());
    }
    // Sends bytes after a delay, from another thread.
    void pushLater(const QByteArray& bytes, int ms)
    {
        std::thread([this, bytes, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            push(bytes);
        }).detach();
    }
    QStringList received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    qsizetype bytesReceived() const { return m_bytes.load(); }
    // InBody frames end with an end-of-text byte instead of CR LF.
    bool frames = false;

protected:
    void startThread()
    {
        m_thread = std::thread([this] { run(); });
    }
    void stopThread()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The descriptor to read and write, -1 while none (the bridge before a client).
    virtual int activeFd() = 0;
    virtual void onClosed() {}

    std::atomic<int> m_fd{-1};

private:
    static std::mutex& registryMutex()
    {
        static std::mutex m;
        return m;
    }
    static std::set<FakeDeviceBase*>& registry()
    {
        static std::set<FakeDeviceBase*> devices;
        return devices;
    }
    static bool allCaughtUp()
    {
        std::lock_guard lock(registryMutex());
        for (const FakeDeviceBase* d : registry()) {
            if (d->m_busy.load())
                return false;
            int unread = 0;
            const int fd = d->m_fd.load();
            if (fd >= 0 && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0)
                return false;
        }
        return true;
    }

    void run()
    {
        QByteArray pending;
        while (!m_stop) {
            const int fd = activeFd();
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buf[4096];
            m_busy = true;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                m_busy = false;
                onClosed();
                pending.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            m_bytes += n;
            pending.append(buf, n);
            for (;;) {
                const QByteArray end = frames ? QByteArray("\x03") : QByteArray("\r\n");
                const qsizetype at = pending.indexOf(end);
                if (at < 0)
                    break;
                const QByteArray command = pending.left(frames ? at + 1 : at);
                pending.remove(0, at + end.size());
                Script script;
                {
                    std::lock_guard lock(m_mutex);
                    m_received << QString::fromLatin1(command);
                    script = m_script;
                }
                const QByteArray reply = script ? script(command) : QByteArray();
                if (!reply.isEmpty())
                    (void)!::write(fd, reply.constData(), reply.size());
            }
            m_busy = false;
        }
    }

    mutable std::mutex m_mutex;
    Script m_script;
    QStringList m_received;
    std::atomic<qsizetype> m_bytes{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false}; // between a read and the answers to it
    std::thread m_thread;
};

class FakeSerialDevice : public FakeDeviceBase
{
public:
    FakeSerialDevice()
    {
        char name[256] = {};
        int master = -1;
        if (::openpty(&master, &m_slave, name, nullptr, nullptr) == 0) {
            termios t{};
            ::tcgetattr(m_slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(m_slave, TCSANOW, &t);
            m_name = QString::fromLatin1(name);
            m_fd = master;
        }
        startThread();
    }
    ~FakeSerialDevice() override
    {
        stopThread();
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    // The port name the program opens.
    QString portName() const { return m_name; }

protected:
    int activeFd() override { return m_fd.load(); }

private:
    int m_slave = -1;
    QString m_name;
};

class FakeBridge : public FakeDeviceBase
{
public:
    FakeBridge()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::fcntl(m_listen, F_SETFL, O_NONBLOCK);
        startThread();
    }
    ~FakeBridge() override
    {
        stopThread();
        if (m_fd >= 0)
            ::close(m_fd);
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections.load(); }

protected:
    int activeFd() override
    {
        const int c = ::accept(m_listen, nullptr, nullptr);
        if (c >= 0) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = c;
            ++m_connections;
        }
        return m_fd.load();
    }
    void onClosed() override
    {
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<int> m_connections{0};
};
