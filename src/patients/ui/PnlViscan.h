#pragma once
// The ViScan section of the record editor (`PnlViscan`): one reading of an
// abdominal fat analyser typed in by hand (waist circumference, visceral fat
// level, trunk fat percentage), one per day.

#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

class QLabel;
class QLineEdit;

class TPnlViscan : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlViscan(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;

    QLineEdit* TxtFecha = nullptr;
    QLineEdit* TxtWC = nullptr;
    QLineEdit* TxtIF = nullptr;
    QLineEdit* TxtFT = nullptr;
    QLabel* LblFecha = nullptr;
    QLabel* LblWC = nullptr;
    QLabel* LblIF = nullptr;
    QLabel* LblFT = nullptr;
};
