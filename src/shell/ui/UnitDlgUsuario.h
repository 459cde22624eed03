#pragma once
// TDlgUsuario, the login dialog ("Validación de Usuario..."), and the login
// the start-up runs through ModuleHooks::login: a few attempts with a
// growing delay, the fatal refusals of blocked users and of users outside
// their period of use, and the first-run path of a data root without users,
// which creates the first administrator instead of opening unguarded.

#include "shell/ModuleHooks.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QLabel;
class QLineEdit;
class ShellContext;

class TDlgUsuario : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgUsuario(QWidget* parent = nullptr);

    QLineEdit* TxtUsuario = nullptr;
    QLineEdit* TxtPassword = nullptr;
    QLabel* LblNota = nullptr;
    QLabel* LblAviso = nullptr;
    PaintedImageButton* BtnSincro = nullptr;
    PaintedImageButton* BtnVrVerPasswordEmail = nullptr;

    // "Sincro Fast": shown only with live synchronisation; runs it.
    std::function<void()> SincronizaNube;
    void BtnSincroClick();

    // The first-run form: the first administrator's name and password
    // (typed twice).
    void ModoPrimerAdministrador();
    QLineEdit* TxtPassword2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The login of the program over its services.
class ProgramLogin : public LoginHook
{
public:
    explicit ProgramLogin(ShellContext& context) : m_context(context) {}
    bool login() override;
    void useCredentials(const QString& user, const QString& password) override;

    // Tests answer the dialog instead of a person: fills the fields (and may
    // close it); called each time the dialog is about to be shown.
    std::function<void(TDlgUsuario&)> answer;
    // Waiting between attempts (tests make it instant).
    std::function<void(int ms)> wait;

private:
    // The first administrator's dialog; true with the stored name and password.
    bool firstRun(QString& name, QString& password);
    ShellContext& m_context;
};
