#pragma once
// The seams through which code calls up into a layer above it: core into the
// dialogs and the session, the dialog base into the shell's help and
// dictionary editor. They are one struct for the whole process, filled in one
// place, InstallServices (app/ProgramContext.cpp); a test sets only the seams
// it needs and ProgramFixture resets them between tests. An empty seam means
// the feature is not there: callers go through the Call helpers below or
// check the member first.
//
// A seam whose caller needs a module built later (the patient list, the file
// page) is an interface in shell/ModuleHooks.h instead, which the module
// fills through its ModuleSetup.h.

#include <QString>

#include <functional>

class CloudCycleState;

// Title, text, button list ("Caption=Description|..."), default button, use
// main colours; gives the 1-based button chosen, 0 when cancelled.
using MessageDlgChoiceFunction =
    std::function<int(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                      bool mainColours)>;

struct ProcessHooks
{
    // The message and choice dialog (core/ui/MessageDlgChoice.h).
    MessageDlgChoiceFunction messageDlgChoice;
    // A long text in a window of its own (title, text).
    std::function<void(const QString& title, const QString& text)> showText;
    // Whether the session object exists; before it does, an unhandled
    // exception is fatal.
    std::function<bool()> sessionExists;
    // The main window's cloud-status cycle, which coming back to the program
    // wakes (not owned).
    CloudCycleState* cloudCycle = nullptr;
    // The system's warning sound.
    std::function<void()> beep;
    // The dialog base's help for a keyword (F1) and the dictionary editor (Ctrl+A).
    std::function<void(const QString& keyword)> showHelp;
    std::function<void()> showDictionaryEditor;
    // What ends the program after a fatal error report; empty: the
    // application is told to terminate with exit code 1.
    std::function<void()> terminateAfterFatalReport;
    // An automated run (--close-after-ms): no dialog waits for a user. A
    // question is written to standard error and answered as cancelled; the
    // error report goes to standard error.
    bool unattended = false;
};

// The process's seams.
ProcessHooks& Hooks();
// Empties every seam (tests).
void ResetHooks();

// Runs the message dialog; 0 (cancelled) when none is installed.
int CallMessageDlgChoice(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                         bool mainColours);
// Sounds the warning when a sound is installed.
void CallBeep();
