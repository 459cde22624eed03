#pragma once
// The developer's local-servers switch: a process-wide flag, off by default,
// that the start-up of a build with developer tools sets from the pre-start
// window. When on, every server the program speaks to (patient and agenda
// links, the update query, the downloads page, the data server) is on this
// computer: 127.0.0.1.

#include <QString>

bool LocalServers();
void SetLocalServers(bool on);
// The host to use for a server configured as `configuredHost`.
QString ServerHost(const QString& configuredHost);
