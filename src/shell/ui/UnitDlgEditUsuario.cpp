#include "shell/ui/UnitDlgEditUsuario.h"

#include "core/DateText.h"
#include "core/Identifiers.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "shell/AccessRights.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitDlgFecha.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The privileges' boxes in the order of `users::PrivilegeLetters`; each box
// shows its letter's caption.
const char* const BoxNames[users::PrivilegeCount] = {
    "CbxAdministrador",      "CbxGestionDeContactos",  "CbxEstadisticas",           "CbxSoloAgendayPacientes",
    "CbxPersonalizarBDA",    "CbxAccesoALaAgendaWeb",  "CbxPermiteSincronizarDatos", "CbxOcultarFacturacion",
};

} // namespace

TDlgEditUsuario::TDlgEditUsuario(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgEditUsuario"));
    setWindowTitle(Tra(QStringLiteral("Usuarios y Passwords")));
    auto* grid = new QGridLayout(Client);
    grid->setContentsMargins(16, 12, 16, 8);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Client);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    const auto button = [this](const char* name, const QString& hint) {
        auto* b = new PaintedImageButton(QString::fromLatin1(name), Client);
        b->SetHint(hint);
        b->setFixedSize(b->sizeHint().expandedTo(QSize(36, 24)));
        return b;
    };
    int row = 0;
    TxtNombre = edit("TxtNombre");
    grid->addWidget(new QLabel(Tra(QStringLiteral("Nombre")), Client), row, 0);
    grid->addWidget(TxtNombre, row++, 1, 1, 2);
    LbAviso1 = new QLabel(Tra(QStringLiteral("Se añadira un número incremental al final de cada nombre")), Client);
    LbAviso1->hide();
    grid->addWidget(LbAviso1, row++, 1, 1, 2);
    TxtPassword = edit("TxtPassword");
    TxtPassword->setEchoMode(QLineEdit::Password);
    BtnVrVerPasswordEmail = button("BtnVrVerPasswordEmail", QStringLiteral("Ver|"));
    BtnVrVerPasswordEmail->IconName = QStringLiteral("Ojo");
    BtnVrVerPasswordEmail->setFixedSize(BtnVrVerPasswordEmail->sizeHint().expandedTo(QSize(70, 24)));
    BtnVrVerPasswordEmail->installEventFilter(this);
    grid->addWidget(new QLabel(Tra(QStringLiteral("Password")), Client), row, 0);
    grid->addWidget(TxtPassword, row, 1);
    grid->addWidget(BtnVrVerPasswordEmail, row++, 2);
    LbAviso2 = new QLabel(Tra(QStringLiteral("Se generará de forma aleatoria")), Client);
    LbAviso2->hide();
    grid->addWidget(LbAviso2, row++, 1, 1, 2);
    for (int i = 0; i < users::PrivilegeCount; ++i) {
        Cbx[i] = new QCheckBox(Tra(PrivilegeCaption(QChar(users::PrivilegeLetters[i]))), Client);
        Cbx[i]->setObjectName(QString::fromLatin1(BoxNames[i]));
        const QChar letter(users::PrivilegeLetters[i]);
        connect(Cbx[i], &QCheckBox::clicked, this, [this, letter] { CbxClick(letter); });
        grid->addWidget(Cbx[i], row, 1);
        if (letter == u'A')
            grid->addWidget(new QLabel(Tra(QStringLiteral("Str1366"),
                                           QStringLiteral("Necesario para Editar Nombres de Consultas, Usuarios y "
                                                          "Passwords, Importar de 7.0, Exportar, etc.")),
                                       Client),
                            row, 2);
        if (letter == u'W')
            grid->addWidget(new QLabel(Tra(QStringLiteral("Requiere de un password complejo")), Client), row, 2);
        ++row;
    }
    BtnConsulta = button("BtnConsulta", Tra(QStringLiteral("Acceso a la consulta")) + u'|');
    connect(BtnConsulta, &PaintedImageButton::clicked, this, [this] { BtnConsultaClick(BtnConsulta); });
    grid->addWidget(BtnConsulta, row++, 1);
    CbxBloqueado = new QCheckBox(Tra(QStringLiteral("Bloqueado")), Client);
    CbxBloqueado->setObjectName(QStringLiteral("CbxBloqueado"));
    grid->addWidget(CbxBloqueado, row++, 1);
    TxtFechaInicial = edit("TxtFechaInicial");
    TxtFechaFinal = edit("TxtFechaFinal");
    BtnVrFechaInicial = button("BtnVrFechaInicial", QStringLiteral("...|"));
    BtnVrFechaFinal = button("BtnVrFechaFinal", QStringLiteral("...|"));
    connect(BtnVrFechaInicial, &PaintedImageButton::clicked, this, [this] { BtnVrFechaClick(true); });
    connect(BtnVrFechaFinal, &PaintedImageButton::clicked, this, [this] { BtnVrFechaClick(false); });
    grid->addWidget(new QLabel(Tra(QStringLiteral("Fecha Inicial")), Client), row, 0);
    grid->addWidget(TxtFechaInicial, row, 1);
    grid->addWidget(BtnVrFechaInicial, row++, 2);
    grid->addWidget(new QLabel(Tra(QStringLiteral("Fecha Final")), Client), row, 0);
    grid->addWidget(TxtFechaFinal, row, 1);
    grid->addWidget(BtnVrFechaFinal, row++, 2);
    grid->setColumnStretch(1, 1);
    TraducirGuardarYCancelar();

    ElegirDeMenu = &ElegirDeDlgMenu;
    PedirFecha = [](QString& text) {
        TDlgFecha* dlg = DlgFecha();
        dlg->ColocaSegunRaton();
        dlg->Txt->setText(text);
        dlg->Txt->selectAll();
        if (dlg->exec() != QDialog::Accepted)
            return false;
        text = dlg->Txt->text();
        return true;
    };
    Hoy = [] { return Today(); };
    resize(620, 520);
    FormCreate();
}

