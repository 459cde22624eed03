#include "core/LocalServers.h"

#include <atomic>

namespace {
std::atomic<bool> g_localServers{false};
}

bool LocalServers() { return g_localServers.load(); }
void SetLocalServers(bool on) { g_localServers.store(on); }

QString ServerHost(const QString& configuredHost)
{
    return LocalServers() ? QStringLiteral("127.0.0.1") : configuredHost;
}
