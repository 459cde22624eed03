#include "shell/ui/UnitDlgUsuario.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/UserAccounts.h"
#include "shell/UserLogin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>

TDlgUsuario::TDlgUsuario(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgUsuario"));
    setWindowTitle(Tra(QStringLiteral("Validación de Usuario...")));
    auto* grid = new QGridLayout(Client);
    grid->setContentsMargins(16, 16, 16, 8);
    TxtUsuario = new QLineEdit(Client);
    TxtUsuario->setObjectName(QStringLiteral("TxtUsuario"));
    TxtPassword = new QLineEdit(Client);
    TxtPassword->setObjectName(QStringLiteral("TxtPassword"));
    TxtPassword->setEchoMode(QLineEdit::Password);
    TxtPassword2 = new QLineEdit(Client);
    TxtPassword2->setObjectName(QStringLiteral("TxtPassword2"));
    TxtPassword2->setEchoMode(QLineEdit::Password);
    TxtPassword2->hide();
    BtnVrVerPasswordEmail = new PaintedImageButton(QStringLiteral("BtnVrVerPasswordEmail"), Client);
    BtnVrVerPasswordEmail->SetHint(QStringLiteral("Ver|"));
    BtnVrVerPasswordEmail->IconName = QStringLiteral("Ojo");
    BtnVrVerPasswordEmail->setFixedSize(BtnVrVerPasswordEmail->sizeHint().expandedTo(QSize(70, 24)));
    BtnVrVerPasswordEmail->installEventFilter(this);
    grid->addWidget(new QLabel(Tra(QStringLiteral("Usuario")), Client), 0, 0);
    grid->addWidget(TxtUsuario, 0, 1);
    grid->addWidget(new QLabel(Tra(QStringLiteral("Password")), Client), 1, 0);
    grid->addWidget(TxtPassword, 1, 1);
    grid->addWidget(BtnVrVerPasswordEmail, 1, 2);
    grid->addWidget(TxtPassword2, 2, 1);
    LblNota = new QLabel(Client);
    LblNota->setObjectName(QStringLiteral("LblNota"));
    LblNota->setWordWrap(true);
    LblNota->setText(Tra(QStringLiteral("Si dispone de un \"MasterKey\", escríbalo en el campo \"Password\".")));
    grid->addWidget(LblNota, 3, 0, 1, 3);
    LblAviso = new QLabel(Client);
    LblAviso->setObjectName(QStringLiteral("LblAviso"));
    LblAviso->setWordWrap(true);
    LblAviso->hide();
    grid->addWidget(LblAviso, 4, 0, 1, 3);
    BtnSincro = new PaintedImageButton(QStringLiteral("BtnSincro"), this);
    BtnSincro->SetHint(Tra(QStringLiteral("Sincro Fast")) + u'|');
    BtnSincro->hide();
    BottomLayout()->insertWidget(0, BtnSincro);
    connect(BtnSincro, &PaintedImageButton::clicked, this, &TDlgUsuario::BtnSincroClick);
    BtnOK->SetHint(Tra(QStringLiteral("Validar")) + u'|');
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();
    Enter2ok(TxtUsuario);
    Enter2ok(TxtPassword);
    Enter2ok(TxtPassword2);
    resize(420, 230);
    FormCreate();
}

void TDlgUsuario::BtnSincroClick()
{
    if (BtnSincro->isEnabled() && SincronizaNube)
        SincronizaNube();
}

void TDlgUsuario::ModoPrimerAdministrador()
{
    setWindowTitle(Tra(QStringLiteral("Primer administrador")));
    TxtPassword2->show();
    TxtPassword2->setPlaceholderText(Tra(QStringLiteral("Repita el password")));
    LblNota->setText(Tra(QStringLiteral(
        "No hay ningún usuario. Escriba el nombre y el password del primer administrador (más de 7 caracteres).")));
    BtnOK->SetHint(Tra(QStringLiteral("Guardar")) + u'|');
    BtnVrAutoSize(BtnOK);
}

bool TDlgUsuario::eventFilter(QObject* watched, QEvent* event)
{
    // The eye shows the password while the left button is held down on it.
    if (watched == BtnVrVerPasswordEmail && BtnVrVerPasswordEmail->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            TxtPassword->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::MouseButtonRelease)
            TxtPassword->setEchoMode(QLineEdit::Password);
    }
    return TPatronDlg2::eventFilter(watched, event);
}

namespace {

void pumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool anyUser(ShellContext& context)
{
    return !users::UserIdsByName(context).isEmpty();
}

} // namespace

