// The "Mensajes" page of the settings dialog: the six texts sent by
// WhatsApp and e-mail, each with a button that reverts it to its original.

#include "shell/ui/UnitDlgConfigurar.h"

#include "core/Errors.h"
#include "core/UnitModDic.h"
#include "shell/SettingsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace settings;

namespace {

// One row ties together all that belongs to a text: its edit, its revert button, its label, the
// settings field and the function that gives the original. The methods below loop over these rows
// instead of naming each text.
struct MessageInfo
{
    // Object name of the edit and also the key in m_defaultTexts, Mensajes and BtnVrRevertir; with
    // "Lbl" in front it is the name of the label.
    const char* name;
    const char* revert;
    int label;
    const char* spanishLabel;
    // A pointer to a member of TMensajes, so that one expression reads the field in loadMensajes
    // and writes it in saveMensajes.
    QString TMensajes::*field;
    QString (*defaultText)();
};

// The order of the rows is the order on the page. The message numbers do not follow it (549, 548,
// 547 at the end), so a row that is moved must keep its own number.
const MessageInfo MessageTexts[] = {
    {"TxtTextoWhatsAppPassword", "BtnVrRevertirTextoPassword", 544, "Texto al enviar el password",
     &TMensajes::TxtTextoWhatsAppPassword, &TMensajes::DefaultPassword},
    {"TxtTextoWhatsAppCitas", "BtnVrRevertirTextoCitas", 545, "Texto al avisar de citas en la agenda",
     &TMensajes::TxtTextoWhatsAppCitas, &TMensajes::DefaultCitas},
    {"TxtTextoWhatsAppInformes", "BtnVrRevertirTextoInformes", 546, "Texto al enviar informes",
     &TMensajes::TxtTextoWhatsAppInformes, &TMensajes::DefaultInformes},
    {"TxtTextoWhatsAppFerlune", "BtnVrRevertirTextoFerlune", 549, "Texto al avisar de una supervisión (Ferlune)",
     &TMensajes::TxtTextoWhatsAppFerlune, &TMensajes::DefaultFerlune},
    {"TxtTextoWhatsAppMenzora", "BtnVrRevertirTextoMenzora", 548, "Texto al enviar dietas",
     &TMensajes::TxtTextoWhatsAppMenzora, &TMensajes::DefaultMenzora},
    {"TxtTextoWhatsAppEncuesta", "BtnVrRevertirTextoEncuesta", 547, "Texto al enviar encuesta",
     &TMensajes::TxtTextoWhatsAppEncuesta, &TMensajes::DefaultEncuesta},
};

} // namespace

// Creates the widgets and fills the three maps that the other methods look up by name. The labels
// and the note stay empty here; traducirMensajes finds them by object name and sets their texts.
void TDlgConfigurar::buildMensajes(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    auto* note = new QLabel(page);
    note->setObjectName(QStringLiteral("Label16"));
    note->setWordWrap(true);
    column->addWidget(note);
    for (const MessageInfo& m : MessageTexts) {
        const QString name = QString::fromUtf8(m.name);
        // The original text, for the revert button.
        m_defaultTexts[name] = m.defaultText();
        auto* label = new QLabel(page);
        label->setObjectName(QStringLiteral("Lbl") + name);
        QLineEdit* edit = addEdit(page, name);
        PaintedImageButton* revert = addButton(page, QString::fromUtf8(m.revert), QStringLiteral("Revertir al texto original"));
        revert->setFixedWidth(28); // icon only
        revert->SetHint(QStringLiteral("|Revertir al texto original"));
        revert->IconName = QStringLiteral("undo");
        // The handler looks up the revert button and the original text by the edit's name, so
        // nothing may change the edit's text before both are in their maps.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { TxtTextoWhatsAppChange(edit); });
        connect(revert, &PaintedImageButton::clicked, this, [this, revert] { BtnVrRevertirTexto(revert); });
        Mensajes[name] = edit;
        BtnVrRevertir[name] = revert;
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(revert);
        column->addWidget(label);
        column->addLayout(row);
    }
    column->addStretch(1);
}

void TDlgConfigurar::loadMensajes(const TSettings& s)
{
    for (const MessageInfo& m : MessageTexts) {
        QLineEdit* edit = Mensajes.at(QString::fromUtf8(m.name));
        edit->setText(s.Mensajes.*m.field);
        // Called explicitly because setText emits textChanged only when the text really changes:
        // an empty stored text in a still empty edit would give no signal, and the revert button
        // would keep its old state.
        TxtTextoWhatsAppChange(edit);
    }
}

// Writes each text as it stands in its edit; the marks named in the page's note are not checked
// here.
void TDlgConfigurar::saveMensajes(TSettings& s)
{
    for (const MessageInfo& m : MessageTexts)
        s.Mensajes.*m.field = Mensajes.at(QString::fromUtf8(m.name))->text();
}

void TDlgConfigurar::traducirMensajes()
{
    // The part before the bar stays empty, as in buildMensajes, since the button shows only its
    // icon.
    for (auto& [name, revert] : BtnVrRevertir)
        revert->SetHint(QStringLiteral("|") + tra(QStringLiteral("Revertir al texto original")));
    for (const MessageInfo& m : MessageTexts)
        findChild<QLabel*>(QStringLiteral("Lbl") + QString::fromUtf8(m.name))
            ->setText(str(m.label, QString::fromUtf8(m.spanishLabel)));
    findChild<QLabel*>(QStringLiteral("Label16"))
        ->setText(str(543, QStringLiteral("Atención:  Los textos \"< 13 >\", \"%1\" y \"%2\" no deben modificarse ya que "
                                          "serán sustituidos por el texto correspondiente de forma automática.")));
}

// The revert button is enabled only while the text differs from the original, so it also tells the
// user that a text was changed. Typing the original text by hand disables it again.
void TDlgConfigurar::TxtTextoWhatsAppChange(QLineEdit* text)
{
    const QString name = text->objectName();
    SetBtnImaEnabled(*BtnVrRevertir.at(name), text->text() != m_defaultTexts[name]);
}

// Finds the text's name by comparing button pointers, then asks through a menu before it replaces
// the text.
void TDlgConfigurar::BtnVrRevertirTexto(QWidget* sender)
{
    for (auto& [name, revert] : BtnVrRevertir) {
        if (revert != sender)
            continue;
        if (!BtnImaEnabled(*revert))
            return;
        // Without a menu function the choice is 0 and the text stays as it is; only item 1
        // reverts.
        const int choice = ElegirDeMenu ? ElegirDeMenu(tra(QStringLiteral("Revertir al texto original")), revert) : 0;
        if (choice == 1) {
            QLineEdit* edit = Mensajes.at(name);
            // Changing the text emits textChanged, and TxtTextoWhatsAppChange then disables this
            // revert button.
            edit->setText(m_defaultTexts[name]);
            edit->setFocus();
        }
        return;
    }
    // Reached only when the sender is not one of the buttons registered by buildMensajes, which
    // would be a programming error.
    throw AppError(QStringLiteral("E2245UDC: Internal Error"));
}
