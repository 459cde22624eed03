// The e-mail sender against a real SMTP server on 127.0.0.1: a message with
// hidden text, logo and two attachments received intact, a refused
// recipient and a silent server in automatic mode, Escape, and incomplete
// settings that are offered and then completed.

#include "shell/ui/UnitDlgEmail.h"

#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/SmtpOptionsRules.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "support/MimeReader.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/SmtpTestServer.h"
#include "support/WidgetDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

struct Question
{
    QString title, text, buttons;
};

class DlgEmailTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString& buttons, int, bool) {
            questions.push_back({title, text, buttons});
            return answer ? answer(title) : 1;
        };
        Hooks().showText = [this](const QString&, const QString& text) { shown << text; };
        windows = ShellWindows(*context);
        ASSERT_NE(windows, nullptr);
    }

    void Configure(int port)
    {
        settings::TEmail& e = context->settings().Live().Email;
        UseTestSmtpServer(e, port, QStringLiteral("Consulta Norte <consulta@example.com>"));
        e.TxtEmailConCopia = QStringLiteral("archivo@example.com");
        windows->SmtpPrueba.useTLS = 3;
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(root.path()).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    bool Asked(const QString& title) const
    {
        for (const Question& q : questions)
            if (q.title == title)
                return true;
        return false;
    }

    TShellWindows* windows = nullptr;
    std::vector<Question> questions;
    QStringList shown;
    std::function<int(const QString&)> answer;
};

} // namespace

TEST_F(DlgEmailTest, SendsTextHtmlLogoAndAttachmentsAndForgetsThemAfter)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    Configure(server.port());
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i)
        pdf += static_cast<char>(i % 256);
    const QString first = Write("Informes/Informe Ana.pdf", pdf);
    const QString second = Write("Informes/notas.txt", "=3D\"sin cambios\"");
    Write("Recursos/LogoEmail.JPG", QByteArray("\xFF\xD8\xFF logo", 8));

    TDlgEmail& dlg = windows->DlgEmail();
    QStringList choices{first, second};
    dlg.ElegirFicheros = [&](const QString&) { return QStringList{choices.takeFirst()}; };
    dlg.BtnVrAdjuntosClick();
    dlg.BtnVrAdjuntosClick();
    EXPECT_EQ(dlg.FicherosAdosados, first + u'|' + second + u'|');
    EXPECT_EQ(context->appIni().ReadString("Last", "DlgEmail", ""), QDir(root.path()).filePath("Informes"));

    dlg.TxtDestinatario->setText(QStringLiteral("ana@example.com"));
    dlg.TxtAsunto->setText(QStringLiteral("Su informe"));
    dlg.TxtCuerpo->setPlainText(QStringLiteral("Hola Ana,\n<adjunto> & más"));
    dlg.TextoEscondido = QStringLiteral("[ref 42] ");
    WhenShown([&] {
        EXPECT_EQ(dlg.TxtRemitente->text(), QStringLiteral("Consulta Norte <consulta@example.com>"));
        EXPECT_EQ(dlg.LblAdjunto->text(), QStringLiteral("Ficheros Adjuntos: Informe Ana.pdf; notas.txt; "));
        SaveScreenshot(&dlg, "DlgEmail-attachments");
        dlg.Memo1->setVisible(true);
        dlg.BtnOKClick();
    });
    dlg.exec();

    EXPECT_TRUE(dlg.aSidoEnviado);
    EXPECT_FALSE(dlg.ModoAutomaticoFinalizar);
    EXPECT_TRUE(Asked(QStringLiteral("Conexión sin cifrar")));
    EXPECT_TRUE(Asked(QStringLiteral("Envio de Email Finalizado")));
    ASSERT_TRUE(server.waitForMessage(1));
    EXPECT_EQ(server.envelope(1), (QStringList{"consulta@example.com", "ana@example.com", "archivo@example.com"}));
    const QByteArray received = server.message(1);
    EXPECT_EQ(FindMimePart(received, "filename=\"Informe Ana.pdf\"").body, pdf);
    EXPECT_EQ(FindMimePart(received, "filename=\"notas.txt\"").body, QByteArray("=3D\"sin cambios\""));
    const MimePartRead logo = FindMimePart(received, "Content-ID:");
    EXPECT_EQ(logo.body, QByteArray("\xFF\xD8\xFF logo", 8));
    const MimePartRead text = FindMimePart(received, "text/plain");
    EXPECT_EQ(QString::fromLatin1(text.body), QStringLiteral("[ref 42] Hola Ana,\r\n<adjunto> & más"));
    const QString html = QString::fromLatin1(FindMimePart(received, "text/html").body);
    EXPECT_EQ(html, QStringLiteral("<html><body><div>[ref 42] Hola Ana,<br>&lt;adjunto&gt; &amp; más</div>"
                                   "<div><table><tr><td><img src=\"cid:LogoEmail.JPG@q11\"></td></tr></table></div>"
                                   "</body></html>"));
    // The log shows the exchange but never the password.
    const QString log = dlg.Memo1->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Send: AUTH"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("secret")));
    EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("\0user\0secret", 12).toBase64())));
    // Attachments, hidden text, subject and body belong to one showing.
    EXPECT_TRUE(dlg.FicherosAdosados.isEmpty());
    EXPECT_TRUE(dlg.TextoEscondido.isEmpty());
    EXPECT_TRUE(dlg.TxtAsunto->text().isEmpty());
    EXPECT_EQ(dlg.TxtDestinatario->text(), QStringLiteral("ana@example.com"));
}