QCheckBox* TDlgEditUsuario::CbxOf(QChar letter) const
{
    for (int i = 0; i < users::PrivilegeCount; ++i)
        if (QChar(users::PrivilegeLetters[i]) == letter.toUpper())
            return Cbx[i];
    return nullptr;
}

void TDlgEditUsuario::Cargar_sReg(const QString& vId)
{
    Id = vId;
    sReg = vId.isEmpty() ? QString() : m_context.facade().GetReg(vId);
    TxtNombre->setText(GetRegStr(sReg, QStringLiteral("Nombre")));
    // A stored password is only a hash: it is never shown; the box is for a
    // new one. A new user gets a proposal of 8 capital letters.
    const bool nuevo = vId.toLongLong() == 0;
    TxtPassword->setText(nuevo ? RandomText(8, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) : QString());
    TxtPassword->setPlaceholderText(nuevo ? QString() : Tra(QStringLiteral("(sin cambios)")));
    const users::Privileges p = users::ParsePrivileges(GetRegStr(sReg, QStringLiteral("Privilegios")));
    Consulta = p.room;
    BtnConsultaClick(nullptr);
    for (int i = 0; i < users::PrivilegeCount; ++i)
        Cbx[i]->setChecked(p.letter[i]);
    const auto showDate = [this](QLineEdit* box, const QString& item) {
        const TDateTime v = users::RecordDay(sReg, item);
        box->setText(v > 0 ? FormatDateTime(Regional::ShortDateFormat, v) : QString());
    };
    showDate(TxtFechaInicial, QStringLiteral("FechaInicial"));
    showDate(TxtFechaFinal, QStringLiteral("FechaFinal"));
    CbxBloqueado->setChecked(GetRegBool(sReg, QStringLiteral("Bloqueado"), false));
}

void TDlgEditUsuario::BtnConsultaClick(QWidget* sender)
{
    QString items = Tra(QStringLiteral("Cualquiera")) + u'|';
    const int n = m_context.session().GetNumConsultas();
    for (int i = 1; i <= n; ++i)
        items += m_context.facade().GetNombreConsulta(i) + u'|';
    if (sender && ElegirDeMenu) {
        const int k = ElegirDeMenu(items, sender);
        if (k > 0)
            Consulta = k - 1;
    }
    if (Consulta > n)
        Consulta = 0;
    BtnConsulta->setToolTip(PipeItem(items, Consulta + 1));
}

