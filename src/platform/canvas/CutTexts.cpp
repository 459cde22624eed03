#include "platform/canvas/CutTexts.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

// Painters run on worker threads too (the chart pool).
QMutex& watcherLock()
{
    static QMutex lock;
    return lock;
}

CutTextWatcher& theWatcher()
{
    static CutTextWatcher watcher;
    return watcher;
}

} // namespace

CutTextWatcher SetCutTextWatcher(CutTextWatcher watcher)
{
    const QMutexLocker hold(&watcherLock());
    std::swap(theWatcher(), watcher);
    return watcher;
}

void NoteCutText(const QString& whole, const QString& shown)
{
    const QMutexLocker hold(&watcherLock());
    if (theWatcher())
        theWatcher()(whole, shown);
}
