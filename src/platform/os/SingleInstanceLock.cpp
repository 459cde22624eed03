#include "platform/os/SingleInstanceLock.h"

#include <QDir>
#include <QLockFile>

namespace os {

SingleInstanceLock::SingleInstanceLock(const QString& folder, const QString& name)
    : m_path(QDir(folder).filePath(name + QStringLiteral(".lock"))),
      m_lock(std::make_unique<QLockFile>(m_path))
{
    // The lock lives as long as the process: never consider it stale by age.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryAcquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

} // namespace os
