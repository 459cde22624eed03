#pragma once
// The medications section of the record editor (`PnlMedicamentos`): the
// patient's medicines from the interaction bank as a list of names, with
// "Añadir" (the medicines selector) and "Borrar todo"; a changed list is
// written into the patient's card on "Cerrar".

#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>

class QLabel;

class TPnlMedicamentos : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlMedicamentos(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun&) override {}
    void Store(TDlgEditComun& editor) override;

    QLabel* LblLista = nullptr;
    // Draws the list again from sReg.
    void Pinta();
    // A click on a zone of the list.
    void ZoneClick(int zone);

    // Seams: the medicines selector (true when it changed the card) and the
    // "Borrar todo" question (1 "Sí").
    std::function<bool()> SeleccionarMedicamentos;
    std::function<int(const QString& title, const QString& text, const QString& buttons)> ConfirmClear;

private:
    QString patientId() const;
    QString cardMedicines() const;
    TDlgEditComun& m_editor;
};
