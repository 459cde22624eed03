// The SMTP option menu of the settings dialog (marks, captions, BtnChkTLS,
// stored keys) and the server test against a real server on 127.0.0.1.

#include "shell/SmtpOptionsRules.h"

#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnitDlgEmail.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/SmtpTestServer.h"
#include "support/WidgetDriver.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

using namespace smtpopt;

// Checks the rules that turn stored SMTP options into menu marks, captions and a TLS mode, and
// back again, without a dialog; the fixture tests further down reach the same options through the
// settings dialog. useTLS is an index: 1 is explicit, 2 implicit and 3 none, and with no key set
// the caption reads AUTOMATIC. The last part takes one mail account, first without a sender, then
// with a port that is not a number.
TEST(SmtpOptionsRulesTest, MarksCaptionsAndTlsMode)
{
    settings::TSmtpOpciones o;
    EXPECT_EQ(CaptionsDelMenu(MarcasDesdeAjustes(o, true)),
              (QStringList{"UseTLS: AUTOMATIC", "Tls Flags: TLS", "Use EHLO: YES", "Use Sasl: NO", "Use Sasl Only: NO"}));
    o.MnuUseTLSExplicit = true;
    EXPECT_EQ(MarcasDesdeAjustes(o, true).useTLS, 1);
    o.MnuUseTLSImplicit = true; // a later mark replaces an earlier one
    EXPECT_EQ(MarcasDesdeAjustes(o, true).useTLS, 2);
    EXPECT_EQ(MarcasDesdeAjustes(o, false).useTLS, 3); // TLS off: None whatever the keys say
    // The text before the colon loses its ampersand and the old value after it is dropped. Each
    // ticked entry is then added without its leading "Use", in upper or lower case: "Use TLS"
    // gives TLS, "&USE TLS 1.2" gives TLS 1.2, joined by a plus sign.
    EXPECT_EQ(CaptionDeEntrada(QStringLiteral("&Tls Flags: old"), {"Use TLS", "&USE TLS 1.2"}),
              QStringLiteral("Tls Flags: TLS+TLS 1.2"));
    Marcas m;
    m.useTLS = 3;
    EXPECT_FALSE(TlsActivo(m));
    EXPECT_EQ(ModoTls(m), mail::TlsMode::None);
    m.useTLS = 1;
    EXPECT_EQ(ModoTls(m), mail::TlsMode::Explicit);
    EXPECT_EQ(AjustesDesdeMarcas(MarcasDesdeAjustes(settings::TSmtpOpciones{}, true)), settings::TSmtpOpciones{});

    settings::TEmail e;
    e.TxtEmailHost = "h";
    e.TxtEmailPort = "25";
    e.TxtEmailUser = "u";
    e.TxtEmailPassword = "p";
    EXPECT_FALSE(AjustesSmtpCompletos(e)); // an empty sender is enough to ask
    e.TxtEmailRemitente = "r@x.es";
    EXPECT_TRUE(AjustesSmtpCompletos(e));
    // Starts as true, so the false below has to come from OpcionesCliente refusing 2x5 and not
    // from the initial value.
    bool portOk = true;
    e.TxtEmailPort = "2x5";
    OpcionesCliente(e, m, 5000, &portOk);
    EXPECT_FALSE(portOk);
}

namespace {

// Enters a program context with the master key and answers its dialogs without a user: message
// titles go to titles, error texts to shown. Each test changes the live settings before it builds
// TDlgConfigurar, so that dialog and menu start from them.
class SmtpOptionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        context->session().EntrarComoMasterKey();
        // Answers 2 to "Email Check" and 1 to everything else, so the warning about a plain
        // connection is accepted and the server test goes on.
        Hooks().messageDlgChoice = [this](const QString& title, const QString&, const QString&, int, bool) {
            titles << title;
            return title == QLatin1String("Email Check") ? 2 : 1;
        };
        Hooks().showText = [this](const QString&, const QString& text) { shown << text; };
        windows = ShellWindows(*context);
    }

    QAction* Entry(const char* name) { return windows->MenuEntries.at(QString::fromLatin1(name)); }
    QStringList Captions() const
    {
        QStringList out;
        for (QAction* a : windows->PumEmailConfig->actions())
            out << a->text();
        return out;
    }

    TShellWindows* windows = nullptr;
    QStringList titles, shown;
};

} // namespace

