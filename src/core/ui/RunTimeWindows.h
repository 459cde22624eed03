#pragma once
// Small windows built in code so that any unit can use them without a form of
// its own: the text window, the input dialog, the error-and-abort routines,
// the keep-on-screen rule and the folder and file pickers.

#include <QString>

class QDialog;
class QWidget;

// Modal: the standard message box (inWindow off) or a read-only text window.
void ShowText(const QString& text, bool inWindow);
void ShowTextWindow(const QString& text);

// The text window itself (built per call), for callers and tests that show it
// their own way.
QDialog* CreateTextWindow(const QString& text, QWidget* parent = nullptr);

// One-line (lines < 2) or multi-line input. True and the edited text in
// `value` on OK; false and `value` unchanged otherwise.
bool InputTextDlg(const QString& title, const QString& prompt, QString& value, int lines);

// The reused input dialog, laid out for one call without showing it.
QDialog* PrepareInputTextDlg(const QString& title, const QString& prompt, const QString& value, int lines);

// Tell the user, then end the current action with the silent AbortError.
[[noreturn]] void ShowMessageAndAbort(const QString& text);
[[noreturn]] void ShowErrorAndAbort(const QString& title, const QString& text);
[[noreturn]] void ShowFieldErrorAndAbort(const QString& text, QWidget* control);

// Moves the window inside the work area of the nearest monitor, or of the
// primary monitor, with a 15-pixel margin.
void KeepFormOnScreen(QWidget* form, bool nearestMonitor);

// A filter in the "description|mask|description|mask" form of the callers
// turned into the file dialog's "description (mask);;..." form; masks
// separated by ";" become blank-separated, and a description that already
// ends with its masks in brackets is kept as it is. Other text passes unchanged.
QString FileDialogFilter(const QString& filter);

bool SelectFolderDlg(QString& folder, const QString& title, const QString& okLabel);
bool SelectFileDlg(QString& fileName, const QString& filter, const QString& title, bool save);

// True when the control is visible and the pointer lies inside its screen
// rectangle, edges included.
bool MouseOverControl(QWidget* control);