TEST_F(DlgEmailTest, AutomaticModeReportsARefusedRecipientAndASilentServer)
{
    SmtpTestServer refusing({QStringLiteral("--refuse"), QStringLiteral("nadie@example.com")});
    ASSERT_TRUE(refusing.started());
    Configure(refusing.port());
    TDlgEmail& dlg = windows->DlgEmail();
    dlg.ModoAutomatico = true;
    dlg.TxtDestinatario->setText(QStringLiteral("nadie@example.com"));
    dlg.TxtAsunto->setText(QStringLiteral("Recordatorio"));
    dlg.exec();
    EXPECT_TRUE(dlg.ModoAutomaticoFinalizar);
    EXPECT_FALSE(dlg.aSidoEnviado);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error\nEl EMAIL no se envió, el mensaje de error es:\n")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("550"))) << shown[0].toStdString();
    EXPECT_EQ(shown[0].section(u'\n', 2), shown[0].section(u'\n', 2).toUpper());
    EXPECT_FALSE(shown[0].contains(QStringLiteral("SECRET")));
    EXPECT_FALSE(Asked(QStringLiteral("Envio de Email Finalizado")));

    SmtpTestServer silent({QStringLiteral("--silent")});
    ASSERT_TRUE(silent.started());
    Configure(silent.port());
    dlg.TimeoutMs = 1000;
    dlg.TxtAsunto->setText(QStringLiteral("Recordatorio"));
    shown.clear();
    QElapsedTimer clock;
    clock.start();
    dlg.exec();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(dlg.ModoAutomaticoFinalizar);
    EXPECT_FALSE(dlg.aSidoEnviado);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("TIME"))) << shown[0].toStdString();
}

TEST_F(DlgEmailTest, EscapeCancelsASendInProgress)
{
    SmtpTestServer silent({QStringLiteral("--silent")});
    ASSERT_TRUE(silent.started());
    Configure(silent.port());
    TDlgEmail& dlg = windows->DlgEmail();
    dlg.TimeoutMs = 120000;
    dlg.ModoAutomatico = true;
    dlg.TxtDestinatario->setText(QStringLiteral("ana@example.com"));
    QTimer::singleShot(400, [] { HoldKey(Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    dlg.exec();
    ReleaseKey(Qt::Key_Escape);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(dlg.ModoAutomaticoFinalizar);
    EXPECT_FALSE(dlg.aSidoEnviado);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("CANCELADO POR EL USUARIO"))) << shown[0].toStdString();
}

TEST_F(DlgEmailTest, IncompleteSettingsAskAndACompletedSetupSendsThePendingMessage)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    Configure(server.port());
    context->settings().Live().Email.TxtEmailRemitente.clear();
    TDlgEmail& dlg = windows->DlgEmail();
    dlg.TxtDestinatario->setText(QStringLiteral("ana@example.com"));
    dlg.TxtAsunto->setText(QStringLiteral("Pendiente"));

    // Cancelled: nothing is sent and the dialog stays open with its content.
    answer = [](const QString& title) { return title == QLatin1String("Configurar servidor SMTP") ? 2 : 1; };
    WhenShown([&] {
        dlg.BtnOKClick();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.TxtAsunto->text(), QStringLiteral("Pendiente"));
        dlg.BtnCancelarClick();
    });
    dlg.exec();
    EXPECT_TRUE(Asked(QStringLiteral("Configurar servidor SMTP")));
    EXPECT_FALSE(dlg.aSidoEnviado);
    EXPECT_EQ(server.messageCount(), 0);

    // Completed in the settings dialog: the message goes on.
    answer = nullptr;
    dlg.TxtAsunto->setText(QStringLiteral("Pendiente"));
    WhenShown([&] {
        WhenModalOtherThan(&dlg, [&] {
            TDlgConfigurar& config = windows->DlgConfigurar();
            EXPECT_EQ(config.PaginaActiva(), QStringLiteral("Email"));
            config.TxtEmailRemitente->setText(QStringLiteral("consulta@example.com"));
            config.BtnOKClick();
        });
        dlg.BtnOKClick();
    });
    dlg.exec();
    EXPECT_TRUE(dlg.aSidoEnviado) << shown.join(u'\n').toStdString() << questions.back().title.toStdString();
    ASSERT_TRUE(server.waitForMessage(1));
    EXPECT_EQ(server.envelope(1).value(0), QStringLiteral("consulta@example.com"));
}

