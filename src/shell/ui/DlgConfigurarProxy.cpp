// The "Proxy" page of the settings dialog: whether the program reaches the
// Internet through a proxy, its address and its login.

#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/DlgConfigurarParts.h"

#include "shell/SettingsStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace settings;
using namespace dlgconfigurar;

// Lays out the page as a form. Its two check boxes control which fields can be edited: the first
// governs the page, the second only the login.
void TDlgConfigurar::buildProxy(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 12, 16, 12);
    CbxProxyEnabled = new QCheckBox(page);
    CbxProxyEnabled->setObjectName(QStringLiteral("CbxProxyEnabled"));
    // Connected to clicked, which the user's action emits and setChecked doesn't; loadProxy
    // therefore has to call the slot itself.
    connect(CbxProxyEnabled, &QCheckBox::clicked, this, &TDlgConfigurar::CbxProxyEnabledClick);
    TxtProxyHost = addEdit(page, QStringLiteral("TxtProxyHost"));
    TxtProxyPort = addEdit(page, QStringLiteral("TxtProxyPort"));
    // Letters and a sixth digit are refused while typing, and an empty port is accepted. The
    // validator belongs to the edit and is destroyed with it.
    TxtProxyPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), TxtProxyPort));
    CbxProxyRequireAuthentication = new QCheckBox(page);
    CbxProxyRequireAuthentication->setObjectName(QStringLiteral("CbxProxyRequireAuthentication"));
    connect(CbxProxyRequireAuthentication, &QCheckBox::clicked, this, &TDlgConfigurar::CbxProxyRequireAuthenticationClick);
    TxtProxyUser = addEdit(page, QStringLiteral("TxtProxyUser"));
    TxtProxyPassword = addEdit(page, QStringLiteral("TxtProxyPassword"));
    TxtProxyPassword->setEchoMode(QLineEdit::Password);
    BtnVrVerPasswordProxy = addButton(page, QStringLiteral("BtnVrVerPasswordProxy"), QStringLiteral("Ver"));
    BtnVrVerPasswordProxy->IconName = QStringLiteral("Ojo");
    BtnVrVerPasswordProxy->setMinimumWidth(60);
    // No slot is connected for this button here: its events reach the dialog through the event
    // filter.
    BtnVrVerPasswordProxy->installEventFilter(this);
    // Captions made this way keep their Spanish text in a property for the translation pass, so
    // traducirProxy sets only the two check boxes.
    auto label = [page](const char* name, const char* text) { return SpanishLabel(page, name, text); };
    form->addRow(CbxProxyEnabled);
    form->addRow(label("LblProxyHost", "Host"), TxtProxyHost);
    form->addRow(label("LblProxyPort", "Port"), TxtProxyPort);
    form->addRow(CbxProxyRequireAuthentication);
    form->addRow(label("LblProxyUser", "Usuario"), TxtProxyUser);
    auto* password = new QHBoxLayout;
    password->addWidget(TxtProxyPassword, 1);
    password->addWidget(BtnVrVerPasswordProxy);
    form->addRow(label("LblProxyPassword", "Password"), password);
}

void TDlgConfigurar::loadProxy(const TSettings& s)
{
    CbxProxyEnabled->setChecked(s.Proxy.CbxProxyEnabled);
    CbxProxyRequireAuthentication->setChecked(s.Proxy.CbxProxyRequireAuthentication);
    TxtProxyHost->setText(s.Proxy.TxtProxyHost);
    TxtProxyPort->setText(s.Proxy.TxtProxyPort);
    TxtProxyUser->setText(s.Proxy.TxtProxyUser);
    TxtProxyPassword->setText(s.Proxy.TxtProxyPassword);
    const QString unreadable = tra(QStringLiteral("Password guardado ilegible: escriba uno nuevo"));
    // A placeholder shows only while the field is empty, so this notice disappears as soon as a
    // new password is typed. The empty text removes a notice left by an earlier load.
    TxtProxyPassword->setPlaceholderText(m_store.ProxyPasswordUnreadable() ? unreadable : QString());
    // setChecked has emitted no clicked signal, so the fields are enabled or disabled here to
    // match the loaded values.
    CbxProxyEnabledClick();
}

// Disabled fields are saved too, so switching the proxy off keeps its address and login for the
// next time it is used.
void TDlgConfigurar::saveProxy(TSettings& s)
{
    s.Proxy.CbxProxyEnabled = CbxProxyEnabled->isChecked();
    s.Proxy.CbxProxyRequireAuthentication = CbxProxyRequireAuthentication->isChecked();
    s.Proxy.TxtProxyHost = TxtProxyHost->text();
    s.Proxy.TxtProxyPort = TxtProxyPort->text();
    s.Proxy.TxtProxyUser = TxtProxyUser->text();
    s.Proxy.TxtProxyPassword = TxtProxyPassword->text();
}

void TDlgConfigurar::traducirProxy()
{
    CbxProxyEnabled->setText(tra(QStringLiteral("Usar Proxy para conectarse a Internet")));
    CbxProxyRequireAuthentication->setText(tra(QStringLiteral("Requiere Autentificación")));
}

void TDlgConfigurar::CbxProxyEnabledClick()
{
    const bool on = CbxProxyEnabled->isChecked();
    TxtProxyHost->setEnabled(on);
    TxtProxyPort->setEnabled(on);
    SetBtnImaEnabled(*BtnVrVerPasswordProxy, on);
    CbxProxyRequireAuthentication->setEnabled(on);
    // The login fields depend on both boxes, so they are worked out again whenever the first one
    // changes.
    CbxProxyRequireAuthenticationClick();
}

void TDlgConfigurar::CbxProxyRequireAuthenticationClick()
{
    // Both boxes must be ticked. With the proxy off and authentication ticked the result is false:
    // the login is disabled, but the tick remains and counts again when the proxy is switched back
    // on.
    const bool on = CbxProxyEnabled->isChecked() && CbxProxyRequireAuthentication->isChecked();
    TxtProxyUser->setEnabled(on);
    TxtProxyPassword->setEnabled(on);
}
