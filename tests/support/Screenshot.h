#pragma once
// The one way a window test leaves its picture: the widget is shown
// offscreen, laid out and painted, and saved as
// build/tests/screenshots/<name>.png, named after the window and its state
// ("FrmMDI-empty", "DlgEdit").

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

inline QString ScreenshotPath(const QString& name)
{
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
}

inline void SaveScreenshot(QWidget* window, const QString& name)
{
    window->show();
    QCoreApplication::processEvents();
    const QPixmap shot = window->grab();
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_EQ(shot.size(), window->size()) << name.toStdString();
    EXPECT_TRUE(shot.save(ScreenshotPath(name))) << name.toStdString();
}
