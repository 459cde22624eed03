#pragma once
// The program's main window found among the top-level widgets, for the
// module parts that reach it without being handed it.

#include "shell/ui/UnitFrmMDI.h"

#include <QApplication>

// The first top-level main window; null when there is none.
inline TFrmMDI* FindMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mdi = qobject_cast<TFrmMDI*>(w))
            return mdi;
    return nullptr;
}