bool ProgramLogin::firstRun(QString& name, QString& password)
{
    // No user and no administrator key: the first administrator is created
    // now, so the program never opens unguarded.
    TDlgUsuario dlg;
    dlg.ModoPrimerAdministrador();
    dlg.ColocaSegunControl(nullptr, TAlign::alNone);
    for (int attempt = 0; attempt < users::MaxLoginAttempts; ++attempt) {
        if (answer)
            answer(dlg);
        else
            dlg.exec();
        name = dlg.TxtUsuario->text().trimmed();
        password = dlg.TxtPassword->text();
        if (name.isEmpty() || password.size() < 8 || password != dlg.TxtPassword2->text()) {
            CallMessageDlgChoice(dlg.Tra(QStringLiteral("Error")),
                                 dlg.Tra(QStringLiteral("El nombre no puede estar vacío y el password debe tener más de 7 "
                                                        "caracteres y repetirse igual.")),
                                 dlg.Tra(QStringLiteral("Cerrar")), 1, false);
            // The name stays; both passwords are typed again.
            dlg.TxtPassword->clear();
            dlg.TxtPassword2->clear();
            dlg.TxtPassword->setFocus();
            continue;
        }
        users::UserEdit edit;
        edit.nombre = name;
        edit.nuevaClave = password;
        edit.privilegios = users::ParsePrivileges(QStringLiteral("AGEPD"));
        const QString id = m_context.facade().GetNextId(QStringLiteral("11000000"));
        m_context.facade().PostReg(id, users::BuildUserRecord({}, edit));
        m_context.facade().LogAccess(QStringLiteral("PrimerAdministrador"), QStringLiteral("User:") + name);
        return true;
    }
    return false;
}

void ProgramLogin::useCredentials(const QString& user, const QString& password)
{
    answer = [user, password](TDlgUsuario& dlg) {
        dlg.TxtUsuario->setText(user);
        dlg.TxtPassword->setText(password);
        dlg.TxtPassword2->setText(password);
    };
}

bool ProgramLogin::login()
{
    users::LoginEnvironment env = users::ProgramLoginEnvironment(m_context);
    TSES& session = m_context.session();
    if (env.masterKeyHash.isEmpty() && !anyUser(m_context)) {
        QString name, password;
        if (!firstRun(name, password))
            return false;
        // Who has just named the first administrator is that user: the login
        // is the one of this start, with its log line and activity record,
        // without the dialog a second time.
        return users::DecideLogin(env, session, name, password).outcome == users::LoginOutcome::Ok;
    }
    const auto waitMs = [this](int ms) {
        if (wait)
            wait(ms);
        else
            pumpFor(ms);
    };
    const QString remembered = m_context.appIni().ReadString(QStringLiteral("FrmMDI"), QStringLiteral("LastUserName"), {});
    for (int attempt = 1; attempt <= users::MaxLoginAttempts; ++attempt) {
        waitMs(users::DelayBeforeAttemptMs(attempt));
        TDlgUsuario dlg;
        dlg.TxtUsuario->setText(remembered);
        dlg.BtnSincro->setVisible(session.SincroEnVivo());
        // "Sincro Fast": the user records of other computers arrive before
        // the login; the dialog starts by itself and closes at the end.
        SyncDialogHook* syncDialog = m_context.moduleHooks().syncDialog;
        dlg.BtnSincro->setEnabled(syncDialog && m_context.moduleHooks().cloudSync);
        dlg.SincronizaNube = [syncDialog] {
            if (syncDialog)
                syncDialog->open(true, false);
        };
        dlg.ColocaSegunControl(nullptr, TAlign::alNone);
        if (attempt > 1) {
            dlg.LblAviso->setText(dlg.Tra(QStringLiteral("Intento")) + QStringLiteral(" %1/%2").arg(attempt).arg(users::MaxLoginAttempts));
            dlg.LblAviso->show();
        }
        // However the dialog is closed, the login goes on with what is typed.
        if (answer)
            answer(dlg);
        else
            dlg.exec();
        const users::LoginResult result =
            users::DecideLogin(env, session, dlg.TxtUsuario->text(), dlg.TxtPassword->text());
        switch (result.outcome) {
        case users::LoginOutcome::Ok:
        case users::LoginOutcome::MasterKey:
            return true;
        case users::LoginOutcome::Blocked:
        case users::LoginOutcome::NotStarted:
        case users::LoginOutcome::Expired:
            throw AppError(result.message);
        case users::LoginOutcome::Wrong:
            CallMessageDlgChoice(dlg.Tra(QStringLiteral("Error")),
                                 dlg.Tra(QStringLiteral("ERROR. Nombre de Usuario o password incorrectos")) + u'.',
                                 dlg.Tra(QStringLiteral("Cerrar")), 1, false);
            break;
        }
    }
    return false;
}
