#pragma once
// The personal-data section of the record editor (`PnlDatosPersonales`):
// the patient card itself (record kind 12, "Tabla" "Paciente"), or a
// company's card. Identification, contact, birth date, height, sex,
// follow-up state, consulting room, consent and the notice switch, and the
// patient's web password.

#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TPnlDatosPersonales : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlDatosPersonales(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;

    QLabel* LblNombre = nullptr;
    QLineEdit* TxtNombre = nullptr;
    QLabel* LblApellidos = nullptr;
    QLineEdit* TxtApellidos = nullptr;
    QLabel* LblFechaNacimiento = nullptr;
    QLabel* LblFormatoFecha = nullptr;
    QLineEdit* TxtFechaNacimiento = nullptr;
    QLabel* LblEdad = nullptr;
    QLineEdit* TxtEdad = nullptr;
    QLabel* LblAltura = nullptr;
    QLineEdit* TxtAltura = nullptr;
    QLabel* LblCm = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* TxtNIF = nullptr;
    QLabel* LblDiagnostico = nullptr;
    QLineEdit* TxtDiagnostico = nullptr;
    QLineEdit* txtTelefono = nullptr;
    QPlainTextEdit* MmoDireccion = nullptr;
    PaintedImageButton* BtnVrSexoMasculino = nullptr;
    PaintedImageButton* BtnVrSexoFemenino = nullptr;
    PaintedImageButton* BtnVrEstado = nullptr;
    PaintedImageButton* BtnConsulta = nullptr;
    PaintedImageButton* BtnCbxFirmaRGPD = nullptr;
    PaintedImageButton* BtnCbxSinAvisos = nullptr;
    PaintedImageButton* BtnVrPassword = nullptr;

    // The sex buttons as an exclusive pair (`BtnVrSexoClick`).
    void BtnVrSexoClick(PaintedImageButton* sender);
    // The room button: with a click the menu first; then its hint.
    void BtnConsultaClick(bool clicked);
    void BtnVrEstadoClick(bool clicked);
    // Sets a new web password for the patient (shown once, never read back).
    void BtnVrPasswordClick();

    // Seams: the pop-up menu (title, "|"-items; 1-based choice or 0), the
    // password question (false when cancelled) and the debug option.
    std::function<int(const QString& title, const QString& items)> ChooseFromMenu;
    std::function<bool(QString& typed)> AskNewPassword;
    std::function<bool()> DebugFill;

private:
    void refreshAge();
    void setCompany(bool company);
    void setPassword(const QString& password);
    static void setCheck(PaintedImageButton* b, bool on);
    static bool isChecked(const PaintedImageButton* b);

    TDlgEditComun& m_editor;
    QString m_pendingPassword; // a new patient's password, written with its card
};
