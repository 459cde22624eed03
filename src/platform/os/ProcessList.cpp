#include "platform/os/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace os {

namespace {

QString ProcessName(const QString& procEntry)
{
    const QString exe = QFile::symLinkTarget(procEntry + QStringLiteral("/exe"));
    if (!exe.isEmpty())
        return QFileInfo(exe.endsWith(QStringLiteral(" (deleted)")) ? exe.chopped(10) : exe).fileName();
    QFile comm(procEntry + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}

} // namespace

QStringList RunningProcessNames()
{
    QStringList names;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString name = ProcessName(proc.filePath(entry));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace os
