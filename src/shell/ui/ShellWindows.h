#pragma once
// The shell's windows opened from the settings dialog and kept for the run:
// the e-mail sender TDlgEmail, the backup window TDlgBackUp, the SMTP option
// menu `PumEmailConfig` with its live options (`SmtpPrueba`), the server
// test, `VerificaSMTP`, and the closing reminder `SugiereBackUpTRV`.
// Registered as the context's SettingsWindowsHook by SetupShell; every
// settings dialog built afterwards attaches itself.

#include "shell/ModuleHooks.h"
#include "shell/SettingsModel.h"
#include "shell/SmtpOptionsRules.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class ShellContext;
class TDlgBackUp;
class TDlgConfigurar;
class TDlgEmail;
class TPatronDlg2;

class TShellWindows : public QObject, public SettingsWindowsHook
{
    Q_OBJECT
public:
    explicit TShellWindows(ShellContext& context);
    ~TShellWindows() override;

    void attachSettingsDialog(TDlgConfigurar& dialog) override;
    void sugiereBackUp(bool closing) override { SugiereBackUpTRV(closing); }

    // The kept windows, created on first use (`DlgEmail`, `DlgBackUp`); the
    // settings dialog is the last one attached, or one made here.
    TDlgEmail& DlgEmail();
    TDlgBackUp& DlgBackUp();
    TDlgConfigurar& DlgConfigurar();

    // The e-mail settings in force: the settings dialog's fields while it is
    // open (what the user is typing), else the saved settings.
    settings::TEmail AjustesEmail() const;
    // True when the e-mail settings are complete; otherwise offers the
    // settings at the "Email" page and, when the user completes them there,
    // answers true so that the pending message goes on.
    bool VerificaSMTP();
    void MostrarConfiguracionEmail();

    // ---- The settings dialog's windows ----
    void BtnCopiaDeSeguridadClick(QWidget* sender);
    void BtnProbarSMTPClick(QWidget* sender);
    void BtnVrSmtpConfigClick(QWidget* sender);
    void PumEmailConfigPopup();
    void PumEmailConfigClick();
    void SugiereBackUpTRV(bool cerrando);
    // The user list, the room editor and the access log ("BtnUsuarios",
    // "BtnConsultas", "BtnAccessLog"), shown modally; nothing for other names.
    void AbrirVentanaDeUsuarios(const QString& button, QWidget* sender);
    // The export, import and purge windows of the exchange module; a
    // window that is not there says so.
    void AbrirVentanaDeIntercambio(const QString& button, QWidget* sender);
    // The imports from the older generations, or a message that they are not available.
    void AbrirImportacionAntigua(const QString& button, QWidget* sender);
    // Shows those windows (modally by default; tests replace it).
    std::function<void(TPatronDlg2&)> MostrarVentana;

    // The option menu of the attached dialog and its entries by name.
    QMenu* PumEmailConfig = nullptr;
    std::map<QString, QAction*> MenuEntries;
    // The live options every connecting client copies.
    smtpopt::Marcas SmtpPrueba;
    // The server test's time-out and the sender's.
    int TimeoutPruebaMs = 5000;
    int TimeoutEnvioMs = 30000;
    // Shows the option menu at a point (popup by default; tests replace it).
    std::function<void(QMenu*, const QPoint&)> MostrarMenu;

private:
    void buildMenu(TDlgConfigurar& dialog);
    smtpopt::Marcas marcasDelMenu() const;
    QString tra(const QString& text) const;
    QString str(int number, const QString& spanish) const;

    ShellContext& m_context;
    QPointer<TDlgConfigurar> m_config;
    std::unique_ptr<TDlgConfigurar> m_ownConfig;
    std::unique_ptr<TDlgEmail> m_email;
    std::unique_ptr<TDlgBackUp> m_backUp;
};

// The registered windows of the context (null before SetupShell).
TShellWindows* ShellWindows(ShellContext& context);
