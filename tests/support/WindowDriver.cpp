#include "support/WindowDriver.h"

#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmFondo.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/DemoBank.h"
#include "support/WidgetDriver.h"
#include "uikit/ButtonPainter.h"
#include "uikit/PaintedButtonRules.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QLabel>
#include <QTimer>
#include <QWheelEvent>

namespace {

void sendClick(QWidget* target, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QPointer<QWidget> alive(target);
    QApplication::sendEvent(target, &move);
    if (alive)
        QApplication::sendEvent(target, &press);
    if (alive)
        QApplication::sendEvent(target, &release);
}

// While the timer runs, hands the first modal window other than `owner` (a
// pop-up menu is not one) to whileOpen and then closes it; `onOpened` hears
// its name first. Both callbacks must outlive the timer.
void HandOverModal(QTimer& poll, QWidget* owner, const std::function<void(QWidget*)>& whileOpen,
                   const std::function<void(const QString&)>& onOpened)
{
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, owner, &whileOpen, &onOpened] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == owner || !w->isVisible() || qobject_cast<TDlgMenu*>(w))
            return;
        poll.stop();
        onOpened(w->objectName());
        QPointer<QWidget> alive(w);
        if (whileOpen)
            whileOpen(w);
        if (alive && alive->isVisible())
            alive->close();
    });
    poll.start();
}

// The module window in front of the main window's module area: the last
// visible one of its children (the background and notices left out).
QWidget* frontModuleWindow(TFrmMDI& window)
{
    QWidget* front = nullptr;
    for (QObject* child : window.ClientArea->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible() && !qobject_cast<QLabel*>(w)
                                                     && w != window.FrmFondo)
            front = w;
    return front;
}

} // namespace

bool ClickPaintedButton(QWidget* within, const QString& name)
{
    PaintedImageButton* button = nullptr;
    for (PaintedImageButton* b : within->findChildren<PaintedImageButton*>(name))
        if (b->isVisible())
            button = b;
    if (!button) {
        ADD_FAILURE() << "no visible painted button " << name.toStdString() << " in "
                      << within->objectName().toStdString();
        return false;
    }
    if (!BtnImaEnabled(*button)) {
        ADD_FAILURE() << "painted button " << name.toStdString() << " is disabled";
        return false;
    }
    sendClick(button, button->rect().center());
    return true;
}

QString OpenFromPaintedButton(QWidget* within, const QString& name, const std::function<void(QWidget*)>& whileOpen)
{
    QString opened;
    QTimer poll;
    const std::function<void(const QString&)> seen = [&](const QString& name) { opened = name; };
    HandOverModal(poll, within, whileOpen, seen);
    if (ClickPaintedButton(within, name))
        WaitFor([&] { return !opened.isEmpty(); });
    poll.stop();
    return opened;
}

QString IconsOutsideTheLibrary(QWidget* window)
{
    QStringList missing;
    ButtonIconSource* icons = VectorIconButtonSource();
    for (PaintedImageButton* b : window->findChildren<PaintedImageButton*>()) {
        // The library draws a name's blanks as "_" ("Control de Peso").
        const QString icon = NameIcon(b->objectName(), b->IconName).replace(u' ', u'_');
        if (b->isVisibleTo(window) && !b->IconName.isEmpty() && !(icons && icons->hasIcon(icon)))
            missing << b->objectName() + QStringLiteral(": ") + b->IconName;
    }
    return missing.join(QStringLiteral("; "));
}

TDlgMenu* ShownDlgMenu(int milliseconds)
{
    TDlgMenu* shown = nullptr;
    auto find = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<TDlgMenu*>(w); menu && menu->isVisible() && menu->Pnl)
                shown = menu;
        return shown != nullptr;
    };
    if (!find() && milliseconds > 0)
        WaitFor(find, milliseconds);
    return shown;
}

