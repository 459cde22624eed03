#include "support/WidgetDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

void WhenModalOtherThan(QWidget* outer, std::function<void()> action)
{
    // Events may be handled before the modal loop starts (the windows pump
    // events while they prepare), so wait until a modal window is up.
    QTimer::singleShot(0, qApp, [outer, action = std::move(action)]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != outer && modal->isVisible())
            action();
        else
            WhenModalOtherThan(outer, std::move(action));
    });
}

void WhenShown(std::function<void()> action)
{
    WhenModalOtherThan(nullptr, std::move(action));
}

QWidget* FocusOr(QWidget* fallback)
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : fallback;
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QWidget* to = target ? target : QApplication::focusWidget();
    if (!to)
        return;
    QString t = text;
    if (t.isEmpty()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            t = QStringLiteral("\r");
        else if (key == Qt::Key_Escape)
            t = QString(QChar(27));
        else if (key == Qt::Key_Space)
            t = QStringLiteral(" ");
        else if (key == Qt::Key_Backspace)
            t = QStringLiteral("\b");
    }
    QKeyEvent press(QEvent::KeyPress, key, mods, t);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, t);
    QApplication::sendEvent(to, &release);
}

void TypeText(QWidget* target, const QString& text)
{
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == QLatin1Char('|'))
            key = Qt::Key_Bar;
        PressKey(target, key, Qt::NoModifier, QString(c));
    }
}

namespace {
QWidget& keyHolder()
{
    static QWidget* holder = new QWidget;
    return *holder;
}
} // namespace

void HoldKey(int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&keyHolder(), &press);
}

void ReleaseKey(int key)
{
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&keyHolder(), &release);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}
