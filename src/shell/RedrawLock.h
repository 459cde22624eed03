#pragma once
// The nested redraw lock of the child-window area
// (`LockClientWindowUpdate`, `UnLockClientWindowUpdate`): the first lock
// stops redrawing, the last unlock switches it on again and redraws the whole
// area. An unlock without a lock leaves the counter at 0 and redraws.

#include <functional>

class ClientRedrawLock
{
public:
    // `setRedraw(false)` stops redrawing, `setRedraw(true)` switches it on
    // again and redraws the area with its frame and children.
    explicit ClientRedrawLock(std::function<void(bool)> setRedraw) : m_setRedraw(std::move(setRedraw)) {}

    void LockClientWindowUpdate();
    void UnLockClientWindowUpdate();
    int Count() const { return fLockClientWindowUpdateCount; }

private:
    std::function<void(bool)> m_setRedraw;
    int fLockClientWindowUpdateCount = 0;
};

// Holds one lock for a scope, released also when an error passes.
class ClientRedrawLocker
{
public:
    explicit ClientRedrawLocker(ClientRedrawLock& lock) : m_lock(lock) { m_lock.LockClientWindowUpdate(); }
    ~ClientRedrawLocker() { m_lock.UnLockClientWindowUpdate(); }
    ClientRedrawLocker(const ClientRedrawLocker&) = delete;
    ClientRedrawLocker& operator=(const ClientRedrawLocker&) = delete;

private:
    ClientRedrawLock& m_lock;
};