TEST_F(SmtpOptionsTest, MenuFollowsTheSettingsAndStoresItsMarks)
{
    context->settings().Live().Email.Opciones.MnuUseTLSExplicit = true;
    // With the tick off the menu shows None, though the explicit key is still stored; ticking it
    // below brings Explicit back from that key.
    context->settings().Live().Email.BtnChkTLS = false;
    TDlgConfigurar dialog(*context);
    ASSERT_EQ(windows->PumEmailConfig->parent(), &dialog);
    windows->PumEmailConfigPopup();
    EXPECT_TRUE(Entry("MnuUseTLSNone")->isChecked());

    dialog.BtnChkTLS->CheckState = QStringLiteral("On");
    windows->PumEmailConfigPopup();
    EXPECT_TRUE(Entry("MnuUseTLSExplicit")->isChecked());
    Entry("MnuTlsFlagsUseTLS12")->trigger();
    windows->PumEmailConfigPopup();
    EXPECT_EQ(Captions().value(1), QStringLiteral("Tls Flags: TLS+TLS 1.2"));
    EXPECT_EQ(Captions().value(0), QStringLiteral("UseTLS: EXPLICIT"));
    // The mark is in the INI file straight after the click, without the dialog being accepted.
    EXPECT_TRUE(context->appIni().ReadBool("DlgConfigurar", "MnuTlsFlagsUseTLS12", false));

    // The menu also drives the tick: None unticks BtnChkTLS, and choosing Implicit ticks it again.
    Entry("MnuUseTLSNone")->trigger();
    EXPECT_EQ(dialog.BtnChkTLS->CheckState, QStringLiteral("Off"));
    EXPECT_EQ(windows->SmtpPrueba.useTLS, 3);
    EXPECT_TRUE(context->appIni().ReadBool("DlgConfigurar", "MnuUseTLSNone", false));
    Entry("MnuUseTLSImplicit")->trigger();
    EXPECT_EQ(dialog.BtnChkTLS->CheckState, QStringLiteral("On"));
    EXPECT_EQ(windows->SmtpPrueba.useTLS, 2);

    // The button opens the menu through the dialog's seam.
    bool opened = false;
    windows->MostrarMenu = [&](QMenu* menu, const QPoint&) { opened = menu == windows->PumEmailConfig; };
    dialog.BtnVentanaClick(dialog.BtnVrSmtpConfig);
    EXPECT_TRUE(opened);
    windows->PumEmailConfig->popup(QPoint(10, 10));
    SaveScreenshot(windows->PumEmailConfig, "DlgConfigurar-PumEmailConfig");
    windows->PumEmailConfig->hide();
}

TEST_F(SmtpOptionsTest, UntickedTlsNeverAsksForStartTlsAndFailuresAreToldInSpanishWithTheReply)
{
    // The stored menu asks for STARTTLS; the test server offers none. Only
    // the tick is changed, as a user does: the test must then go plain.
    context->settings().Live().Email.Opciones.MnuUseTLSExplicit = true;
    context->settings().Live().Email.BtnChkTLS = true;
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    TDlgConfigurar dialog(*context);
    // exec() below blocks until the dialog closes, so the steps are handed over first and run once
    // it is shown; BtnCancelarClick at their end lets exec() return.
    WhenShown([&] {
        dialog.TxtEmailHost->setText("127.0.0.1");
        dialog.TxtEmailPort->setText(QString::number(server.port()));
        dialog.TxtEmailUser->setText("user");
        dialog.TxtEmailPassword->setText("secret");
        dialog.TxtEmailRemitente->setText("consulta@example.com");
        dialog.BtnChkTLS->CheckState = QStringLiteral("Off");
        dialog.BtnVentanaClick(dialog.BtnProbarSMTP);
        EXPECT_TRUE(titles.contains(QStringLiteral("Conexión sin cifrar")));
        EXPECT_TRUE(titles.contains(QStringLiteral("Prueba servidor SMTP")));
        EXPECT_TRUE(titles.contains(QStringLiteral("Email Check")));
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();

        dialog.TxtEmailPassword->setText("wrong-pass");
        dialog.BtnVentanaClick(dialog.BtnProbarSMTP);
        // shown is not cleared between attempts: the connection that worked added nothing and each
        // failure adds one text, hence 1, 2 and 3.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(
            QStringLiteral("Error\nEl servidor SMTP rechazó el usuario o la contraseña.\nRespuesta del servidor: 535")))
            << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains(QStringLiteral("wrong-pass"), Qt::CaseInsensitive));

        dialog.TxtEmailPort->setText("abc");
        dialog.BtnVentanaClick(dialog.BtnProbarSMTP);
        ASSERT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[1].endsWith(QStringLiteral("El puerto del servidor SMTP no es válido: abc")));

        // Ticked again, the stored mode holds: the server offers no STARTTLS.
        dialog.TxtEmailPort->setText(QString::number(server.port()));
        // The right password and port are back, so that TLS is the one thing left to fail.
        dialog.TxtEmailPassword->setText("secret");
        dialog.BtnChkTLS->CheckState = QStringLiteral("On");
        dialog.BtnVentanaClick(dialog.BtnProbarSMTP);
        ASSERT_EQ(shown.size(), 3);
        EXPECT_TRUE(shown[2].contains(QStringLiteral("conexión cifrada (TLS)"))) << shown[2].toStdString();
        dialog.BtnCancelarClick();
    });
    dialog.exec();
    // None of the four attempts hands the server a message, not even the one that passed with
    // "Email Check" answered by 2.
    EXPECT_EQ(server.messageCount(), 0);
}
