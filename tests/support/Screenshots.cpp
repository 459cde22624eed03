#include "Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString ScreenshotPath(const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + name);
}

bool SaveScreenshot(QWidget* widget, const QString& name)
{
    widget->show();
    QCoreApplication::processEvents();
    const QPixmap shot = widget->grab();
    return !shot.isNull() && shot.save(ScreenshotPath(name));
}
