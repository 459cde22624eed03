#include "uikit/ui/ButtonAnimation.h"

#include "uikit/ui/PaintedImageButton.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>

ButtonFadeTimer::ButtonFadeTimer()
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!Tick())
            m_timer.stop();
    });
}

ButtonFadeTimer& TimButtons()
{
    static ButtonFadeTimer* timer = new ButtonFadeTimer;
    return *timer;
}

void ButtonFadeTimer::Add(PaintedImageButton* button)
{
    m_buttons.insert(button);
}

void ButtonFadeTimer::Remove(PaintedImageButton* button)
{
    m_buttons.remove(button);
}

void ButtonFadeTimer::Start()
{
    if (!m_timer.isActive())
        m_timer.start();
}

bool ButtonFadeTimer::Tick()
{
    bool changed = false;
    const QSet<PaintedImageButton*> buttons = m_buttons;
    for (PaintedImageButton* button : buttons) {
        if (!IsFading(button->BtnState) || !button->isVisible())
            continue;
        const int next = NextFadeLevel(button->BtnState, button->IsHovered());
        if (next == button->BtnState)
            continue;
        button->BtnState = next;
        button->RepaintButton();
        changed = true;
    }
    return changed;
}

ButtonAnimator& ButtonAnimation()
{
    static ButtonAnimator animator;
    return animator;
}

quint32 ButtonAnimator::now() const
{
    if (m_clock)
        return m_clock();
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return quint32(started.elapsed());
}

void ButtonAnimator::schedule(QObject* context, int ms, std::function<void()> step)
{
    if (m_scheduler) {
        m_scheduler(context, ms, std::move(step));
        return;
    }
    QTimer::singleShot(ms, context, std::move(step));
}

void ButtonAnimator::GenericBtnClick(QObject* sender)
{
    TickCountParaGenericBtnClick = now();
    auto* button = qobject_cast<PaintedImageButton*>(sender);
    if (!button)
        return;
    const PressState next = PressStep(button->Kind, button->BtnState, button->CheckState);
    button->BtnState = next.tag;
    button->CheckState = next.check;
    button->RepaintButton();
    TimButtons().Start();
}

void ButtonAnimator::GenericBtnUnClick(QObject* sender)
{
    if (!sender)
        return;
    QPointer<QObject> guarded(sender);
    schedule(sender, ReleaseDelayMs(TickCountParaGenericBtnClick, now()), [guarded] {
        auto* button = qobject_cast<PaintedImageButton*>(guarded.data());
        if (!button || button->BtnState != BtnTag::Pressed || button->StaysPressed)
            return;
        button->BtnState = ReleaseStep(button->BtnState);
        button->RepaintButton();
        TimButtons().Start();
    });
}

void ButtonAnimator::AfterPressSeen(QObject* context, std::function<void()> work)
{
    schedule(context, ReleaseDelayMs(TickCountParaGenericBtnClick, now()), std::move(work));
}

void ButtonAnimator::GenericBtnMouseMove(PaintedImageButton* button)
{
    const Qt::CursorShape shape = BtnImaEnabled(*button) ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (button->cursor().shape() != shape) {
        button->setCursor(shape);
        TimButtons().Start();
    }
    if (button->BtnState == BtnTag::AtRest) {
        button->BtnState = 1;
        button->RepaintButton();
        TimButtons().Start();
    }
}
