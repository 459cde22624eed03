#include "core/ProcessHooks.h"

ProcessHooks& Hooks()
{
    static ProcessHooks hooks;
    return hooks;
}

void ResetHooks()
{
    Hooks() = ProcessHooks{};
}

int CallMessageDlgChoice(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                         bool mainColours)
{
    const MessageDlgChoiceFunction& dialog = Hooks().messageDlgChoice;
    return dialog ? dialog(title, text, buttons, defaultButton, mainColours) : 0;
}

void CallBeep()
{
    if (Hooks().beep)
        Hooks().beep();
}
