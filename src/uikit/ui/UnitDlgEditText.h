#pragma once
// TDlgEditText: a text of several lines in one memo `M`. The caller sets the
// width, caption, text and placement, shows it modally and reads `M` on OK.
// The caret opens at the position held in `Tag`; Escape cancels and Enter
// breaks the line.

#include "uikit/ui/UnitPatronDlg2.h"

class QPlainTextEdit;

class TDlgEditText : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditText(QWidget* parent = nullptr);

    QPlainTextEdit* M = nullptr;
    // Where the caret opens (a character position of the text).
    int Tag = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
};

// The dialog of the run, created on first use.
TDlgEditText* DlgEditText();
