#pragma once
// Driving the program's windows in tests as a user does: a click on a
// painted button found by its name, a click on the row of a pop-up menu
// (TDlgMenu) found by its text, and the whole program on a seeded demo root
// whose module windows open from the menu bar. Tests use these instead of
// calling a window's handlers, so that what they check is what a click does.

#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDlgMenu;
class QWidget;

// Clicks the painted button of that object name inside `within` with a mouse
// press and release at its centre. Fails the test and gives false when no
// such button is visible there or when it is disabled.
bool ClickPaintedButton(QWidget* within, const QString& name);

// Clicks the painted button of that object name inside `within` and hands the
// modal window the click opens to `whileOpen` while it is up, closing it
// afterwards unless `whileOpen` closed it; the window's object name, empty
// when none opened.
QString OpenFromPaintedButton(QWidget* within, const QString& name,
                              const std::function<void(QWidget* window)>& whileOpen);

// The buttons shown in `window` whose icon name the icon library lacks (they
// would draw its blank box), as "button: icon" joined by "; "; empty when
// every one is known.
QString IconsOutsideTheLibrary(QWidget* window);

// The pop-up menu on screen, waiting up to `milliseconds` for one to show;
// null when none showed.
TDlgMenu* ShownDlgMenu(int milliseconds = 30000);

// Picks the entry of that text in the pop-up menu on screen with a click on
// its row, scrolled into view first, once a menu offering it shows (a menu
// chosen from another may take its place). Fails the test and gives false
// when no menu shows, no entry has the text, or the entry is disabled.
bool PickMenuEntry(const QString& text, int milliseconds = 30000);

// What opening a module window came to.
struct OpenedWindow
{
    QString name;    // object name of the window that opened; empty when none
    bool modal = false;
    QString notice;  // the message shown instead, e.g. that the module is not available
};

// The whole program on a seeded demo root (its bank, its patients and
// diet), a user logged in with every privilege and the main window shown,
// every module registered as the program does. Messages the program shows
// are answered with 0 and kept in `notices`.
class DemoRootWindowTest : public ProgramFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a module window as the user does: a click on the menu-bar button
    // of that name, then on each menu entry of `entries` in turn. The window
    // that opens is handed to `whileOpen`: a modal one while it is up (closed
    // afterwards unless `whileOpen` closed it), one in the module area once
    // it stands in front.
    OpenedWindow OpenModuleWindow(const QString& barButton, const QStringList& entries = {},
                                  const std::function<void(QWidget* window)>& whileOpen = {});

    QStringList notices;
    std::unique_ptr<TFrmMDI> window;
};
