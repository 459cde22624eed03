#pragma once
// TDlgFecha: entering a date, with a month calendar and an optional "Libre"
// answer that gives the text "0".

#include "uikit/ui/UnitPatronDlg2.h"

class QCalendarWidget;
class QLineEdit;

class TDlgFecha : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgFecha(QWidget* parent = nullptr);

    QLineEdit* Txt = nullptr;
    QCalendarWidget* Cal = nullptr;
    PaintedImageButton* BtnLibre = nullptr;
    // Caption for the next showings; empty for "Fecha Inicial...".
    QString CaptionAlternativo;

    void TxtChange();
    void CalClick();
    void CalDblClick();
    void BtnLibreClick();

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;
};

TDlgFecha* DlgFecha();
