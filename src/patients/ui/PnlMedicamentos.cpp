/*
 * Shows a patient's medicines as a rich-text list whose words can be clicked, and lets the user
 * add to it or empty it. The editor's sReg serves here as the working copy of one card item,
 * Medicamentos, not of a whole record. Load fills it from the card and Pinta turns it into links;
 * a click returns through ZoneClick, which changes sReg and draws again. Store compares sReg with
 * the card and posts the card just when the two differ.
 */
#include "patients/ui/PnlMedicamentos.h"

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/MessageDlgChoice.h"
#include "patients/MedicinesList.h"
#include "patients/ui/MedicinesSelector.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Pure red with 20 % white: the colour of warnings and actions.
const QColor ActionColour(255, 51, 51);
} // namespace

TPnlMedicamentos::TPnlMedicamentos(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlMedicamentos"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    LblLista = new QLabel(this);
    LblLista->setObjectName(QStringLiteral("LblLista"));
    LblLista->setWordWrap(true);
    LblLista->setTextFormat(Qt::RichText);
    LblLista->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    LblLista->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    column->addWidget(LblLista, 1);
    // The link target is the zone number Pinta wrote as text; anything that is not a number
    // becomes 0.
    connect(LblLista, &QLabel::linkActivated, this, [this](const QString& link) { ZoneClick(link.toInt()); });

    SeleccionarMedicamentos = [this]() {
        return ::SeleccionarMedicamentos(m_editor.Context(), LblLista, patientId());
    };
    ConfirmClear = [this](const QString& title, const QString& text, const QString& buttons) {
        return CallMessageDlgChoice(title, text, buttons, 2, false);
    };
}

// An sID of "0" falls back on the current patient: with current patient 57 the result is "57".
QString TPnlMedicamentos::patientId() const
{
    return m_editor.sID != QStringLiteral("0") ? m_editor.sID
                                               : QString::number(m_editor.Context().facade().IdPacienteActual());
}

QString TPnlMedicamentos::cardMedicines() const
{
    return GetRegStr(m_editor.Context().facade().GetReg(patientId()), QStringLiteral("Medicamentos"));
}

void TPnlMedicamentos::Load(TDlgEditComun& editor)
{
    editor.sReg = cardMedicines();
    Pinta();
}

// Without a drugs hook the list is built from an empty bank. Pinta reads sReg alone, so callers
// have to update that first.
void TPnlMedicamentos::Pinta()
{
    InteractionDrugsLink& link = m_editor.Context().moduleTable<InteractionDrugsLink>();
    const std::vector<InteractionDrug> drugs = link.drugs ? link.drugs() : std::vector<InteractionDrug>{};
    const QList<MedicinesList::Piece> pieces = MedicinesList::Pieces(
        m_editor.sReg, drugs, m_editor.Tra(QString::fromUtf8("Añadir")), m_editor.Tra(QStringLiteral("Borrar todo")));
    QString html = QStringLiteral("<div style=\"font-size:10pt; color:#000000\">");
    for (const MedicinesList::Piece& p : pieces) {
        if (p.lineBreak) {
            html += QStringLiteral("<br>");
            continue;
        }
        const QString colour = p.action ? ActionColour.name() : QStringLiteral("#000000");
        // Pieces with a zone above 0 become links, the rest plain spans. Colour and text go in
        // through one arg call, so a "%2" inside a name is not taken for a placeholder.
        if (p.zone > 0)
            html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                        .arg(p.zone)
                        .arg(colour, p.text.toHtmlEscaped());
        else
            html += QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour, p.text.toHtmlEscaped());
    }
    html += QStringLiteral("</div>");
    LblLista->setText(html);
}

void TPnlMedicamentos::ZoneClick(int zone)
{
    if (zone == MedicinesList::ZoneAnadir) {
        // The selector changes the card itself, so on true the working text is read from there
        // again.
        if (SeleccionarMedicamentos && SeleccionarMedicamentos())
            m_editor.sReg = cardMedicines();
        Pinta();
    } else if (zone == MedicinesList::ZoneBorrarTodo) {
        if (MedicinesList::Ids(m_editor.sReg).isEmpty())
            return;
        SetDialogAnchor(LblLista);
        const int answer =
            ConfirmClear(m_editor.Tra(QStringLiteral("Borrar todo")),
                         m_editor.Tra(QString::fromUtf8("¿Desea quitar todos los medicamentos de la lista?")),
                         m_editor.Tra(QString::fromUtf8("Sí|No")));
        if (answer != 1)
            return;
        // Just the working copy is emptied; the card keeps its medicines until Store.
        m_editor.sReg.clear();
        Pinta();
    }
    // A medicine's own zone does nothing here.
}

// A missing card or an unchanged list posts nothing. Otherwise one item is replaced in a fresh
// copy of the card, which keeps its other items, and the patient is loaded again after the post so
// that the new list can be seen.
void TPnlMedicamentos::Store(TDlgEditComun& editor)
{
    RecordFacade& facade = editor.Context().facade();
    const QString id = patientId();
    QString card = facade.GetReg(id);
    if (card.isEmpty() || editor.sReg == GetRegStr(card, QStringLiteral("Medicamentos")))
        return;
    SetRegStr(card, QStringLiteral("Medicamentos"), editor.sReg);
    facade.PostReg(id, card, false);
    facade.CargarPacienteID(id, true);
}
