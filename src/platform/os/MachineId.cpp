#include "platform/os/MachineId.h"

#include <QSysInfo>

namespace os {

QString SystemMachineId()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed();
}

} // namespace os
