#pragma once
// The operating system's identifier of this machine (the systemd/D-Bus
// machine id), as text; empty when the system has none.

#include <QString>

namespace os {
QString SystemMachineId();
}
