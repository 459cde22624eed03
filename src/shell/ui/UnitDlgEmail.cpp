#include "shell/ui/UnitDlgEmail.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/ini/IniFile.h"
#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpClient.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/SmtpOptionsRules.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kLogoCid = QStringLiteral("LogoEmail.JPG@q11");

// An envelope address the SMTP dialogue can carry as it stands.
bool ValidEnvelopeAddress(const QString& address)
{
    if (address.isEmpty() || !address.contains(u'@'))
        return false;
    for (QChar c : address)
        if (c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c.unicode() < 0x20)
            return false;
    return true;
}

} // namespace

bool AceptaLoginSinCifrar(const mail::SmtpOptions& options)
{
    if (options.tlsMode != mail::TlsMode::None || options.user.isEmpty())
        return true;
    ShowProgress(QString(), ProgressShowText);
    const auto tra = [](const QString& s) { return ModDic().Tra(s); };
    return CallMessageDlgChoice(
               tra(QStringLiteral("Conexión sin cifrar")),
               tra(QStringLiteral("La conexión con el servidor SMTP no está cifrada (UseTLS: NONE): el usuario y la "
                                  "contraseña viajarán sin protección por la red.")),
               tra(QStringLiteral("Continuar=Conectar de todos modos|Cancelar=No conectar")), 2, false)
           == 1;
}

TDlgEmail::TDlgEmail(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgEmail"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(620, 480);
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(12, 10, 12, 10);
    const auto field = [&](QLabel*& label, const QString& caption, QLineEdit*& edit, const QString& name) {
        label = new QLabel(caption, Client);
        edit = new QLineEdit(Client);
        edit->setObjectName(name);
        column->addWidget(label);
        column->addWidget(edit);
    };
    field(m_lblRemitente, QStringLiteral("Remitente"), TxtRemitente, QStringLiteral("TxtRemitente"));
    field(m_lblDestinatario, QStringLiteral("Destinatario"), TxtDestinatario, QStringLiteral("TxtDestinatario"));
    field(m_lblAsunto, QStringLiteral("Asunto del Email"), TxtAsunto, QStringLiteral("TxtAsunto"));
    m_lblCuerpo = new QLabel(QStringLiteral("Cuerpo del Mensaje"), Client);
    TxtCuerpo = new QPlainTextEdit(Client);
    TxtCuerpo->setObjectName(QStringLiteral("TxtCuerpo"));
    column->addWidget(m_lblCuerpo);
    column->addWidget(TxtCuerpo, 1);
    LblAdjunto = new QLabel(QStringLiteral("Adjunto:"), Client);
    LblAdjunto->setObjectName(QStringLiteral("LblAdjunto"));
    LblAdjunto->setWordWrap(true);
    column->addWidget(LblAdjunto);
    Memo1 = new QPlainTextEdit(Client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVisible(false);
    column->addWidget(Memo1, 1);

    BtnVrConfigurar = new PaintedImageButton(QStringLiteral("BtnVrConfigurar"), ImaBottom);
    BtnVrConfigurar->SetHint(QStringLiteral("Configurar..."));
    BtnVrConfigurar->IconName = QStringLiteral("Configurar");
    BtnVrAdjuntos = new PaintedImageButton(QStringLiteral("BtnVrAdjuntos"), ImaBottom);
    BtnVrAdjuntos->SetHint(QStringLiteral("Adjuntar ficheros adicionales..."));
    BtnVrAdjuntos->IconName = QStringLiteral("Adjuntos");
    BottomLayout()->insertWidget(0, BtnVrConfigurar);
    BottomLayout()->insertWidget(1, BtnVrAdjuntos);
    BtnOK->SetHint(QStringLiteral("Enviar..."));
    BtnOK->IconName = QStringLiteral("eMail");
    BtnCancelar->IconName = QStringLiteral("Salir");
    connect(BtnVrConfigurar, &PaintedImageButton::clicked, this, [this] { BtnVrConfigurarClick(); });
    connect(BtnVrAdjuntos, &PaintedImageButton::clicked, this, [this] { BtnVrAdjuntosClick(); });

    TimerModoAutomatico = new QTimer(this);
    TimerModoAutomatico->setSingleShot(true);
    TimerModoAutomatico->setInterval(10);
    connect(TimerModoAutomatico, &QTimer::timeout, this, [this] { TimerModoAutomaticoTimer(); });

    AjustesEmail = [this] { return m_context.settings().Live().Email; };
    OpcionesSmtp = [this] {
        const settings::TEmail& e = m_context.settings().Live().Email;
        return smtpopt::MarcasDesdeAjustes(e.Opciones, e.BtnChkTLS);
    };
    AceptaSinCifrar = &AceptaLoginSinCifrar;
    ElegirFicheros = [this](const QString& folder) {
        return QFileDialog::getOpenFileNames(this, Tra(QStringLiteral("Adjuntar ficheros adicionales...")), folder);
    };
    Memo1->clear();
}

void TDlgEmail::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    BtnOK->SetHint(Tra(QStringLiteral("Enviar")));
    BtnCancelar->SetHint(Tra(QStringLiteral("Cancelar")));
    BtnVrConfigurar->SetHint(Tra(QStringLiteral("Configurar")));
    BtnVrAdjuntos->SetHint(Tra(QStringLiteral("Adjuntar ficheros adicionales...")));
    for (PaintedImageButton* b : {BtnOK, BtnVrConfigurar, BtnVrAdjuntos})
        BtnVrAutoSize(b);
    m_lblRemitente->setText(Tra(QStringLiteral("Remitente")));
    m_lblDestinatario->setText(Tra(QStringLiteral("Destinatario")));
    m_lblAsunto->setText(Tra(QStringLiteral("Asunto del Email")));
    m_lblCuerpo->setText(Tra(QStringLiteral("Cuerpo del Mensaje")));
}

