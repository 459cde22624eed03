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
    // A message and an e-mail to the patient.
    PaintedImageButton* BtnWhatsApp = nullptr;
    PaintedImageButton* BtnEnviar = nullptr;

    // The sex buttons as an exclusive pair (`BtnVrSexoClick`).
    void BtnVrSexoClick(PaintedImageButton* sender);
    // The room button: with a click the menu first; then its hint.
    void BtnConsultaClick(bool clicked);
    void BtnVrEstadoClick(bool clicked);
    // Sets a new web password for the patient (shown once, never read back).
    void BtnVrPasswordClick();
    // WhatsApp to the telephone typed: the web-area link, the survey link,
    // free text or the web password (a menu; none with a server copy).
    void BtnWhatsAppClick();
    // An e-mail to the address typed; pressed as a button it first offers
    // the web-area link or a plain e-mail.
    void BtnEnviarClick(bool clicked);

    // Seams: the pop-up menu placed to the right of a button (title,
    // "|"-items, "|"-enable flags ("F" disables), "|"-icon names; 1-based
    // choice or 0), the password question (false when cancelled) and the
    // debug option.
    std::function<int(const QString& title, const QString& items, const QString& enables, const QString& icons,
                      QWidget* anchor)>
        ChooseFromMenu;
    std::function<bool(QString& typed)> AskNewPassword;
    std::function<bool()> DebugFill;

private:
    void refreshAge();
    void setCompany(bool company);
    void setPassword(const QString& password);
    // The card under edit is in the store (a new patient's is not, even
    // once its id was drawn for a link).
    bool cardStored() const;
    // Draws the id of a patient not yet saved.
    void ensureId();
    // Writes a new password: at once on a stored card, else with the card.
    void storeNewPassword(const QString& password);
    // The password to send: the pending one, the card's, or for a card
    // without one a new random password (stored as above).
    QString passwordToSend();
    void sync();
    QString webAreaLink();
    static void setCheck(PaintedImageButton* b, bool on);
    static bool isChecked(const PaintedImageButton* b);

    TDlgEditComun& m_editor;
    QString m_pendingPassword; // a new patient's password, written with its card
};
