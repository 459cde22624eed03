#pragma once
// TDlgComboBox: typing or choosing a name among existing ones (the name of a
// saved style).

#include "uikit/ui/UnitPatronDlg2.h"

class QComboBox;
class QLabel;

class TDlgComboBox : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgComboBox(QWidget* parent = nullptr);

    QLabel* Lbl = nullptr;
    // Sorted; callers fill it with the existing names and set its text.
    QComboBox* Cbx = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;
};

TDlgComboBox* DlgComboBox();