TEST_F(DlgEmailTest, AMissingFieldIsNamedAndARelayWithoutLoginTakesTheMessage)
{
    SmtpTestServer server({QStringLiteral("--no-auth")});
    ASSERT_TRUE(server.started());
    Configure(server.port());
    settings::TEmail& e = context->settings().Live().Email;
    TDlgEmail& dlg = windows->DlgEmail();
    dlg.TxtDestinatario->setText(QStringLiteral("ana@example.com"));
    dlg.TxtAsunto->setText(QStringLiteral("Sin login"));

    // A user without its password: the question names the password; cancelled, nothing goes.
    e.TxtEmailPassword.clear();
    answer = [](const QString& title) { return title == QLatin1String("Configurar servidor SMTP") ? 2 : 1; };
    WhenShown([&] {
        dlg.BtnOKClick();
        dlg.BtnCancelarClick();
    });
    dlg.exec();
    ASSERT_TRUE(Asked(QStringLiteral("Configurar servidor SMTP")));
    EXPECT_TRUE(questions.back().text.endsWith(QStringLiteral("\r\n\r\nFalta: Password")))
        << questions.back().text.toStdString();
    e.TxtEmailHost.clear();
    e.TxtEmailRemitente.clear();
    EXPECT_EQ(smtpopt::CamposSmtpQueFaltan(e), (QStringList{"Host SMTP", "Password", "Email Remitente"}));
    EXPECT_EQ(server.messageCount(), 0);

    // Neither user nor password, and a server that offers no login: sent without one.
    Configure(server.port());
    e.TxtEmailUser.clear();
    e.TxtEmailPassword.clear();
    questions.clear();
    answer = nullptr;
    WhenShown([&] { dlg.BtnOKClick(); });
    dlg.exec();
    EXPECT_FALSE(Asked(QStringLiteral("Configurar servidor SMTP")));
    EXPECT_TRUE(dlg.aSidoEnviado) << shown.join(u'\n').toStdString();
    ASSERT_TRUE(server.waitForMessage(1));
    EXPECT_EQ(server.envelope(1).value(1), QStringLiteral("ana@example.com"));
    EXPECT_EQ(server.login(1), QString());
}

// "Continuar" of the SMTP question opens the settings on "Email", also when
// a settings dialog was last shown on another page (the diet window's opens
// on "Velmora", the agenda's on "Ajustes").
TEST_F(DlgEmailTest, ContinuarOpensTheSettingsOnTheEmailPage)
{
    for (const QString& before : {QStringLiteral("Velmora"), QStringLiteral("Ajustes")}) {
        SCOPED_TRACE(before.toStdString());
        auto other = std::make_unique<TDlgConfigurar>(*context);
        other->PaginaAMostrar = before;
        WhenShown([&] {
            EXPECT_EQ(other->PaginaActiva(), before);
            other->BtnCancelarClick();
        });
        other->exec();
        if (before == QLatin1String("Velmora"))
            other.reset(); // the diet window's dialog lives only while shown
        QString shownPage;
        WhenShown([&] {
            TDlgConfigurar& config = windows->DlgConfigurar();
            shownPage = config.PaginaActiva();
            SaveScreenshot(&config, QStringLiteral("DlgConfigurar-Email-desde-SMTP-after-") + before);
            config.BtnCancelarClick();
        });
        EXPECT_FALSE(windows->VerificaSMTP());
        EXPECT_TRUE(Asked(QStringLiteral("Configurar servidor SMTP")));
        EXPECT_EQ(shownPage, QStringLiteral("Email"));
    }
}

