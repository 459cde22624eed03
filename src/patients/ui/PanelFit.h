#pragma once
// Marks the size hints of an editor section's panel and of every widget
// around it up to its window as out of date, so that the editor, fitted to
// its contents while still hidden, takes this panel's size and not the size
// of the section shown before.

#include <QLayout>
#include <QWidget>

inline void RefitPanel(QWidget* panel)
{
    for (QLayout* l : panel->findChildren<QLayout*>())
        l->invalidate();
    for (QWidget* w = panel; w; w = w->parentWidget()) {
        if (QLayout* l = w->layout())
            l->invalidate();
        w->updateGeometry();
        if (w->isWindow())
            break;
    }
}
