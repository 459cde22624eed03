#pragma once
// The stay-on-top progress panel and the cancellable wait panel with its
// spinner, through which long loops on the user-interface thread show their
// progress and notice Escape. The line and spinner rules are in ProgressRules.

#include "core/ui/ProgressRules.h"

#include <QString>

class QLabel;
class QWidget;

// Process-wide switches that long synchronisation code turns on and off:
// keep the panel visible on an empty text or a held Escape, and carry out a
// call with a text even while Escape is held.
extern bool ProgressKeepVisible;
extern bool ProgressShowUnderEscape;

// Shows, changes or tests the panel by mode (ProgressMode); gives the label's
// text, or in mode 4 "SI" while the panel is visible and an empty text once
// Escape has hidden it.
QString ShowProgress(const QString& text, int mode);
void ShowProgressThrottled(const QString& text, int mode);
void ShowProgressFor(const QString& text, int ms);

// The panel window (built on first use) and its label.
QWidget* ProgressPanelWindow();
QLabel* ProgressPanelLabel();

// Milliseconds on a monotonic clock, the "system tick count" of the panels.
qint64 TickCountMs();

struct tWaitPanel
{
    QWidget* Form = nullptr;
    QLabel* Spinner = nullptr;
    QLabel* Label = nullptr;
    qint64 LastStepTick = 0;
    bool Cancelled = false;
    bool ShowSpinner = true;
    int Step = 0;
};

extern tWaitPanel WaitPanel;

void WaitPanelShow(tWaitPanel& panel, const QString& message);
void WaitPanelHide(tWaitPanel& panel);
bool WaitPanelCancelled(tWaitPanel& panel);
bool WaitPanelElapsed(tWaitPanel& panel, int ms);
bool WaitPanelStep(tWaitPanel& panel, const QString& message);
