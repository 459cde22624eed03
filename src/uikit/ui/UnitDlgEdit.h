#pragma once
// TDlgEdit: one line of text with a question, optionally limited to the
// characters of a file name or of a password.

#include "uikit/ui/UnitPatronDlg2.h"

class QLabel;
class QLineEdit;

class TDlgEdit : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEdit(QWidget* parent = nullptr);

    QLabel* LblEdit = nullptr;
    QLineEdit* TxtEdit = nullptr;
    // Typing filters for the next showing only (cleared on every closing).
    bool SoloCaracteresDeFileName = false;
    bool SoloCaracteresDePassword = false;

    // Asks Pregunta under the caption Titulo; on OK writes the text into
    // Default and returns true, else leaves Default unchanged.
    bool Texto(const QString& Titulo, const QString& Pregunta, QString& Default);
    // Fills the dialog as Texto does, without showing it.
    void Preparar(const QString& Titulo, const QString& Pregunta, const QString& Default);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void TraducirSiCambioIdioma() override;
};

// The dialog of the run, created on first use.
TDlgEdit* DlgEdit();
