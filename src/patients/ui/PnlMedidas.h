#pragma once
// Four short sections of the record editor, one patient record each: the
// weight check (`PnlControlDePeso`), the calorimetry (`PnlCalorimetría`),
// the paediatric percentiles (`PnlPercentilesPediátricos`) and the
// cardiovascular risk (`PnlRiesgo`, with its smoker and diabetes boxes).
// Every edit is bound to its record item; the rules (carry-over, checks,
// derived items) are in patients/MeasurementRecords.

#include "patients/MeasurementRecords.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QMap>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

class TPnlMedidas : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    TPnlMedidas(TDlgEditComun& editor, MeasurementKind kind);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;

    MeasurementKind Kind() const { return m_kind; }
    QLineEdit* Edit(const QString& item) const { return m_edits.value(item); }
    QLabel* Label(const QString& item) const { return m_labels.value(item); }

    // The risk section's boxes (null in the others).
    QCheckBox* ChkFumador = nullptr;
    QCheckBox* ChkDiabetes = nullptr;

private:
    void translate(TDlgEditComun& editor);

    MeasurementKind m_kind;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QLabel*> m_labels;
    QMap<QString, QLabel*> m_units;
};
