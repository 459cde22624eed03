#include "sync/server/DataServer.h"

#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <vector>

namespace server {

namespace {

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

} // namespace

struct DataServer::Listener
{
    Role role = Role::Data;
    std::thread thread;
};

DataServer::DataServer(const ServerConfig& config, std::shared_ptr<ServerStore> store)
    : m_config(config),
      m_dispatcher(DispatcherOptions{config.dataFolder, config.transferExpirySeconds, QStringLiteral("1.0")},
                   std::move(store))
{
}

DataServer::~DataServer()
{
    stop();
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
    listener->thread = std::thread([this, role, port, bound, ready] {
        DescriptorServer server;
        if (!server.listen(m_config.address, quint16(port))) {
            ready->set_value(server.errorString().isEmpty() ? QStringLiteral("Cannot listen") : server.errorString());
            return;
        }
        *bound = server.serverPort();
        ready->set_value(QString());
        while (!m_stop.load()) {
            server.waitForNewConnection(100);
            for (qintptr descriptor : std::exchange(server.pending, {})) {
                if (m_open.load() >= m_config.maxConnections) {
                    Refuse(descriptor);
                    continue;
                }
                ++m_open;
                auto worker = std::make_unique<Worker>();
                Worker* raw = worker.get();
                std::lock_guard lock(m_workersLock);
                raw->thread = std::thread([this, descriptor, role, raw] {
                    serve(descriptor, role);
                    --m_open;
                    raw->done = true;
                });
                m_workers.push_back(std::move(worker));
            }
            reapFinished();
        }
    });
    const QString failure = started.get();
    m_listeners.push_back(std::move(listener));
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    return true;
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
    for (auto& listener : m_listeners)
        if (listener->thread.joinable())
            listener->thread.join();
    m_listeners.clear();
    std::list<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard lock(m_workersLock);
        workers.swap(m_workers);
    }
    for (auto& worker : workers)
        if (worker->thread.joinable())
            worker->thread.join();
}

void DataServer::serve(qintptr descriptor, Role role)
{
    net::BlockingSocket socket;
    socket.setCancelFlag(&m_stop);
    QString error;
    if (!socket.accept(descriptor, m_config.security, m_config.handshakeTimeoutMs, &error)) {
        m_dispatcher.log(QStringLiteral("Connection refused in its handshake: %1").arg(error));
        return;
    }
    socket.setReadTimeout(m_config.idleTimeoutMs);
    Session session;
    session.role = role;
    session.peer = socket.peerAddress();
    try {
        handle(socket, session);
    } catch (const net::NetError& e) {
        if (e.kind() == net::NetError::TooLong)
            m_dispatcher.log(QStringLiteral("Line too long from %1; connection closed").arg(session.peer));
    } catch (const std::exception& e) {
        m_dispatcher.log(QStringLiteral("Connection from %1 ended: %2").arg(session.peer, QString::fromUtf8(e.what())));
    }
}

void DataServer::handle(net::BlockingSocket& socket, Session& session)
{
    const bool dataRole = session.role == Role::Data;
    while (!m_stop.load()) {
        const QByteArray line = socket.readLine(wire::MaxServerLine);
        if (line.isEmpty())
            continue;
        QByteArray bytesOut;
        QByteArray out;
        qint64 n = 0;
        QString command;
        if (dataRole && line.startsWith('~')) {
            bool ok = false;
            n = line.mid(1).trimmed().toLongLong(&ok);
            const qint64 limit = session.account.isEmpty() ? wire::MaxPayloadBeforeLogin : wire::MaxServerLine;
            if (!ok || n < 0 || n > limit)
                throw net::NetError(net::NetError::TooLong, QStringLiteral("Raw payload size"));
            const QString reply = m_dispatcher.execute(session, AnsiToUnicode(socket.readExactly(n)), {}, bytesOut);
            const QByteArray payload = UnicodeToAnsi(OneLine(reply));
            out = '~' + QByteArray::number(payload.size()) + "\r\n" + payload;
        } else if (BytesHeader(dataRole ? AnsiToUnicode(line) : QString::fromUtf8(line), &n, &command)) {
            const qint64 limit = session.account.isEmpty() ? wire::MaxPayloadBeforeLogin : wire::MaxBytesPayload;
            if (n < 0 || n > limit)
                throw net::NetError(net::NetError::TooLong, QStringLiteral("Bytes payload size"));
            const QByteArray bytesIn = socket.readExactly(n);
            QString reply = OneLine(m_dispatcher.execute(session, command, bytesIn, bytesOut));
            const QString header = u'#' + QString::number(bytesOut.size()) + u'|' + reply;
            out = (dataRole ? UnicodeToAnsi(header) : header.toUtf8()) + "\r\n" + bytesOut;
        } else {
            const QString decoded = ScrambleLinkText(QString::fromUtf8(line), 1);
            if (dataRole) {
                const QString prefix = decoded.left(5);
                const QString reply = m_dispatcher.execute(session, decoded.mid(5), {}, bytesOut);
                out = ScrambleLinkText(RandomCapitals(3) + prefix + OneLine(reply), 0).toUtf8() + "\r\n";
            } else {
                const qsizetype bar = decoded.indexOf(u'|');
                const QString sessionId = bar < 0 ? decoded : decoded.left(bar);
                const QString reply = m_dispatcher.execute(session, bar < 0 ? QString() : decoded.mid(bar), {}, bytesOut);
                out = ScrambleLinkText(sessionId + u'|' + OneLine(reply), 0).toUtf8() + "\r\n";
            }
        }
        socket.write(out);
    }
}

} // namespace server
