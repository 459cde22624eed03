#include "core/ChoiceDialogHook.h"

namespace {

MessageDlgChoiceFunction& Hook()
{
    static MessageDlgChoiceFunction hook;
    return hook;
}

} // namespace

void SetMessageDlgChoiceHook(MessageDlgChoiceFunction dialog)
{
    Hook() = std::move(dialog);
}

bool HasMessageDlgChoiceHook()
{
    return bool(Hook());
}

int CallMessageDlgChoice(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                         bool mainColours)
{
    return Hook() ? Hook()(title, text, buttons, defaultButton, mainColours) : 0;
}
