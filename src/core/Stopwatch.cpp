#include "core/Stopwatch.h"

#include "core/ProcessHooks.h"
#include "core/CommandLine.h"
#include "core/NumberText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {

// A measurement shown to the developer, through the program's message dialog.
void ShowInformation(const QString& text)
{
    CallMessageDlgChoice(QCoreApplication::applicationName(), text, QStringLiteral("Aceptar"), 1, false);
}

std::atomic<qint64> g_frequency{0};
std::atomic<bool> g_terminating{false};
qint64 g_lapMark = 0;
QElapsedTimer g_tickMark;

using Clock = std::chrono::steady_clock;

void ReadFrequency()
{
    if (g_frequency.load() == 0)
        g_frequency.store(Clock::period::den / Clock::period::num);
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

Qt::KeyboardModifier ModifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::MetaModifier;
    }
}

class KeyTracker : public QObject
{
public:
    using QObject::QObject;

    bool isDown(int key)
    {
        const bool tapped = m_pressedSinceAsked.remove(key);
        return m_held.contains(key) || tapped;
    }

    void forget()
    {
        m_held.clear();
        m_pressedSinceAsked.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            m_held.insert(key);
            m_pressedSinceAsked.insert(key);
            break;
        }
        case QEvent::KeyRelease: {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (!keyEvent->isAutoRepeat())
                m_held.remove(keyEvent->key());
            break;
        }
        case QEvent::ApplicationDeactivate:
        case QEvent::ApplicationStateChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // A key goes to the focus: once the focus or the active window
            // has changed, the release of a key held before may go to a
            // window that is gone and never be seen. Such a key is not held,
            // nor is an earlier press pending.
            forget();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QSet<int> m_held;
    QSet<int> m_pressedSinceAsked;
};

QPointer<KeyTracker> g_keyTracker;

void ProcessPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

qint64 PerfCounterFrequency()
{
    return g_frequency.load();
}

qint64 PerfCounterTicks()
{
    ReadFrequency();
    return Clock::now().time_since_epoch().count();
}

qint64 TicksToMs(qint64 ticks)
{
    const qint64 frequency = g_frequency.load();
    return frequency == 0 ? 0 : static_cast<qint64>(static_cast<long double>(ticks) * 1000 / frequency);
}

void WaitMs(int milliseconds, int step)
{
    if (step >= 0 && step > milliseconds)
        step = milliseconds;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && !ApplicationTerminating()) {
        if (step > 0)
            QThread::msleep(static_cast<unsigned long>(step));
        ProcessPendingEvents();
    }
}

void TickMark()
{
    g_tickMark.start();
}

void WaitSinceTickMark(int milliseconds)
{
    if (!g_tickMark.isValid())
        g_tickMark.start();
    while (g_tickMark.elapsed() < milliseconds && !ApplicationTerminating())
        ProcessPendingEvents();
}

bool ApplicationTerminating()
{
    return g_terminating.load();
}

void RequestApplicationTerminate(int exitCode)
{
    g_terminating.store(true);
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [exitCode] {
                if (g_terminating.load())
                    QCoreApplication::exit(exitCode);
            },
            Qt::QueuedConnection);
}

void ResetApplicationTerminate()
{
    g_terminating.store(false);
}

void InstallKeyTracker()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_keyTracker)
        return;
    g_keyTracker = new KeyTracker(app);
    app->installEventFilter(g_keyTracker);
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { g_terminating.store(true); });
}

void ForgetKeyPresses()
{
    if (g_keyTracker)
        g_keyTracker->forget();
}

bool KeyIsDown(int key)
{
    InstallKeyTracker();
    ProcessPendingEvents();
    if (IsModifierKey(key))
        return QGuiApplication::queryKeyboardModifiers().testFlag(ModifierOf(key));
    return g_keyTracker && g_keyTracker->isDown(key);
}

void LapStep(int mode, const QString& caption)
{
    if (mode == 1) {
        const double elapsed = LapElapsedMs();
        if (FindCmdLineSwitch(QStringLiteral("debug")))
            ShowInformation(caption + QStringLiteral("\n\n") + FormatFloat(QStringLiteral("#,##0.0"), elapsed)
                            + QStringLiteral(" MiliSegundos"));
    }
    g_lapMark = PerfCounterTicks();
}

void LapStart()
{
    LapStep(0, QString());
}

void LapShow(const QString& caption)
{
    LapStep(1, caption);
}

double LapElapsedMs()
{
    const qint64 frequency = g_frequency.load();
    if (frequency == 0)
        return -1;
    return static_cast<double>(PerfCounterTicks() - g_lapMark) * 1000.0 / static_cast<double>(frequency);
}

int tCronoParcial::findOrAppendLocked(const QString& name)
{
    for (int i = static_cast<int>(m_cronos.size()) - 1; i >= 0; --i) {
        if (m_cronos[i].Name == name)
            return i;
    }
    m_cronos.append(tCronos{name, 0, 0});
    return static_cast<int>(m_cronos.size()) - 1;
}

int tCronoParcial::FindOrAppend(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    return findOrAppendLocked(name);
}

void tCronoParcial::StartCrono(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_cronos[findOrAppendLocked(name)].Start = PerfCounterTicks();
}

void tCronoParcial::StopCrono(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    tCronos& crono = m_cronos[findOrAppendLocked(name)];
    crono.MsAcum += PerfCounterTicks() - crono.Start;
}

quint32 tCronoParcial::GetInterval(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    const tCronos& crono = m_cronos[findOrAppendLocked(name)];
    const qint64 ticks = PerfCounterTicks() - crono.Start;
    const qint64 frequency = g_frequency.load();
    const double ms = static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency);
    return static_cast<quint32>(RoundHalfEven(std::clamp(ms, 0.0, 4294967295.0)));
}

QString tCronoParcial::GetIntervalStr(const QString& name)
{
    return FormatFloat(QStringLiteral("#,##0"), GetInterval(name)) + QStringLiteral(" ms");
}

void tCronoParcial::ShowInterval(const QString& name)
{
    ShowInformation(GetIntervalStr(name));
}

QString tCronoParcial::Resume()
{
    QMutexLocker lock(&m_mutex);
    ReadFrequency();
    const double frequency = static_cast<double>(g_frequency.load());
    QString text;
    for (const tCronos& crono : m_cronos) {
        const double ms = RoundHalfEven(static_cast<double>(crono.MsAcum) * 1000.0 / frequency);
        text += crono.Name + QStringLiteral(" = ") + FormatFloat(QStringLiteral("#,##0.00"), ms) + u'\n';
    }
    return text;
}

void tCronoParcial::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_cronos.clear();
}

QVector<tCronos> tCronoParcial::Cronos() const
{
    QMutexLocker lock(&m_mutex);
    return m_cronos;
}

tCronoParcial& CronoParcial()
{
    static tCronoParcial instance;
    return instance;
}
