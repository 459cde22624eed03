// Keys as a user presses them on the demo root: an Escape that closed the
// dictionary editor does not cancel the next e-mail, Enter starts a new line
// in a multi-line field of a dialog, and Ctrl+A in a text field selects its
// text. The e-mails go to a real SMTP server on 127.0.0.1.
#include "core/ProcessHooks.h"
#include "core/ui/FrmTraslate.h"
#include "patients/DemoPatients.h"
#include "patients/ui/PnlDatosPersonales.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/SettingsStore.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnitDlgEmail.h"
#include "support/MimeReader.h"
#include "support/ProgramWalk.h"
#include "support/SmtpTestServer.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Drives real dialogs with simulated keys and checks the effect at the far end: the mail the test
// server received, the settings in force or the selected text. The message hooks write into one
// shared list instead of waiting for a person, and the mail tests print that list when they fail.
// Those tests need an order: start the server, pass its port to ConfigureSmtp, then call
// SendToPatient, which reads the closing text in force at that moment.
class KeysInDialogs : public DemoRootWindowTest
{
protected:
    void SetUp() override
    {
        DemoRootWindowTest::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u'|' + text;
            return 1;
        };
        Hooks().showText = [this](const QString&, const QString& text) { messages << text; };
    }
    void TearDown() override
    {
        // The dictionary editor is reached through a free function, not owned by the fixture, so
        // it is destroyed here, before the base class takes down its own state.
        DestroyFrmTraslate();
        DemoRootWindowTest::TearDown();
    }

    void ConfigureSmtp(int port)
    {
        // Bound by reference so that the helper changes the settings in force; a copy would leave
        // the e-mail window with the old server.
        settings::TEmail& e = context->settings().Live().Email;
        UseTestSmtpServer(e, port);
        ShellWindows(*context)->SmtpPrueba.useTLS = 3;
    }

    // An e-mail to a patient with the practice's closing text, sent from the
    // e-mail window as the personal data's send button does.
    bool SendToPatient()
    {
        TDlgEmail& dlg = ShellWindows(*context)->DlgEmail();
        dlg.TxtDestinatario->setText(QStringLiteral("ana@example.com"));
        dlg.TxtAsunto->setText(QStringLiteral("Su plan"));
        dlg.TxtCuerpo->setPlainText(QStringLiteral("Hola Ana,\n\n") + context->settings().Live().Email.TxtFinalDeTexto);
        // Queued before exec(), which blocks until the dialog closes, so the click has to come
        // from inside its event loop.
        WhenShown([&dlg] { dlg.BtnOKClick(); });
        dlg.exec();
        return dlg.aSidoEnviado;
    }

    QStringList messages;
};

TEST_F(KeysInDialogs, AnEscapeThatClosedTheDictionaryEditorDoesNotCancelTheNextEmail)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    ConfigureSmtp(server.port());
    ASSERT_TRUE(Hooks().showDictionaryEditor);
    Hooks().showDictionaryEditor();
    ASSERT_NE(FrmTraslate(), nullptr);
    ASSERT_TRUE(WaitFor([] { return FrmTraslate()->isVisible(); }));
    // Escape closes the editor; its release goes to no window of the program.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    // Only the press is sent, with no matching release, so whatever remembers Escape as held still
    // does so when the mail goes out.
    QApplication::sendEvent(FrmTraslate()->grid(), &press);
    ASSERT_TRUE(WaitFor([] { return !FrmTraslate()->isVisible(); }));

    EXPECT_TRUE(SendToPatient()) << messages.join(u'\n').toStdString();
    EXPECT_FALSE(messages.join(u'\n').contains(QStringLiteral("cancelada"))) << messages.join(u'\n').toStdString();
    // The dialog's own flag is not enough: the message must also have reached the server.
    EXPECT_TRUE(server.waitForMessage(1));
}

TEST_F(KeysInDialogs, EnterInTheClosingTextStartsALineThatReachesThePatient)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    ConfigureSmtp(server.port());
    {
        TDlgConfigurar d(*context);
        d.show();
        d.MostrarPagina(QStringLiteral("Email"));
        d.TxtFinalDeTexto->clear();
        d.TxtFinalDeTexto->setFocus();
        TypeText(d.TxtFinalDeTexto, QString::fromUtf8("Clínica Alameda"));
        PressKey(d.TxtFinalDeTexto, Qt::Key_Return);
        // In a QDialog, a Return that the field does not consume goes on to the default button,
        // which could close the window.
        EXPECT_TRUE(d.isVisible()) << "Enter pressed the dialog's button";
        TypeText(d.TxtFinalDeTexto, QStringLiteral("Tel. 910 000 000"));
        EXPECT_EQ(d.TxtFinalDeTexto->toPlainText(), QString::fromUtf8("Clínica Alameda\nTel. 910 000 000"));
        d.BtnOKClick();
    }
    EXPECT_EQ(context->settings().Live().Email.TxtFinalDeTexto, QString::fromUtf8("Clínica Alameda\nTel. 910 000 000"));

    ASSERT_TRUE(SendToPatient()) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(server.waitForMessage(1));
    // Read as Latin-1, "í" must arrive as the single byte ED; sent as UTF-8 it would be C3 AD, two
    // characters here, and the comparison would fail.
    const QString text = QString::fromLatin1(FindMimePart(server.message(1), "text/plain").body);
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("Clínica Alameda\r\nTel. 910 000 000"))) << text.toStdString();
}

TEST_F(KeysInDialogs, CtrlAInTheNewPatientsNameSelectsItsTextAndOpensNoWindow)
{
    DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, Today());
    QString selected;
    // Starts as true so that the test fails if the callback never gets as far as setting it.
    bool dictionaryShown = true;
    const OpenedWindow opened =
        OpenModuleWindow(QString::fromUtf8("BtnMenuAñadir"), {QStringLiteral("Nuevo Paciente")}, [&](QWidget* w) {
            auto* editor = qobject_cast<TDlgEditComun*>(w);
            ASSERT_TRUE(editor && editor->ActivePanel);
            QLineEdit* name = editor->findChild<QLineEdit*>(QStringLiteral("TxtNombre"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setText(QStringLiteral("Ana María"));
            // A cursor at 2 with nothing selected means the full selection can come only from the
            // key.
            name->setCursorPosition(2);
            PressKey(name, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
            // Lets queued events run, so a window opened with a delay would be seen by the checks
            // below.
            QApplication::processEvents();
            selected = name->selectedText();
            dictionaryShown = FrmTraslate() && FrmTraslate()->isVisible();
            EXPECT_EQ(QApplication::activeModalWidget(), editor);
            editor->BtnCancelarClick();
        });
    EXPECT_TRUE(opened.modal) << opened.notice.toStdString();
    EXPECT_EQ(selected, QStringLiteral("Ana María"));
    EXPECT_FALSE(dictionaryShown);
}

} // namespace
