#pragma once
// The press and release of painted buttons and the button timer that fades
// them (`GenericBtnClick`, `GenericBtnUnClick`, `GenericBtnMouseMove`,
// `TimButtons`), shared by every window.
//
// The release never pumps events: it is a step run by a timer at least 100 ms
// after the press, so the pressed look is always seen, and the order of the
// effects stays press, the click's work, release, fade.

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class PaintedImageButton;

// The button timer: every 10 ms it moves each painted button that is fading
// one step (NextFadeLevel) and repaints it; it stops when no button changed.
class ButtonFadeTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 10;

    void Add(PaintedImageButton* button);
    void Remove(PaintedImageButton* button);
    void Start();
    bool IsActive() const { return m_timer.isActive(); }
    // One pass of the timer; true when a button changed.
    bool Tick();

private:
    friend ButtonFadeTimer& TimButtons();
    ButtonFadeTimer();
    QTimer m_timer;
    QSet<PaintedImageButton*> m_buttons;
};

ButtonFadeTimer& TimButtons();

class ButtonAnimator
{
public:
    using Clock = std::function<quint32()>;
    // Runs the step after the delay unless the context object is gone.
    using Scheduler = std::function<void(QObject* context, int ms, std::function<void()> step)>;

    // The press: remembers the moment; a check button flips "On"/"Off", any
    // other enabled button shows pressed (100); repaints and starts the timer.
    void GenericBtnClick(QObject* sender);
    // The release, at least 100 ms after the press: a pressed button goes to
    // 99 and fades back.
    void GenericBtnUnClick(QObject* sender);
    // Runs the work once the pressed look has been seen (at least 100 ms
    // after the press), for clicks whose work hides the button.
    void AfterPressSeen(QObject* context, std::function<void()> work);
    // Hover: the hand cursor on an enabled button, the arrow on a disabled
    // one; a button at rest starts fading in.
    void GenericBtnMouseMove(PaintedImageButton* button);

    quint32 TickCountParaGenericBtnClick = 0;

    // Tests replace the clock and the scheduler; empty restores the real ones.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }

private:
    quint32 now() const;
    void schedule(QObject* context, int ms, std::function<void()> step);

    Clock m_clock;
    Scheduler m_scheduler;
};

ButtonAnimator& ButtonAnimation();
