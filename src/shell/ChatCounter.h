#pragma once
// The count of unread support-chat messages (`TimerChat`): every minute the
// data server is asked; a count that grew while the chat window is closed
// beeps once. A failed count is logged and asked again later, each failure
// doubling the wait up to a quarter of an hour, so that a server that comes
// back is noticed without the user clicking the chat label again.

#include "shell/CloudCycle.h"

#include <functional>

class ChatHook;

class ChatCounter
{
public:
    static constexpr int IntervalMs = 60000;
    static constexpr int LongestBackOffMs = 15 * 60000;

    struct View
    {
        // The label and the support button's hint show the count.
        std::function<void(int count)> showCount;
        std::function<void()> beep;
        std::function<void(const QString&)> log;
    };

    ChatCounter(CycleTimer& timer, View view);

    // One pass (`TimerChatTimer`); chat is null until the module registers it.
    void Pass(ChatHook* chat);

    int Shown() const { return m_shown; }
    int Failures() const { return m_failures; }

private:
    CycleTimer& m_timer;
    View m_view;
    int m_shown = 0;
    int m_failures = 0;
    bool m_loggedMissing = false;
};
