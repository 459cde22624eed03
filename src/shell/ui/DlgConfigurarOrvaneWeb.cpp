// The "Orvane Web" page of the settings dialog: the header text and the
// logo's link of the patients' web pages, and whether links carry the
// password.

#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/DlgConfigurarParts.h"

#include "core/ProcessHooks.h"
#include "shell/SettingsDialogRules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace settings;
using namespace dlgconfigurar;

namespace {

// This single check also uses the shared helpers; its group is empty because the form row holds it
// directly.
const CheckInfo OrvaneWebChecks[] = {
    {"BtnChkIncluirElPasswordEnLosLinks", "", 542, "Incluir el password en los links de AppWeb.",
     Q11_SETTINGS_FIELD(OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks)},
};

} // namespace

// Creates the two edits, the link test, the logo button and the check, and sets them out as form
// rows; the link's edit shares its row with the test button.
void TDlgConfigurar::buildOrvaneWeb(QWidget* page)
{
    auto* form = new QFormLayout(page);
    form->setContentsMargins(16, 12, 16, 12);
    TxtTextoOrvaneWeb = addEdit(page, QStringLiteral("TxtTextoOrvaneWeb"));
    TxtLinkOrvaneWeb = addEdit(page, QStringLiteral("TxtLinkOrvaneWeb"));
    BtnProbarLinkOrvaneWeb = addButton(page, QStringLiteral("BtnProbarLinkOrvaneWeb"), QStringLiteral("Probar link..."));
    connect(BtnProbarLinkOrvaneWeb, &PaintedImageButton::clicked, this, &TDlgConfigurar::BtnProbarLinkOrvaneWebClick);
    BtnVrLogoOrvaneWeb = addButton(page, QStringLiteral("BtnVrLogoOrvaneWeb"), QStringLiteral("Logo OrvaneWeb"));
    BtnVrLogoOrvaneWeb->IconName = QStringLiteral("Logotipo");
    connect(BtnVrLogoOrvaneWeb, &PaintedImageButton::clicked, this, [this] { BtnVrLogoClick(BtnVrLogoOrvaneWeb); });
    QLabel* texto = SpanishLabel(page, "LblTextoOrvaneWeb", "Texto Cabecera");
    QLabel* link = SpanishLabel(page, "LblLinkOrvaneWeb", "Enlace en el Logotipo");
    form->addRow(texto, TxtTextoOrvaneWeb);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(TxtLinkOrvaneWeb, 1);
    linkRow->addWidget(BtnProbarLinkOrvaneWeb);
    form->addRow(link, linkRow);
    // No member keeps this check: the load, save and translate methods reach it through Checks by
    // its name, which must equal the one in the table.
    form->addRow(addCheck(page, QStringLiteral("BtnChkIncluirElPasswordEnLosLinks")));
    form->addRow(BtnVrLogoOrvaneWeb);
}

void TDlgConfigurar::loadOrvaneWeb(const TSettings& s)
{
    LoadChecks(OrvaneWebChecks, Checks, s);
    TxtTextoOrvaneWeb->setText(s.OrvaneWeb.TxtTextoOrvaneWeb);
    TxtLinkOrvaneWeb->setText(s.OrvaneWeb.TxtLinkOrvaneWeb);
}

// The link is stored as typed, spaces included; the trimming in BtnProbarLinkOrvaneWebClick
// affects only its own copy.
void TDlgConfigurar::saveOrvaneWeb(TSettings& s)
{
    SaveChecks(OrvaneWebChecks, Checks, s);
    s.OrvaneWeb.TxtTextoOrvaneWeb = TxtTextoOrvaneWeb->text();
    s.OrvaneWeb.TxtLinkOrvaneWeb = TxtLinkOrvaneWeb->text();
}

// The two labels are left alone here; SpanishLabel has stored their Spanish text as a property.
void TDlgConfigurar::traducirOrvaneWeb()
{
    TranslateChecks(OrvaneWebChecks, Checks, [this](int message, const QString& spanish) { return checkText(message, spanish); });
}

// Takes the link from the edit and not from the settings, so a link can be tried before it is
// saved.
void TDlgConfigurar::BtnProbarLinkOrvaneWebClick()
{
    const QString link = TxtLinkOrvaneWeb->text().trimmed();
    if (!IsWebLink(link)) {
        CallMessageDlgChoice(tra(QStringLiteral("Aviso")),
                             tra(QStringLiteral("El enlace debe ser una dirección web que empiece por http:// o https://")),
                             tra(QStringLiteral("Cerrar")), 1, false);
        return;
    }
    AbrirConShell(link);
}
