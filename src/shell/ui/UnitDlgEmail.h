#pragma once
// TDlgEmail, the one window through which the program sends e-mail. A caller
// fills the recipient, subject and body (and optionally FicherosAdosados,
// TextoEscondido and ModoAutomático), shows it modally and then reads
// aSidoEnviado and ModoAutomáticoFinalizar. The message goes out as MIME
// (platform/mail/MimeMessage.h) through the SMTP client
// (platform/mail/SmtpClient.h) with the settings of the "Email" page.

#include "platform/mail/SmtpClient.h"
#include "shell/SettingsModel.h"
#include "shell/SmtpOptionsRules.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class ShellContext;

// Warns, before a login would go over a connection without TLS, that the
// user name and password would travel unprotected; true when the user goes
// on (always true with TLS or without a login).
bool AceptaLoginSinCifrar(const mail::SmtpOptions& options);

class TDlgEmail : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEmail(ShellContext& context, QWidget* parent = nullptr);

    // ---- The calling protocol ----
    QString FicherosAdosados;  // attachment paths, each followed by "|"
    QString TextoEscondido;    // put in front of the body in the message only
    bool ModoAutomatico = false;          // `ModoAutomático`
    bool ModoAutomaticoFinalizar = false; // `ModoAutomáticoFinalizar`: the send failed
    bool aSidoEnviado = false;

    QLineEdit* TxtRemitente = nullptr;
    QLineEdit* TxtDestinatario = nullptr;
    QLineEdit* TxtAsunto = nullptr;
    QPlainTextEdit* TxtCuerpo = nullptr;
    QLabel* LblAdjunto = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // the connection log
    PaintedImageButton* BtnVrConfigurar = nullptr;
    PaintedImageButton* BtnVrAdjuntos = nullptr;
    QTimer* TimerModoAutomatico = nullptr;

    // ---- Seams ----
    // VerificaSMTP of the settings (true when the e-mail settings are complete).
    std::function<bool()> VerificaSMTP;
    // Shows the settings dialog at its "Email" page, modally.
    std::function<void()> MostrarConfiguracionEmail;
    // The file chooser for attachments, opened in a folder; the chosen paths.
    std::function<QStringList(const QString& folder)> ElegirFicheros;
    // The e-mail settings in force and the live SMTP options (the saved
    // settings by default).
    std::function<settings::TEmail()> AjustesEmail;
    std::function<smtpopt::Marcas()> OpcionesSmtp;
    // Asked before a login would go over a plain connection; true to go on
    // (AceptaLoginSinCifrar by default).
    std::function<bool(const mail::SmtpOptions&)> AceptaSinCifrar;
    // Milliseconds the client waits to connect and for each reply.
    int TimeoutMs = 30000;
    // Extra trusted certificates for the SMTP server (tests).
    QString CaFile;

    // Rewrites LblAdjunto from FicherosAdosados.
    void ActualizaLblAdjunto();
    // The send (`BtnOkClick`).
    void Enviar();
    void BtnVrAdjuntosClick();
    void BtnVrConfigurarClick();
    void TimerModoAutomaticoTimer();

public slots:
    void BtnOKClick() override;
    void BtnCancelarClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;
    void done(int result) override;

private:
    void log(const QString& line);
    void fallo(const QString& error);

    ShellContext& m_context;
    QLabel* m_lblRemitente = nullptr;
    QLabel* m_lblDestinatario = nullptr;
    QLabel* m_lblAsunto = nullptr;
    QLabel* m_lblCuerpo = nullptr;
    qint64 m_lastProgressTick = 0;
    bool m_sending = false; // Escape then belongs to the progress panel
};
