#pragma once
// The single-instance guard: a lock file in the data root that one process
// holds for its whole life. A lock left behind by a process that died is
// taken over; a lock held by a running process is refused.

#include <QString>

#include <memory>

class QLockFile;

namespace os {

class SingleInstanceLock
{
public:
    // The lock file is <folder>/<name>.lock.
    SingleInstanceLock(const QString& folder, const QString& name);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this object now holds the lock (also when it already did).
    bool tryAcquire();
    bool isHeld() const { return m_held; }
    QString filePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace os
