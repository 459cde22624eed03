#pragma once
// What the run-time dialogs need from the rest of the system, in one place:
// the translation of their own texts, the palette, the held Escape key, the
// pumped wait, the main window and the application title. Each function is a
// thin forward, so that the dialogs follow the system's services as they are
// wired in without touching the dialog code.

#include "core/ColourScheme.h"

#include <QColor>
#include <QRect>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

// The dialogs' own texts in the interface language (the Spanish default while
// no dictionary is loaded).
QString DlgTra(const QString& key, const QString& def = QString(), bool anadirTRV = false);

// Name of the interface language now in force; dialogs compare it with the
// language they last translated into.
QString DlgIdioma();

// The palette in force, which the dialogs paint with.
const TPalette& DlgPalette();

// True while the Escape key is held down, or when it was pressed since the
// last time it was asked about (so a quick tap still stops a long loop);
// pending events are handled first.
bool DlgEscapeHeld();
// True only while Escape is held down at this moment.
bool DlgEscapeHeldNow();

// Waits the given milliseconds while letting events through.
void DlgWaitMs(int ms);

// The application's main window: the registered one, else the top-level
// widget named "FrmMDI", else none.
QWidget* DlgMainWindow();
void DlgSetMainWindow(QWidget* window);

// The main window's frame, or the primary work area when there is none.
QRect DlgMainWindowRect();

// The application title shown in the caption of run-time windows.
QString DlgApplicationTitle();

// The system's default beep.
void DlgBeep();

// Whether the command-line option "Video" is on (dialogs then stay inside the
// 1280 x 720 main window).
bool DlgOptionVideo();

// Sets up a window built at run time as the system's own: caption = the
// application title, border icons the system menu only, the main window's
// font, background the system window colour or, with `mainColours`, the main
// window's colour and font colour.
void SetUpRunTimeDialog(QDialog* dialog, bool mainColours);

// A word-wrapped label that shows its text as plain text (a caller's text is
// never read as markup), bold when asked.
QLabel* NewWrappedLabel(QWidget* parent, const QString& name, bool bold);
