#include "shell/ChatCounter.h"

#include "shell/StartupModules.h"

#include <algorithm>
#include <exception>

ChatCounter::ChatCounter(CycleTimer& timer, View view) : m_timer(timer), m_view(std::move(view)) {}

void ChatCounter::Pass(ChatHook* chat)
{
    m_timer.stop();
    if (!chat) {
        if (!m_loggedMissing && m_view.log)
            m_view.log(QStringLiteral("Chat count: no support chat registered."));
        m_loggedMissing = true;
        return;
    }
    int count = 0;
    try {
        count = chat->unreadCount();
    } catch (const std::exception& e) {
        ++m_failures;
        const qint64 wait = std::min<qint64>(qint64(IntervalMs) << std::min(m_failures, 8), LongestBackOffMs);
        if (m_view.log)
            m_view.log(QStringLiteral("Chat count failed (next try in %1 s): %2")
                           .arg(wait / 1000)
                           .arg(QString::fromUtf8(e.what())));
        m_timer.start(int(wait));
        return;
    }
    m_failures = 0;
    if (!chat->dialogVisible() && count > m_shown && m_view.beep)
        m_view.beep();
    m_shown = count;
    if (m_view.showCount)
        m_view.showCount(count);
    m_timer.start(IntervalMs);
}