void TDlgEmail::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    TxtAsunto->setFocus();
    TxtRemitente->setText(AjustesEmail().TxtEmailRemitente);
    setWindowTitle(Tra(QStringLiteral("Enviar Email")) + QStringLiteral("..."));
    LblAdjunto->show();
    ActualizaLblAdjunto();
    ModoAutomaticoFinalizar = false;
    aSidoEnviado = false;
    if (ModoAutomatico)
        TimerModoAutomatico->start();
}

void TDlgEmail::done(int result)
{
    TimerModoAutomatico->stop();
    TPatronDlg2::done(result);
    // Attachments and the hidden text belong to one showing; the recipient stays.
    FicherosAdosados.clear();
    TextoEscondido.clear();
    TxtAsunto->clear();
    TxtCuerpo->clear();
}

void TDlgEmail::ActualizaLblAdjunto()
{
    QString text = Tra(QStringLiteral("Ficheros Adjuntos")) + QStringLiteral(": ");
    for (const QString& path : FicherosAdosados.split(u'|', Qt::SkipEmptyParts))
        text += QFileInfo(path).fileName() + QStringLiteral("; ");
    LblAdjunto->setText(text);
}

void TDlgEmail::BtnVrAdjuntosClick()
{
    ini::IniFile& ini = m_context.appIni();
    const QString folder = ini.ReadString(QStringLiteral("Last"), QStringLiteral("DlgEmail"), QString());
    const QStringList chosen = ElegirFicheros ? ElegirFicheros(folder) : QStringList();
    if (chosen.isEmpty())
        return;
    if (!FicherosAdosados.isEmpty() && !FicherosAdosados.endsWith(u'|'))
        FicherosAdosados += u'|';
    for (const QString& path : chosen)
        FicherosAdosados += path + u'|';
    ini.WriteString(QStringLiteral("Last"), QStringLiteral("DlgEmail"), QFileInfo(chosen.first()).absolutePath());
    ActualizaLblAdjunto();
}

void TDlgEmail::BtnVrConfigurarClick()
{
    if (MostrarConfiguracionEmail)
        MostrarConfiguracionEmail();
    TxtRemitente->setText(AjustesEmail().TxtEmailRemitente);
}

void TDlgEmail::TimerModoAutomaticoTimer()
{
    TimerModoAutomatico->stop();
    hide();
    Enviar();
    if (result() == 0 && isModal())
        done(QDialog::Accepted);
}

void TDlgEmail::BtnOKClick()
{
    if (!m_sending)
        Enviar();
}

void TDlgEmail::BtnCancelarClick()
{
    if (!m_sending)
        TPatronDlg2::BtnCancelarClick();
}

void TDlgEmail::log(const QString& line)
{
    if (Memo1->isVisible())
        Memo1->appendPlainText(line);
}

void TDlgEmail::fallo(const QString& error)
{
    ShowProgress(QString(), ProgressShowText);
    SetDialogAnchor(BtnOK);
    const QString text = Tra(QStringLiteral("Error")) + u'\n'
                         + Tra(QStringLiteral("El EMAIL no se envió, el mensaje de error es")) + QStringLiteral(":\n")
                         + error.toUpper();
    if (Hooks().showText)
        Hooks().showText(Tra(QStringLiteral("Error")), text);
    ModoAutomaticoFinalizar = true;
}

