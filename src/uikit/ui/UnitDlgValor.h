#pragma once
// TDlgValor: the small modal dialog that asks for one whole number (the grams
// of a cell and other values): an edit line, an on-screen keypad and a
// vertical track bar with the larger values at the top, placed centred on
// the mouse pointer. The rules (keys, reading, limits, the bar) live in
// uikit/NumberEntry: whole numbers only, any of them (-1 included) a value
// like the others; a text that is no whole number is refused with a beep and
// the dialog stays open, so only Cancel leaves without a value.

#include "uikit/ui/UnitPatronDlg2.h"

class QLineEdit;
class QPushButton;
class QSlider;

class TDlgValor : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgValor(QWidget* parent = nullptr);

    // Asks for a value within vMin..vMax starting from v. Key is the key the
    // user typed to open it (a digit starts the number with it). True with v
    // set, limited to the range, on OK; false (v unchanged) on Cancel or Escape.
    bool Execute(int vMin, int vMax, int& v, const QString& Cap, const QString& Fmt, QChar Key);

    QLineEdit* Txt = nullptr;
    QSlider* Tbr = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Buttons[12] = {};
    QString Formato;

    // The value the track bar shows.
    int TbrValue() const;

public slots:
    void BtnOKClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;
    void wheelEvent(QWheelEvent* wheel) override;
    void showEvent(QShowEvent* event) override;

private:
    void TxtChange();
    void TbrChange();
    void digitClick(const QString& digit);
    void applyStartSelection();
    bool m_filling = false;
    bool m_selectAll = false;
    int m_result = 0;
};

TDlgValor* DlgValor();

// `AjustaValor`: the dialog on a value; false when cancelled.
bool AjustaValor(int vMin, int vMax, int& v, const QString& Cap, QChar Key = QChar());
// The number editor at the mouse that windows share (`TFrmMDI.AjustaValor`):
// the bounds and the value are taken to whole numbers for the dialog; on OK v
// becomes the number entered kept within vMin..vMax and the result is true;
// a cancel gives false and leaves v as it was, and so does OK on the number
// as it was shown. Fmt is the display format.
bool AjustaValor(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key = QChar());