namespace {

// The entry of that text in the menu, -1 when none.
int entryIndex(const TDlgMenu& menu, const QString& text)
{
    for (int i = 0; i < menu.Entries().size(); ++i)
        if (!menu.Entries().at(i).separator && menu.Entries().at(i).text == text)
            return i;
    return -1;
}

} // namespace

bool PickMenuEntry(const QString& text, int milliseconds)
{
    // A menu chosen from another one opens beside it: wait for the one that
    // offers the entry and has no choice yet.
    TDlgMenu* menu = nullptr;
    WaitFor(
        [&] {
            menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<TDlgMenu*>(w); m && m->isVisible() && m->Pnl && m->Respuesta == 0
                                                          && (!menu || entryIndex(*m, text) >= 0))
                    menu = m;
            return menu && entryIndex(*menu, text) >= 0;
        },
        milliseconds);
    if (!menu) {
        ADD_FAILURE() << "no menu showed to pick " << text.toStdString();
        return false;
    }
    const int index = entryIndex(*menu, text);
    if (index < 0) {
        QStringList texts;
        for (const MenuEntry& e : menu->Entries())
            texts << e.text;
        ADD_FAILURE() << "the menu has no entry " << text.toStdString() << ": " << texts.join(u'|').toStdString();
        return false;
    }
    // The opening animation widens the column before its rows take clicks.
    WaitFor([&] { return !menu->Opening() && menu->Pnl->width() >= menu->ColumnWidth(); }, 30000);
    if (!menu->Entries().at(index).enabled) {
        ADD_FAILURE() << "menu entry " << text.toStdString() << " is disabled";
        return false;
    }
    // Scrolled into view by the wheel, as the user would.
    TDlgMenuItems* items = menu->Pnl;
    for (int turn = 0; turn < 200; ++turn) {
        const MenuPlacement& p = items->Placements.at(index);
        if (p.shown && p.top >= 0 && p.top + p.height <= items->height())
            break;
        const int delta = p.top < 0 ? 120 : -120;
        QWheelEvent wheel(QPointF(5, 5), items->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(items, &wheel);
    }
    const MenuPlacement& p = items->Placements.at(index);
    sendClick(items, QPoint(items->width() / 2, p.top + p.height / 2));
    return true;
}

void DemoRootWindowTest::SetUp()
{
    ASSERT_TRUE(root.isValid());
    DemoData::seedDemoRoot(root.path(), DemoBankSource());
    ProgramFixture::SetUp();
    Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
        notices << text;
        return 0;
    };
    context->session().EntrarComoUsuario(QStringLiteral("Demo"), 11000001, QStringLiteral("AGEDPW"));
    window = std::make_unique<TFrmMDI>(*context);
    window->show();
    window->CreaFrmFondo();
}

void DemoRootWindowTest::TearDown()
{
    window.reset();
    ProgramFixture::TearDown();
}

OpenedWindow DemoRootWindowTest::OpenModuleWindow(const QString& barButton, const QStringList& entries,
                                                  const std::function<void(QWidget*)>& whileOpen)
{
    OpenedWindow opened;
    notices.clear();
    QWidget* frontBefore = frontModuleWindow(*window);
    // A modal window that the clicks open is handed over while it is up.
    QTimer poll;
    const std::function<void(const QString&)> seen = [&](const QString& name) {
        opened.name = name;
        opened.modal = true;
    };
    HandOverModal(poll, window.get(), whileOpen, seen);
    if (!ClickPaintedButton(window.get(), barButton))
        return opened;
    for (const QString& entry : entries)
        if (!opened.modal && !PickMenuEntry(entry))
            return opened;
    WaitFor([&] {
        QWidget* front = frontModuleWindow(*window);
        return opened.modal || !notices.isEmpty() || (front && front != frontBefore);
    });
    poll.stop();
    if (!opened.modal) {
        if (QWidget* front = frontModuleWindow(*window); front && front != frontBefore) {
            opened.name = front->objectName();
            if (whileOpen)
                whileOpen(front);
        }
    }
    opened.notice = notices.value(0);
    return opened;
}
