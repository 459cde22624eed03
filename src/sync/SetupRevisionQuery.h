#pragma once
// The update check's revision query over the link server's line protocol:
// one scrambled request line, one scrambled reply line, over TLS with the
// pinned certificate, with short connect and read time-outs. The blocking
// query runs on a worker (`LinkSetupRevisionSource`); its answer comes back
// on the asking object's thread, and an answer that comes after the time-out
// is never read.

#include "platform/net/BlockingSocket.h"
#include "shell/UpdateCheck.h"

#include <QString>

#include <functional>

namespace ini {
class IniFile;
}

struct SetupRevisionEndpoint
{
    QString host;                 // empty: no link server is configured
    quint16 port = 8092;
    net::ClientSecurity security;
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 3000;

    // The installation's link server: "ServidorEnlace" and "PuertoEnlace" of
    // section "Instalacion" (the loopback address when the local servers are
    // on), with the certificate pinned for the data server.
    static SetupRevisionEndpoint Read(const ini::IniFile& appIni);
};

// The newest setup-file name of the pattern's kind, or empty with the reason.
// Blocks for at most the two time-outs (and the TLS handshake within the first).
QString QuerySetupRevision(const SetupRevisionEndpoint& endpoint, const QString& pattern, QString* error = nullptr);

class LinkSetupRevisionSource : public SetupRevisionSource
{
public:
    explicit LinkSetupRevisionSource(std::function<SetupRevisionEndpoint()> endpoint);
    ~LinkSetupRevisionSource() override;
    void ask(const QString& pattern, QObject* guard, std::function<void(const QString& name)> done) override;
    // The reason of the last failure (for the log); empty after a success.
    QString lastError() const;

private:
    struct Shared;
    std::function<SetupRevisionEndpoint()> m_endpoint;
    std::shared_ptr<Shared> m_shared;
};
