#pragma once
// Core code that must ask the user (the language choice, the error report)
// calls the message and choice dialog through this hook, so that it runs
// without windows in tests; the program sets it to the dialog at start-up.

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
