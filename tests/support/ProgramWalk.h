#pragma once
// Helpers for tests that walk the program as a user does: a demo-like data
// root (the demo bank, the demo patients and the first patient's diet) made
// before the program context opens it, the program's pop-up menus found
// and chosen by caption, keys sent through the application's shortcut
// handling, and pictures of a window with the menu that lies over it.

#include "core/DateText.h"
#include "diet/DemoData.h"
#include "patients/DemoPatients.h"
#include "support/DemoBank.h"
#include "support/Screenshot.h"
#include "support/Sqlite3.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>

// Seeds `root` as the demo root is seeded (scripts/demo-root.sh).
inline void SeedDemoRoot(const QString& root)
{
    DemoData::seedDemoRoot(root, DemoBankSource(),
                           [](RecordFacade& facade, DataFolderFilesHook& files,
                              const std::function<void(const QString&)>& alongside) {
                               DemoPatients::Seed(facade, &files, Today(), alongside);
                           });
    // The settings file the program context of the test opens on that root.
    DemoData::writePracticeDetails(QDir(root).filePath(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".INI")));
}

// The whole program on a data root seeded as scripts/demo-root.sh seeds it
// (every demo patient and the practice's details in the settings file), the
// main window shown as DemoRootWindowTest shows it.
class SeededDemoRootWindowTest : public DemoRootWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SeedDemoRoot(root.path());
        DemoRootWindowTest::SetUp();
    }
};

// The visible pop-up menu other than `except`, or null.
inline TDlgMenu* VisibleMenu(const TDlgMenu* except = nullptr)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TDlgMenu*>(w); m && m != except && m->isVisible())
            return m;
    return nullptr;
}

// True once the menu's opening animation has reached its full width.
inline bool MenuOpened(TDlgMenu* menu)
{
    return !menu->Opening() && menu->width() >= menu->ColumnWidth();
}

// Waits for a pop-up menu (other than `except`) and its opening animation.
inline TDlgMenu* WaitForMenu(const TDlgMenu* except = nullptr)
{
    TDlgMenu* found = nullptr;
    WaitFor([&] { return (found = VisibleMenu(except)) != nullptr; });
    if (found)
        WaitFor([found] { return MenuOpened(found); }, 30000);
    return found;
}

// The 1-based number of the entry with that caption; 0 when none.
inline int MenuItem(const TDlgMenu& menu, const QString& caption)
{
    const QList<MenuEntry>& entries = menu.Entries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].text == caption)
            return i + 1;
    return 0;
}

// Runs `action` once a pop-up menu shows (for menus that wait for their
// answer in a local loop).
inline void WhenMenuShown(std::function<void(TDlgMenu*)> action, const TDlgMenu* except = nullptr)
{
    QTimer::singleShot(10, qApp, [action = std::move(action), except]() mutable {
        TDlgMenu* menu = VisibleMenu(except);
        if (menu && MenuOpened(menu))
            action(menu);
        else
            WhenMenuShown(std::move(action), except);
    });
}

// A key pressed as the keyboard presses it: the shortcut handling of the
// application sees it first (QTest sends the shortcut override).
inline void PressKeyAsUser(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : target;
    QTest::keyClick(to, key, mods);
}

// Saves the window with a pop-up menu drawn where it lies over the window.
inline void SaveScreenshotWithMenu(QWidget* window, QWidget* menu, const QString& name)
{
    QCoreApplication::processEvents();
    QImage shot = window->grab().toImage();
    {
        QPainter p(&shot);
        p.drawPixmap(window->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
    }
    EXPECT_TRUE(shot.save(ScreenshotPath(name))) << name.toStdString();
    ExpectSameAsReference(shot, name);
}

