// The "Email" page of the settings dialog: the SMTP server, the sender, the
// closing text, TLS, and the buttons to the SMTP options and test and to the
// e-mail logo.

#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/DlgConfigurarParts.h"

#include "shell/SettingsStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

using namespace settings;
using namespace dlgconfigurar;

namespace {

// A table of one row, so that this check goes through the same load, save and translate helpers as
// those of the other pages. The group is empty because buildEmail places the check in the page's
// layout itself.
const CheckInfo EmailChecks[] = {
    {"BtnChkTLS", "", 0, "Requiere TLS", Q11_SETTINGS_FIELD(Email.BtnChkTLS)},
};

} // namespace

// Creates the fields and buttons first and arranges them in rows afterwards. Qt's default tab
// order follows the order of creation, so moving a creation line can change how the Tab key
// travels through the page.
void TDlgConfigurar::buildEmail(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 12, 16, 12);
    TxtEmailHost = addEdit(page, QStringLiteral("TxtEmailHost"));
    TxtEmailPort = addEdit(page, QStringLiteral("TxtEmailPort"));
    // Accepts up to five digits, and also an empty field. The edit is the validator's parent and
    // deletes it with itself.
    TxtEmailPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), TxtEmailPort));
    TxtEmailUser = addEdit(page, QStringLiteral("TxtEmailUser"));
    TxtEmailPassword = addEdit(page, QStringLiteral("TxtEmailPassword"));
    // Only the display is masked; text() still returns the characters typed, which is what
    // saveEmail stores.
    TxtEmailPassword->setEchoMode(QLineEdit::Password);
    BtnVrVerPasswordEmail = addButton(page, QStringLiteral("BtnVrVerPasswordEmail"), QStringLiteral("Ver"));
    BtnVrVerPasswordEmail->IconName = QStringLiteral("Ojo");
    BtnVrVerPasswordEmail->setMinimumWidth(60);
    // This button has no clicked connection here: its events pass through the dialog's
    // eventFilter, which can tell pressing from releasing.
    BtnVrVerPasswordEmail->installEventFilter(this);
    // Edit and button share one form row; the stretch of 1 gives the spare width to the edit.
    auto* password = new QHBoxLayout;
    password->addWidget(TxtEmailPassword, 1);
    password->addWidget(BtnVrVerPasswordEmail);
    TxtEmailRemitente = addEdit(page, QStringLiteral("TxtEmailRemitente"));
    TxtEmailConCopia = addEdit(page, QStringLiteral("TxtEmailConCopia"));
    TxtFinalDeTexto = new QPlainTextEdit(page);
    TxtFinalDeTexto->setObjectName(QStringLiteral("TxtFinalDeTexto"));
    TxtFinalDeTexto->setMaximumHeight(90);
    BtnChkTLS = addCheck(page, QStringLiteral("BtnChkTLS"));
    BtnChkTLS->setMinimumWidth(140);
    BtnVrSmtpConfig = addButton(page, QStringLiteral("BtnVrSmtpConfig"), QStringLiteral("Opciones SMTP"));
    BtnVrSmtpConfig->IconName = QStringLiteral("Configurar");
    BtnProbarSMTP = addButton(page, QStringLiteral("BtnProbarSMTP"), QStringLiteral("Probar SMTP"));
    BtnVrLogoEmail = addButton(page, QStringLiteral("BtnVrLogoEmail"), QStringLiteral("Logo Email"));
    BtnVrLogoEmail->IconName = QStringLiteral("Logotipo");
    // The SMTP option menu and test belong to the e-mail options window.
    for (PaintedImageButton* b : {BtnVrSmtpConfig, BtnProbarSMTP})
        connect(b, &PaintedImageButton::clicked, this, [this, b] { BtnVentanaClick(b); });
    // The invoice and web pages call the same handler for their logos; the button passed tells it
    // which one is meant.
    connect(BtnVrLogoEmail, &PaintedImageButton::clicked, this, [this] { BtnVrLogoClick(BtnVrLogoEmail); });

    // SpanishLabel keeps the Spanish text in a property of the label, and traducirEmail does not
    // touch these labels.
    auto label = [page](const char* name, const char* text) { return SpanishLabel(page, name, text); };
    form->addRow(label("LblEmailHost", "Host SMTP"), TxtEmailHost);
    form->addRow(label("LblEmailPort", "Port"), TxtEmailPort);
    form->addRow(label("LblEmailUser", "Usuario"), TxtEmailUser);
    form->addRow(label("LblEmailPassword", "Password"), password);
    form->addRow(label("LblEmailRemitente", "Email Remitente"), TxtEmailRemitente);
    form->addRow(label("LblEmailConCopia", "Email con Copia oculta a"), TxtEmailConCopia);
    form->addRow(label("LblFinalDeTexto", "Final de Texto"), TxtFinalDeTexto);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnChkTLS);
    buttons->addWidget(BtnVrSmtpConfig);
    buttons->addWidget(BtnProbarSMTP);
    buttons->addWidget(BtnVrLogoEmail);
    buttons->addStretch(1);
    // A row added without a label spans both columns of the form, which gives the buttons the full
    // width.
    form->addRow(buttons);
}

// Fills the page from the model. The password notice is set on each load, so a later load with a
// readable password also clears it.
void TDlgConfigurar::loadEmail(const TSettings& s)
{
    LoadChecks(EmailChecks, Checks, s);
    TxtEmailHost->setText(s.Email.TxtEmailHost);
    TxtEmailPort->setText(s.Email.TxtEmailPort);
    TxtEmailUser->setText(s.Email.TxtEmailUser);
    TxtEmailPassword->setText(s.Email.TxtEmailPassword);
    // A stored password that cannot be deciphered stays until a new one is typed.
    const QString unreadable = tra(QStringLiteral("Password guardado ilegible: escriba uno nuevo"));
    // A placeholder shows only while the edit is empty, so the notice vanishes as soon as a new
    // password is typed.
    TxtEmailPassword->setPlaceholderText(m_store.EmailPasswordUnreadable() ? unreadable : QString());
    TxtEmailRemitente->setText(s.Email.TxtEmailRemitente);
    TxtEmailConCopia->setText(s.Email.TxtEmailConCopia);
    TxtFinalDeTexto->setPlainText(s.Email.TxtFinalDeTexto);
}

// Copies the texts as they stand, without trimming. An empty password edit puts an empty text into
// the model, so keeping a stored password that could not be deciphered is not done at this point.
void TDlgConfigurar::saveEmail(TSettings& s)
{
    SaveChecks(EmailChecks, Checks, s);
    s.Email.TxtEmailHost = TxtEmailHost->text();
    s.Email.TxtEmailPort = TxtEmailPort->text();
    s.Email.TxtEmailUser = TxtEmailUser->text();
    s.Email.TxtEmailPassword = TxtEmailPassword->text();
    s.Email.TxtEmailRemitente = TxtEmailRemitente->text();
    s.Email.TxtEmailConCopia = TxtEmailConCopia->text();
    s.Email.TxtFinalDeTexto = TxtFinalDeTexto->toPlainText();
}

// Only the check is translated here; the password notice gets its language in loadEmail, when it
// is set.
void TDlgConfigurar::traducirEmail()
{
    TranslateChecks(EmailChecks, Checks, [this](int message, const QString& spanish) { return checkText(message, spanish); });
}