void TDlgEmail::Enviar()
{
    if (!VerificaSMTP || !VerificaSMTP())
        return;
    // Settings completed just now bring the sender with them.
    if (TxtRemitente->text().trimmed().isEmpty())
        TxtRemitente->setText(AjustesEmail().TxtEmailRemitente);
    if (KeyIsDown(Qt::Key_Control))
        Memo1->setVisible(true);
    ShowProgress(Tra(QStringLiteral("Envio de Mensaje por Email")) + u'\n' + Tra(QStringLiteral("Iniciando"))
                     + QStringLiteral("..."),
                 ProgressShowText);

    const settings::TEmail email = AjustesEmail();
    const smtpopt::Marcas marcas = OpcionesSmtp();
    bool portOk = false;
    mail::SmtpOptions options = smtpopt::OpcionesCliente(email, marcas, TimeoutMs, &portOk);
    options.caFile = CaFile;

    const auto finish = [this] {
        ShowProgress(QString(), ProgressShowText);
        done(QDialog::Accepted);
    };
    if (!portOk) {
        fallo(QStringLiteral("Invalid SMTP port: ") + email.TxtEmailPort);
        finish();
        return;
    }
    if (AceptaSinCifrar && !AceptaSinCifrar(options)) {
        ModoAutomaticoFinalizar = true;
        finish();
        return;
    }

    mail::MimeMessage m;
    m.from = TxtRemitente->text();
    m.to = mail::SplitAddresses(TxtDestinatario->text());
    m.bcc = mail::SplitAddresses(email.TxtEmailConCopia);
    m.subject = TxtAsunto->text();
    m.text = TextoEscondido + TxtCuerpo->toPlainText();
    m.date = QDateTime::currentDateTime();
    const QString sender = mail::EnvelopeAddress(m.from);
    m.messageIdDomain = sender.section(u'@', 1);
    QStringList recipients;
    for (const QString& a : m.to + m.bcc)
        recipients << mail::EnvelopeAddress(a);
    for (const QString& a : QStringList{sender} + recipients) {
        if (!ValidEnvelopeAddress(a)) {
            fallo(QStringLiteral("Invalid e-mail address: ") + a);
            finish();
            return;
        }
    }
    if (m.to.isEmpty()) {
        fallo(QStringLiteral("No recipient given"));
        finish();
        return;
    }
    for (const QString& path : FicherosAdosados.split(u'|', Qt::SkipEmptyParts)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fallo(QStringLiteral("Cannot read the attachment ") + QFileInfo(path).fileName());
            finish();
            return;
        }
        m.attachments.push_back({QFileInfo(path).fileName(), file.readAll(), {}});
    }
    const QString logo = QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos/LogoEmail.JPG"));
    QFile logoFile(logo);
    const bool withLogo = logoFile.exists() && logoFile.open(QIODevice::ReadOnly);
    if (withLogo)
        m.images.push_back({kLogoCid, QStringLiteral("LogoEmail.JPG"), logoFile.readAll(), {}});
    m.html = mail::EmailHtmlBody(m.text, withLogo ? kLogoCid : QString());
    const QByteArray source = mail::BuildMime(m, mail::NewBoundaryBase());

    ShowProgress(Tra(QStringLiteral("Se conecta al servidor SMTP")) + QStringLiteral("..."), ProgressReplaceLastLine);
    mail::SmtpHooks hooks;
    bool sending = false;
    hooks.cancelled = [] { return ShowProgress(QString(), ProgressCancelTest).isEmpty(); };
    hooks.log = [this, &sending](const QString& line) {
        log(line);
        if (!sending && line.startsWith(QLatin1String("Send: MAIL FROM"))) {
            sending = true;
            ShowProgress(Tra(QStringLiteral("Se inicia el envio de email")) + QStringLiteral("..."),
                         ProgressReplaceLastLine);
        }
    };
    hooks.progress = [this](qint64 sent, qint64 total) {
        if (TickCountMs() - m_lastProgressTick < 250)
            return;
        m_lastProgressTick = TickCountMs();
        const QLocale es(QLocale::Spanish, QLocale::Spain);
        const QString text = QStringLiteral("Enviando... ") + QString::number(total ? sent * 100 / total : 0)
                             + QStringLiteral("%   ") + es.toString(sent) + QStringLiteral(" Bytes");
        log(text);
        ShowProgress(text, ProgressReplaceLastLine);
    };
    m_sending = true;
    const mail::SmtpResult r = mail::SmtpSend(options, sender, recipients, source, hooks);
    m_sending = false;
    ShowProgress(QString(), ProgressShowText);
    if (r.ok) {
        aSidoEnviado = true;
        if (!ModoAutomatico)
            CallMessageDlgChoice(Tra(QStringLiteral("Envio de Email Finalizado")),
                                 Tra(QStringLiteral("El EMAIL se envió a la dirección indicada")),
                                 Tra(QStringLiteral("Aceptar")), 1, false);
    } else {
        fallo(r.error);
    }
    finish();
}