void TDlgEditUsuario::CbxClick(QChar letter)
{
    users::Privileges p;
    for (int i = 0; i < users::PrivilegeCount; ++i)
        p.letter[i] = Cbx[i]->isChecked();
    users::ApplyTick(p, letter, CbxOf(letter)->isChecked());
    for (int i = 0; i < users::PrivilegeCount; ++i)
        Cbx[i]->setChecked(p.letter[i]);
}

void TDlgEditUsuario::BtnVrFechaClick(bool inicial)
{
    QLineEdit* box = inicial ? TxtFechaInicial : TxtFechaFinal;
    QString text = box->text();
    if (text.trimmed().isEmpty()) {
        const TDateTime start = TextToDateDef(TxtFechaInicial->text(), 0);
        const TDateTime proposal = inicial ? users::ProposeStartDate(Hoy()) : users::ProposeEndDate(start, Hoy());
        text = FormatDateTime(Regional::ShortDateFormat, proposal);
    }
    if (!PedirFecha || !PedirFecha(text))
        return;
    box->setText(text.trimmed() == QStringLiteral("0") ? QString() : text);
}

void TDlgEditUsuario::error(const QString& text)
{
    CallMessageDlgChoice(Tra(QStringLiteral("Error")), text, Tra(QStringLiteral("Cerrar")), 1, false);
}

bool TDlgEditUsuario::fechaOk(QLineEdit* box, TDateTime& value)
{
    value = 0;
    if (box->text().trimmed().isEmpty())
        return true;
    if (TryTextToDate(box->text().trimmed(), value) && value > 0)
        return true;
    error(QStringLiteral("Invalid Date Time String"));
    box->setFocus();
    return false;
}

void TDlgEditUsuario::BtnOKClick()
{
    const QString nombre = TxtNombre->text().trimmed();
    const QString password = TxtPassword->text();
    if (nombre.isEmpty()) {
        error(Tra(QStringLiteral("El nombre no puede estar vacío")));
        TxtNombre->setFocus();
        return;
    }
    if (CbxOf(u'W')->isChecked()) {
        const bool teniaW = users::ParsePrivileges(GetRegStr(sReg, QStringLiteral("Privilegios"))).has(u'W');
        // A stored hash cannot be checked: a new web-agenda user must type a
        // password that passes the rule; a user who had W keeps the one checked then.
        const bool passwordOk = password.isEmpty() ? teniaW : users::WebAgendaPasswordOk(password);
        if (!users::WebAgendaNameOk(nombre) || !passwordOk) {
            error(Tra(QStringLiteral("291"), QStringLiteral("Este usuario tiene activado el acceso a la \"Agenda Web\", Por ello el \"Nombre\" "
                                     "deberá tener más de 7 carácteres con mayúsculas y minúsculas y el \"Password\" "
                                     "mayúsculas, minúsculas y números.")));
            return;
        }
    }
    if (Id.toLongLong() == 0 && password.isEmpty()) {
        error(Tra(QStringLiteral("El password no puede estar vacío")));
        TxtPassword->setFocus();
        return;
    }
    users::UserEdit edit;
    if (!fechaOk(TxtFechaInicial, edit.fechaInicial) || !fechaOk(TxtFechaFinal, edit.fechaFinal))
        return;
    edit.nombre = nombre;
    edit.nuevaClave = password;
    for (int i = 0; i < users::PrivilegeCount; ++i)
        edit.privilegios.letter[i] = Cbx[i]->isChecked();
    edit.privilegios.room = Consulta;
    edit.bloqueado = CbxBloqueado->isChecked();
    if (Id.isEmpty())
        Id = m_context.facade().GetNextId(QStringLiteral("11000000"));
    sReg = users::BuildUserRecord(sReg, edit);
    TxtPassword->clear();
    TPatronDlg2::BtnOKClick();
}

void TDlgEditUsuario::showEvent(QShowEvent* event)
{
    TxtPassword->setEchoMode(QLineEdit::Password);
    TPatronDlg2::showEvent(event);
}

bool TDlgEditUsuario::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BtnVrVerPasswordEmail && BtnVrVerPasswordEmail->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            TxtPassword->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::MouseButtonRelease)
            TxtPassword->setEchoMode(QLineEdit::Password);
    }
    if (event->type() == QEvent::KeyPress
        && (watched == TxtNombre || watched == TxtPassword || watched == TxtFechaInicial || watched == TxtFechaFinal)
        && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("|")) {
        CallBeep();
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}
