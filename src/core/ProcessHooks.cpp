#include "core/ProcessHooks.h"

#include <cstdio>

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
    if (Hooks().unattended) {
        std::fprintf(stderr, "%s\n%s\n(not asked: unattended run)\n", qPrintable(title), qPrintable(text));
        return 0;
    }
    const MessageDlgChoiceFunction& dialog = Hooks().messageDlgChoice;
    return dialog ? dialog(title, text, buttons, defaultButton, mainColours) : 0;
}

void CallBeep()
{
    if (Hooks().beep)
        Hooks().beep();
}
