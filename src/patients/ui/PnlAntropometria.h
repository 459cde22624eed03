#pragma once
// The anthropometry section of the record editor (`PnlAntropometria`): one
// anthropometry record of the current patient (kind 13, "Tabla"
// "Antropometria"): weight, height, seven circumferences, eight skinfolds
// and three bone diameters. Every edit is bound to its record item; saving
// derives the ratios, fat distribution, skinfold fat and somatotype items
// from the stored measurements (`CalculaAntropometria`).

#include "patients/ui/UnitDlgEditComun.h"

#include <QMap>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;

class TPnlAntropometria : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlAntropometria(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;

    // The edit and the label of a measured item ("Fecha", "Peso", "Brazo" ...).
    QLineEdit* Edit(const QString& item) const { return m_edits.value(item); }
    QLabel* Label(const QString& item) const { return m_labels.value(item); }

    QGroupBox* GbxPerimetros = nullptr;
    QGroupBox* GbxPliegues = nullptr;
    QGroupBox* GbxDiametros = nullptr;

private:
    void translate(TDlgEditComun& editor);

    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QLabel*> m_labels;
    QMap<QString, QLabel*> m_units;
};
