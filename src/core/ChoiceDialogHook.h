#pragma once
// The message and choice dialog is built by the dialog kit, above core. Core
// code that must ask the user (the language choice, the error report) calls
// it through this hook, which the dialog kit sets at start-up.

#include <QString>

#include <functional>

// Title, text, button list ("Caption=Description|..."), default button, use
// main colours; gives the 1-based button chosen, 0 when cancelled.
using MessageDlgChoiceFunction =
    std::function<int(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                      bool mainColours)>;

void SetMessageDlgChoiceHook(MessageDlgChoiceFunction dialog);
bool HasMessageDlgChoiceHook();
// Runs the registered dialog; 0 (cancelled) when none is registered.
int CallMessageDlgChoice(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                         bool mainColours);
