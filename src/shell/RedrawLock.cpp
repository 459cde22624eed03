#include "shell/RedrawLock.h"

void ClientRedrawLock::LockClientWindowUpdate()
{
    if (fLockClientWindowUpdateCount == 0 && m_setRedraw)
        m_setRedraw(false);
    ++fLockClientWindowUpdateCount;
}

void ClientRedrawLock::UnLockClientWindowUpdate()
{
    if (fLockClientWindowUpdateCount > 0)
        --fLockClientWindowUpdateCount;
    if (fLockClientWindowUpdateCount == 0 && m_setRedraw)
        m_setRedraw(true);
}
