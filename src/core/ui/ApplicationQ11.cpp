#include "core/ui/ApplicationQ11.h"

#include "core/AppEvents.h"

#include <QEvent>

TApplicationQ11::TApplicationQ11(int& argc, char** argv) : QApplication(argc, argv)
{
    AppEvents::ForceRegionalFormats();
    connect(this, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppEvents::AppActivate();
    });
}

bool TApplicationQ11::notify(QObject* receiver, QEvent* event)
{
    return AppEvents::DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool TApplicationQ11::event(QEvent* event)
{
    const bool handled = QApplication::event(event);
    if (event->type() == QEvent::LocaleChange)
        AppEvents::AppSettingChange(QStringLiteral("intl"));
    return handled;
}
