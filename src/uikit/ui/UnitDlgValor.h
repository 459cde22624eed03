#pragma once
// TDlgValor: the small modal dialog that asks for one number (the grams of a
// cell, a control value, a measurement): an edit line, an on-screen keypad
// and a vertical track bar with the larger values at the top, placed centred
// on the mouse pointer. The rules (decimals from the caller, keys, reading,
// limits, the bar) live in uikit/NumberEntry: a decimal where the number
// has none, or a text that is no such number, is refused with a beep and a
// line that says why, and the dialog stays open, so only Cancel leaves
// without a value.

#include "uikit/ui/UnitPatronDlg2.h"

#include <QRect>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TDlgValor : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgValor(QWidget* parent = nullptr);

    // Asks for a number within vMin..vMax starting from v, with the decimals
    // of the display format Fmt (NumberEntry::DecimalsOfFormat). Key is the
    // key the user typed to open it (a digit starts the number with it). True
    // with v set, limited to the range, on OK; false (v unchanged) on Cancel
    // or Escape.
    bool Execute(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key);
    // The same for a whole number, whatever the format.
    bool Execute(int vMin, int vMax, int& v, const QString& Cap, const QString& Fmt, QChar Key);

    QLineEdit* Txt = nullptr;
    QSlider* Tbr = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Buttons[12] = {};
    // Says why a text was refused; hidden until then and again once the text changes.
    QLabel* LblAviso = nullptr;
    QString Formato;
    // The decimals of the number being asked.
    int Decimales = 0;
    // Where the next Execute places the dialog: centred on this rectangle of
    // the screen (the list whose value it edits) when set, else centred on
    // the mouse. Each Execute clears it.
    QRect Lugar;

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
    bool run(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key, int decimals);
    // Refuses what was typed: a beep and the reason under the edit line.
    void refuse(const QString& reason);
    bool m_filling = false;
    bool m_selectAll = false;
    double m_result = 0;
};

TDlgValor* DlgValor();

// `AjustaValor`: the dialog on a whole number; false when cancelled.
bool AjustaValor(int vMin, int vMax, int& v, const QString& Cap, QChar Key = QChar());
// The number editor at the mouse that windows share (`TFrmMDI.AjustaValor`):
// the number has the decimals of the display format Fmt ("0 g.": whole
// grams; "0.0": one decimal) and starts as v shown with them; on OK v becomes
// the number entered kept within vMin..vMax and the result is true; a cancel
// gives false and leaves v as it was, and so does OK on the number as it was
// shown (a look at 2.4 with a whole-number format keeps 2.4).
bool AjustaValor(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key = QChar());
// The same editor placed centred on a rectangle of the screen instead of at the mouse.
bool AjustaValorEn(const QRect& lugar, double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt,
                   QChar Key = QChar());
