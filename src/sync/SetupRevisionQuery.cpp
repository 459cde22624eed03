#include "sync/SetupRevisionQuery.h"

#include "core/Identifiers.h"
#include "core/LocalServers.h"
#include "core/Scramblers.h"
#include "core/SetupRevisions.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"
#include "sync/CloudLinkSettings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>

#include <thread>
#include <vector>

namespace {
// A reply line of the query is a setup-file name and a few words.
constexpr qint64 MaxReplyLine = 4096;
} // namespace

SetupRevisionEndpoint SetupRevisionEndpoint::Read(const ini::IniFile& appIni)
{
    const QString section = QString::fromUtf16(settings::SectionInstalacion);
    SetupRevisionEndpoint endpoint;
    endpoint.host = LocalServers() ? QStringLiteral("127.0.0.1")
                                   : appIni.ReadString(section, QStringLiteral("ServidorEnlace"), {}).trimmed();
    const int port = appIni.ReadInteger(section, QStringLiteral("PuertoEnlace"), 8092);
    endpoint.port = port > 0 && port < 65536 ? quint16(port) : quint16(8092);
    endpoint.security.pinnedSha256 = CloudLinkSettings::Read(appIni).serverFingerprint;
    return endpoint;
}

QString QuerySetupRevision(const SetupRevisionEndpoint& endpoint, const QString& pattern, QString* error)
{
    QString reason;
    QString name;
    if (endpoint.host.isEmpty()) {
        reason = QStringLiteral("No link server is configured");
    } else {
        net::BlockingSocket socket;
        if (!socket.connectTo(endpoint.host, endpoint.port, endpoint.security, endpoint.connectTimeoutMs, &reason)) {
            reason = QStringLiteral("No Conection to %1:%2 (%3)").arg(endpoint.host).arg(endpoint.port).arg(reason);
        } else {
            try {
                socket.setReadTimeout(endpoint.readTimeoutMs);
                const QString request = SetupRevisionRequest(RandomText(4, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")), pattern);
                socket.write(ScrambleLinkText(request, 0).toUtf8() + "\r\n");
                const QByteArray line = socket.readLine(MaxReplyLine);
                name = SetupNameFromReply(ScrambleLinkText(QString::fromUtf8(line), 1), pattern, &reason);
            } catch (const net::NetError& e) {
                reason = QStringLiteral("Error in GetLastSetupRevision: ") + e.message();
            }
            socket.close();
        }
    }
    if (error)
        *error = name.isEmpty() ? reason : QString();
    return name;
}

struct LinkSetupRevisionSource::Shared
{
    mutable QMutex lock;
    QString lastError;
    std::vector<std::thread> workers;
};

LinkSetupRevisionSource::LinkSetupRevisionSource(std::function<SetupRevisionEndpoint()> endpoint)
    : m_endpoint(std::move(endpoint)), m_shared(std::make_shared<Shared>())
{
}

LinkSetupRevisionSource::~LinkSetupRevisionSource()
{
    // Each worker ends within its time-outs.
    for (std::thread& worker : m_shared->workers)
        if (worker.joinable())
            worker.join();
}

QString LinkSetupRevisionSource::lastError() const
{
    QMutexLocker locker(&m_shared->lock);
    return m_shared->lastError;
}

void LinkSetupRevisionSource::ask(const QString& pattern, QObject* guard,
                                  std::function<void(const QString& name)> done)
{
    const SetupRevisionEndpoint endpoint = m_endpoint();
    QPointer<QObject> target(guard);
    std::shared_ptr<Shared> shared = m_shared;
    QObject* app = QCoreApplication::instance();
    m_shared->workers.emplace_back([endpoint, pattern, target, done = std::move(done), shared, app] {
        QString error;
        const QString name = QuerySetupRevision(endpoint, pattern, &error);
        {
            QMutexLocker locker(&shared->lock);
            shared->lastError = error;
        }
        if (app)
            QMetaObject::invokeMethod(
                app,
                [target, done, name] {
                    if (target)
                        done(name);
                },
                Qt::QueuedConnection);
    });
}
