/*
 * Accepts connections on a data port and a link port and answers their commands through
 * m_dispatcher. Each port has a listener thread that passes new descriptors to admit(), which
 * refuses them or starts a Worker thread; that thread runs serve() for the handshake and then
 * handle() for the command loop. The threads share the worker list and the figures under
 * m_workersLock, and a byte budget for payloads under m_budgetLock. stop() ends the listeners
 * before the workers, so that no worker appears while it joins them.
 */
#include "sync/server/DataServer.h"

#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <limits>
#include <vector>

#include <sys/socket.h>

#include <malloc.h>

namespace server {

namespace {

// Keeps accepted connections as bare descriptors, so that no QTcpSocket is made on the listener's
// thread and the worker thread can build its own socket. The listener thread both fills and
// empties the list, so it needs no lock.
class DescriptorServer : public QTcpServer
{
public:
    std::vector<qintptr> pending;

protected:
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};

void Refuse(qintptr descriptor)
{
    QTcpSocket socket;
    if (socket.setSocketDescriptor(descriptor))
        socket.abort();
}

// A reply travels on one line.
QString OneLine(QString reply)
{
    reply.replace(QStringLiteral("\r\n"), QStringLiteral("<13><10>"));
    reply.replace(u'\r', QStringLiteral("<13>"));
    reply.replace(u'\n', QStringLiteral("<10>"));
    return reply;
}

QString RandomCapitals(int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return out;
}

// "#n|" followed by a command of the bytes framing. A scrambled text line may
// begin with "#" too, but never carries a command word in the clear.
bool BytesHeader(const QString& line, qint64* n, QString* command)
{
    // For "#5|Cmd|x" this gives n = 5 and command "Cmd|x", provided Cmd is a known word. Empty
    // fields before the word are skipped, but stay in the command. The count may come out
    // negative; the caller checks its range.
    if (!line.startsWith(u'#'))
        return false;
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return false;
    bool ok = false;
    *n = line.mid(1, bar - 1).trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    const QString rest = line.mid(bar + 1);
    QString word;
    for (const QString& field : rest.split(u'|'))
        if (!field.trimmed().isEmpty()) {
            word = field.trimmed();
            break;
        }
    if (!wire::IsBytesCommandWord(word))
        return false;
    *command = rest;
    return true;
}

// The address of the peer of an accepted descriptor, as the sessions name it.
QString PeerOf(qintptr descriptor)
{
    // Large enough for an IPv4 or an IPv6 address. If the peer can't be asked, the name is empty.
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return QString();
    return QHostAddress(reinterpret_cast<const sockaddr*>(&storage)).toString();
}

} // namespace

struct DataServer::Listener
{
    Role role = Role::Data;
    std::thread thread;
};

// State of one connection, shared by its own thread, the listeners and stop(). The object has to
// outlive its thread, which holds a plain pointer to it, so it leaves the list for destruction
// after a join.
struct DataServer::Worker
{
    std::thread thread;
    QString address;
    // Steady-clock time from which the login deadline counts and by which makeRoom() finds the
    // oldest. It starts again when a connection loses its login.
    std::atomic<qint64> acceptedMs{0};
    std::atomic<bool> cancel{false};   // pushed out, or the server stops
    std::atomic<bool> proven{false};   // logged in
    std::atomic<bool> done{false};
    bool pushedOut = false;            // under m_workersLock
};

DataServer::DataServer(const ServerConfig& config, std::shared_ptr<ServerStore> store)
    : m_config(config),
      m_dispatcher(DispatcherOptions{config.dataFolder, config.transferExpirySeconds, config.maxTransfersPerAccount,
                                     config.loginThrottle, QStringLiteral("1.0"), &m_stop, config.supportAccounts,
                                     config.maxSecretChecks, config.loginPause},
                   std::move(store))
{
}

DataServer::~DataServer()
{
    // The threads use this object's members, so they must have ended before the members are
    // destroyed.
    stop();
}

ServerFigures DataServer::figures() const
{
    // The copy is taken under the lock; the open count and the refused transfers are kept
    // elsewhere and filled in afterwards.
    std::lock_guard lock(m_workersLock);
    ServerFigures f = m_figures;
    f.open = m_open.load();
    f.transfersRefused = m_dispatcher.handlesRefused();
    return f;
}

bool DataServer::start(QString* error)
{
    if (m_config.allowPlainLoopback && !m_config.address.isLoopback()) {
        if (error)
            *error = QStringLiteral("Plain connections are allowed on a loopback address only");
        return false;
    }
    if (!m_config.allowPlainLoopback && (m_config.security.certificate.isNull() || m_config.security.privateKey.isNull())) {
        if (error)
            *error = QStringLiteral("A certificate and its private key are required");
        return false;
    }
    m_config.security.plain = m_config.allowPlainLoopback;
    m_stop = false;
    // Blocks of 1 MiB and more (a secret check's hash memory, payloads) are
    // mapped on their own and unmapped when freed: without this the
    // allocator raises its threshold after the first such block, and every
    // connection thread's arena keeps 19 MiB after its login.
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // A negative port leaves that listener out. If the second listener fails, stop() also ends the
    // first, so a failed start leaves no thread running.
    if (m_config.dataPort >= 0 && !startListener(Role::Data, m_config.dataPort, &m_dataPort, error))
        return stop(), false;
    if (m_config.linkPort >= 0 && !startListener(Role::Link, m_config.linkPort, &m_linkPort, error))
        return stop(), false;
    m_dispatcher.log(QStringLiteral("Server started (data port %1, link port %2, %3)")
                         .arg(m_dataPort)
                         .arg(m_linkPort)
                         .arg(m_config.security.plain ? QStringLiteral("plain, loopback test mode")
                                                      : QStringLiteral("TLS")));
    return true;
}

bool DataServer::startListener(Role role, int port, quint16* bound, QString* error)
{
    auto listener = std::make_unique<Listener>();
    listener->role = role;
    // Shared with the thread: it may still be inside set_value when this returns.
    auto ready = std::make_shared<std::promise<QString>>();
    std::future<QString> started = ready->get_future();
    // The server object is created, polled and destroyed on this one thread, as Qt's sockets
    // require.
    listener->thread = std::thread([this, role, port, bound, ready] {
        DescriptorServer server;
        server.setMaxPendingConnections(512);
        if (!server.listen(m_config.address, quint16(port))) {
            ready->set_value(server.errorString().isEmpty() ? QStringLiteral("Cannot listen") : server.errorString());
            return;
        }
        *bound = server.serverPort();
        // Set after the bound port is stored, so start() reads a finished value once the future is
        // ready. With port 0 the system picks the port.
        ready->set_value(QString());
        while (!m_stop.load()) {
            // The short wait lets the loop notice m_stop and join finished workers about ten times
            // a second, even with no new connections.
            server.waitForNewConnection(100);
            for (qintptr descriptor : std::exchange(server.pending, {}))
                admit(descriptor, role);
            reapFinished();
        }
    });
    const QString failure = started.get();
    // Kept even when listening failed, because the thread must still be joined; stop() does that.
    m_listeners.push_back(std::move(listener));
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

// Under m_workersLock. Pushes out the oldest connection not logged in that
// is in the way of a new one from `address`; false when the new one must be
// refused instead.
bool DataServer::makeRoom(const QString& address)
{
    int open = 0;
    int fromAddress = 0;
    int pending = 0;
    int pendingFromAddress = 0;
    QHash<QString, int> pendingBy;
    for (const auto& w : m_workers) {
        // A connection already told to go no longer counts here, though its thread may run a
        // little longer and m_open still includes it.
        if (w->pushedOut || w->done.load())
            continue;
        ++open;
        const bool same = w->address == address;
        fromAddress += same;
        if (!w->proven.load()) {
            ++pending;
            pendingFromAddress += same;
            ++pendingBy[w->address];
        }
    }
    // Logged-in connections are never chosen. If the address has no other kind, the result is
    // false and the newcomer is refused.
    auto pushOutOldest = [this](const QString& of) {
        Worker* oldest = nullptr;
        for (const auto& w : m_workers)
            if (!w->pushedOut && !w->done.load() && !w->proven.load() && w->address == of
                && (!oldest || w->acceptedMs.load() < oldest->acceptedMs.load()))
                oldest = w.get();
        if (!oldest)
            return false;
        oldest->pushedOut = true;
        oldest->cancel = true;
        ++m_figures.pushedOut;
        return true;
    };
    auto busiest = [&pendingBy] {
        QString most;
        for (auto it = pendingBy.cbegin(); it != pendingBy.cend(); ++it)
            if (most.isEmpty() || it.value() > pendingBy.value(most))
                most = it.key();
        return most;
    };
    // Limits of the same address come first and cost that address one of its own connections. With
    // maxPendingPerAddress 4 and four pending from it, the fifth pushes out the oldest of the
    // four.
    if (fromAddress >= m_config.maxPerAddress || pendingFromAddress >= m_config.maxPendingPerAddress)
        return pushOutOldest(address);
    // At the overall limits the address with the largest number of pending connections gives one
    // up, so one busy address doesn't crowd out the others. With none pending, the newcomer is
    // refused.
    if (open >= m_config.maxConnections || pending >= m_config.maxPending)
        return pushOutOldest(busiest());
    return true;
}

void DataServer::admit(qintptr descriptor, Role role)
{
    const QString address = PeerOf(descriptor);
    // Held until the worker is in the list: both listeners may admit at once, and the limits
    // checked by makeRoom() must still hold when the worker is added.
    std::lock_guard lock(m_workersLock);
    if (!makeRoom(address)) {
        ++m_figures.refused;
        Refuse(descriptor);
        return;
    }
    ++m_open;
    ++m_figures.accepted;
    m_figures.peakOpen = std::max(m_figures.peakOpen, m_open.load());
    auto worker = std::make_unique<Worker>();
    Worker* raw = worker.get();
    raw->address = address;
    raw->acceptedMs = SteadyMs();
    raw->thread = std::thread([this, descriptor, role, raw] {
        serve(*raw, descriptor, role);
        --m_open;
        // Must stay the thread's last step: reapFinished() joins under m_workersLock once it sees
        // this flag, and a thread that still wanted the lock would block it forever.
        raw->done = true;
    });
    m_workers.push_back(std::move(worker));
}

void DataServer::reapFinished()
{
    std::lock_guard lock(m_workersLock);
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->done.load()) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void DataServer::stop()
{
    m_stop = true;
    // With the listeners joined, admit() can't add a worker after the list is swapped below. A
    // second call finds both lists empty and does nothing more.
    for (auto& listener : m_listeners)
        if (listener->thread.joinable())
            listener->thread.join();
    m_listeners.clear();
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(m_workersLock);
        for (auto& worker : m_workers)
            worker->cancel = true;
        // The workers are joined outside the lock, because a worker on its way out may need
        // m_workersLock for the figures.
        workers.swap(m_workers);
    }
    m_budgetFreed.notify_all();
    for (auto& worker : workers)
        if (worker->thread.joinable())
            worker->thread.join();
}

void DataServer::serve(Worker& worker, qintptr descriptor, Role role)
{
    net::BlockingSocket socket;
    socket.setCancelFlag(&worker.cancel);
    QString error;
    // The handshake may not take longer than the whole login deadline.
    const int handshake = std::min(m_config.handshakeTimeoutMs, m_config.loginDeadlineMs);
    if (!socket.accept(descriptor, m_config.security, handshake, &error)) {
        if (!worker.cancel.load())
            m_dispatcher.log(QStringLiteral("Connection refused in its handshake: %1").arg(error));
        return;
    }
    Session session;
    session.role = role;
    session.peer = socket.peerAddress();
    try {
        handle(socket, session, worker);
    } catch (const net::NetError& e) {
        // Other network errors, such as a peer that goes away, end the connection without a log
        // line.
        if (e.kind() == net::NetError::TooLong)
            m_dispatcher.log(QStringLiteral("Line too long from %1; connection closed").arg(session.peer));
    } catch (const std::exception& e) {
        m_dispatcher.log(QStringLiteral("Connection from %1 ended: %2").arg(session.peer, QString::fromUtf8(e.what())));
    }
}

bool DataServer::reservePayload(qint64 n, Worker& worker)
{
    if (n <= 0)
        return true;
    std::unique_lock lock(m_budgetLock);
    // A payload larger than the whole budget could never fit, so it is refused without waiting.
    // With a budget of 100 and 70 in flight, 120 is refused at once, while 40 waits until at least
    // 10 are released.
    if (n > m_config.payloadBudgetBytes)
        return false;
    if (m_inFlight + n > m_config.payloadBudgetBytes) {
        {
            // m_workersLock is taken inside m_budgetLock here and below. Code that needs both must
            // keep this order, or two threads could block each other.
            std::lock_guard figures(m_workersLock);
            ++m_figures.payloadsWaited;
        }
        // One fixed end time for the whole wait, so repeated wake-ups don't lengthen it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_config.payloadWaitMs);
        while (m_inFlight + n > m_config.payloadBudgetBytes) {
            if (worker.cancel.load() || m_budgetFreed.wait_until(lock, until) == std::cv_status::timeout)
                if (m_inFlight + n > m_config.payloadBudgetBytes)
                    return false;
        }
    }
    m_inFlight += n;
    std::lock_guard figures(m_workersLock);
    m_figures.peakPayloadBytes = std::max(m_figures.peakPayloadBytes, m_inFlight);
    return true;
}

void DataServer::releasePayload(qint64 n)
{
    if (n <= 0)
        return;
    {
        std::lock_guard lock(m_budgetLock);
        m_inFlight -= n;
    }
    m_budgetFreed.notify_all();
}

// The n bytes that follow a header. When the budget has no room for them
// they are read and dropped in small pieces, so the connection stays in
// step and the command is answered with a refusal.
QByteArray DataServer::readPayload(net::BlockingSocket& socket, qint64 n, Worker& worker, bool* admitted)
{
    *admitted = reservePayload(n, worker);
    if (*admitted) {
        try {
            return socket.readExactly(n);
        } catch (...) {
            // The caller has not yet noted the reservation when this throws, so it must be given
            // back here.
            releasePayload(n); // the sender went away in the middle
            throw;
        }
    }
    {
        std::lock_guard figures(m_workersLock);
        ++m_figures.payloadsRefused;
    }
    for (qint64 left = n; left > 0;) {
        const qint64 piece = std::min<qint64>(left, 1 << 20);
        socket.readExactly(piece);
        left -= piece;
    }
    return {};
}

void DataServer::handle(net::BlockingSocket& socket, Session& session, Worker& worker)
{
    const bool dataRole = session.role == Role::Data;
    // Before its login a connection has until its deadline; after it, the idle
    // time counts from its last command: empty lines are no activity.
    qint64 deadline = worker.acceptedMs.load() + m_config.loginDeadlineMs;
    while (!m_stop.load()) {
        const qint64 left = deadline - SteadyMs();
        QByteArray line;
        bool timedOut = left <= 0;
        if (!timedOut) {
            // The time left is cut to the range of int, which the socket's timeout takes.
            socket.setReadTimeout(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
            try {
                line = socket.readLine(wire::MaxServerLine);
            } catch (const net::NetError& e) {
                if (e.kind() != net::NetError::TimedOut)
                    throw;
                timedOut = true;
            }
        }
        if (timedOut) {
            if (!session.proven) {
                std::lock_guard lock(m_workersLock);
                ++m_figures.loginDeadlineMissed;
            }
            return;
        }
        // The deadline stays as it was, so a peer can't hold a connection open with empty lines.
        if (line.isEmpty())
            continue;
        // Applies to the payload that may follow the line. Before login it is the rest of the
        // deadline, at least 1 ms so that it never becomes zero or negative.
        socket.setReadTimeout(session.proven ? m_config.idleTimeoutMs : int(std::max<qint64>(deadline - SteadyMs(), 1)));
        QByteArray bytesOut;
        QByteArray out;
        qint64 n = 0;
        // Bytes to give back after the reply. It stays 0 when the payload was refused, so nothing
        // is released that was never reserved.
        qint64 reserved = 0;
        QString command;
        const QString busy = QStringLiteral("Error||Server busy, try again later");
        try {
            if (dataRole && line.startsWith('~')) {
                bool ok = false;
                n = line.mid(1).trimmed().toLongLong(&ok);
                const qint64 limit = session.account.isEmpty() ? wire::MaxPayloadBeforeLogin : wire::MaxServerLine;
                // Checked before any payload is read. The exception closes the connection, because
                // without a usable length the start of the next command is unknown.
                if (!ok || n < 0 || n > limit)
                    throw net::NetError(net::NetError::TooLong, QStringLiteral("Raw payload size"));
                bool admitted = false;
                const QByteArray payload = readPayload(socket, n, worker, &admitted);
                reserved = admitted ? n : 0;
                const QString reply =
                    admitted ? m_dispatcher.execute(session, AnsiToUnicode(payload), {}, bytesOut) : busy;
                const QByteArray replyBytes = UnicodeToAnsi(OneLine(reply));
                out = '~' + QByteArray::number(replyBytes.size()) + "\r\n" + replyBytes;
            } else if (BytesHeader(dataRole ? AnsiToUnicode(line) : QString::fromUtf8(line), &n, &command)) {
                const qint64 limit = session.account.isEmpty() ? wire::MaxPayloadBeforeLogin : wire::MaxBytesPayload;
                if (n < 0 || n > limit)
                    throw net::NetError(net::NetError::TooLong, QStringLiteral("Bytes payload size"));
                bool admitted = false;
                const QByteArray bytesIn = readPayload(socket, n, worker, &admitted);
                reserved = admitted ? n : 0;
                QString reply = OneLine(admitted ? m_dispatcher.execute(session, command, bytesIn, bytesOut) : busy);
                // The number counts the bytes after the line, not the line itself. A refused
                // payload leaves bytesOut empty and gives "#0|Error||Server busy, try again
                // later".
                const QString header = u'#' + QString::number(bytesOut.size()) + u'|' + reply;
                out = (dataRole ? UnicodeToAnsi(header) : header.toUtf8()) + "\r\n" + bytesOut;
            } else {
                const QString decoded = ScrambleLinkText(QString::fromUtf8(line), 1);
                if (dataRole) {
                    // The first five characters are no part of the command; they go back in the
                    // reply, after three random letters.
                    const QString prefix = decoded.left(5);
                    const QString reply = m_dispatcher.execute(session, decoded.mid(5), {}, bytesOut);
                    out = ScrambleLinkText(RandomCapitals(3) + prefix + OneLine(reply), 0).toUtf8() + "\r\n";
                } else {
                    // "S1|Cmd|x" runs "|Cmd|x", leading bar included, and the reply begins with
                    // "S1|". Without a bar the whole text is the id and the command is empty.
                    const qsizetype bar = decoded.indexOf(u'|');
                    const QString sessionId = bar < 0 ? decoded : decoded.left(bar);
                    const QString reply =
                        m_dispatcher.execute(session, bar < 0 ? QString() : decoded.mid(bar), {}, bytesOut);
                    out = ScrambleLinkText(sessionId + u'|' + OneLine(reply), 0).toUtf8() + "\r\n";
                }
            }
            // The reservation lasts until the reply is written, so the budget also covers the time
            // a slow reader takes.
            socket.write(out);
        } catch (...) {
            releasePayload(reserved);
            throw;
        }
        releasePayload(reserved);
        // Publishes the login to makeRoom(), which from then on no longer pushes this connection
        // out.
        if (session.proven != worker.proven.load()) {
            worker.proven = session.proven;
            // One that loses its login has the usual time to log in again.
            if (!session.proven)
                worker.acceptedMs = SteadyMs();
        }
        // A command moves the deadline only for a logged-in connection. Before login it stays tied
        // to acceptedMs, so failed or other commands gain no time.
        deadline = session.proven ? SteadyMs() + m_config.idleTimeoutMs : worker.acceptedMs.load() + m_config.loginDeadlineMs;
    }
}

} // namespace server
