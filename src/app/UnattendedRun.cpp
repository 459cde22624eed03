#include "app/UnattendedRun.h"

#include "core/ProcessHooks.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class ModalDialogCloser : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // A dialog that ends by itself (the synchronisation of start-up
            // and closing) waits for nobody and is left to run.
            if (w->isWindow() && w->isModal() && !w->property("closesItself").toBool()) {
                std::fprintf(stderr, "Closed \"%s\" (%s): nobody answers in an unattended run.\n",
                             qPrintable(w->windowTitle()), qPrintable(w->objectName()));
                // Closed once it has shown, from the loop it waits in.
                QPointer<QWidget> guard(w);
                QTimer::singleShot(0, w, [guard] {
                    if (!guard)
                        return;
                    if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                        dialog->reject();
                    else
                        guard->close();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void StartUnattendedRun(QApplication& app)
{
    Hooks().unattended = true;
    app.installEventFilter(new ModalDialogCloser(&app));
}
