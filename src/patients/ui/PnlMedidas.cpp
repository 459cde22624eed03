/*
 * Builds and runs a small measurement form whose fields come from a table chosen by the
 * MeasurementKind. The constructor makes one row of widgets per table entry and files them in maps
 * under the item name, which the other methods use to find them. Load puts a stored or a new
 * record into the editor's sReg and fills the bound edits from it; Validate checks the typed text;
 * Store takes the values back, adds the derived items and saves. The kind Riesgo differs: it has
 * two check boxes, a looser number check and its own derivation.
 */
#include "patients/ui/PnlMedidas.h"

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/MessageDlgChoice.h"
#include "patients/CurrentPatientState.h"
#include "patients/ui/PanelFit.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

} // namespace

// The "binding" property joins item and type: the item Fecha gives "Fecha|D", any other gets "|F".
// Texts stay empty here, since translate sets them at each Load.
TPnlMedidas::TPnlMedidas(TDlgEditComun& editor, MeasurementKind kind) : m_kind(kind)
{
    setObjectName(PanelDeMedidas(kind));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    int row = 0;
    for (const MeasurementField& f : CamposDeMedidas(kind)) {
        const QString item = Utf8(f.item);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Lbl") + item);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Txt") + item);
        const bool isDate = item == QStringLiteral("Fecha");
        edit->setProperty("binding", item + (isDate ? QStringLiteral("|D") : QStringLiteral("|F")));
        if (isDate) {
            editor.Many2DateSeparatorKeyPress(edit);
            edit->setMinimumWidth(130);
        } else {
            editor.Point2DecimalSeparatorKeyPress(edit);
            edit->setAlignment(Qt::AlignRight);
            edit->setMaximumWidth(80);
        }
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        // An entry with an empty unit gets no unit label and no place in m_units, so a lookup
        // there can return null.
        if (*f.unit) {
            auto* unit = new QLabel(this);
            unit->setObjectName(QStringLiteral("Lbl") + item + QStringLiteral("Unidad"));
            grid->addWidget(unit, row, 2);
            m_units.insert(item, unit);
        }
        m_edits.insert(item, edit);
        m_labels.insert(item, label);
        ++row;
    }
    if (kind == MeasurementKind::Riesgo) {
        ChkFumador = new QCheckBox(this);
        ChkFumador->setObjectName(QStringLiteral("ChkFumador"));
        ChkDiabetes = new QCheckBox(this);
        ChkDiabetes->setObjectName(QStringLiteral("ChkDiabetes"));
        grid->addWidget(ChkFumador, row++, 1, 1, 2);
        grid->addWidget(ChkDiabetes, row++, 1, 1, 2);
    }
    // Column 3 holds no widget; it takes the spare width and keeps the fields together on the
    // left.
    grid->setColumnStretch(3, 1);
    column->addStretch(1);
}

void TPnlMedidas::translate(TDlgEditComun& editor)
{
    for (const MeasurementField& f : CamposDeMedidas(m_kind)) {
        const QString item = Utf8(f.item);
        m_labels.value(item)->setText(editor.Tra(Utf8(f.label)));
        if (QLabel* unit = m_units.value(item))
            unit->setText(editor.Tra(Utf8(f.unit)));
    }
    // The two boxes are created together, so testing one covers both.
    if (ChkFumador) {
        ChkFumador->setText(editor.Tra(QStringLiteral("Fumador")));
        ChkDiabetes->setText(editor.Tra(QStringLiteral("Diabetes")));
    }
}

// sReg has to be complete before GenDockDrop runs, as the edits are filled from it. An sID of "0"
// means a new record, prepared with the editor's current time.
void TPnlMedidas::Load(TDlgEditComun& editor)
{
    if (m_kind == MeasurementKind::ControlDePeso)
        editor.HelpContext = 1032;
    translate(editor);
    RecordFacade& facade = editor.Context().facade();
    if (editor.sID != QStringLiteral("0"))
        editor.sReg = facade.GetReg(editor.sID);
    else
        editor.sReg = NuevoRegistroDeMedidas(m_kind, facade, editor.Now());
    if (ChkFumador) {
        // Just the value 1 ticks a box. A stored 2, or a missing item read as the default 0,
        // leaves it clear, and Store then writes 2.
        ChkFumador->setChecked(GetRegInt(editor.sReg, QStringLiteral("TabaquismoId"), 0) == 1);
        ChkDiabetes->setChecked(GetRegInt(editor.sReg, QStringLiteral("IdDiabetes"), 0) == 1);
    }
    editor.GenDockDrop(EditorMode::Load);
    // Edit returns null for an unknown item, so CampoConFoco must name a field of this kind.
    Edit(CampoConFoco(m_kind))->setFocus();
    RefitPanel(this);
}

// The date comes first, then the items in the order OrdenDeComprobacion gives, which therefore
// decides which wrong field is reported first. Each of those items must have an edit and a label
// on the form.
void TPnlMedidas::Validate(TDlgEditComun& editor)
{
    editor.CheckDateField(Edit(QStringLiteral("Fecha")));
    for (const QString& item : OrdenDeComprobacion(m_kind)) {
        QLineEdit* edit = Edit(item);
        if (m_kind == MeasurementKind::Riesgo) {
            // Any number other than 0.
            editor.CheckNumberField(edit, Label(item)->text());
            continue;
        }
        // A measurement is above 0, so the derived items can always be computed.
        double value = 0;
        if (!LeeMedidaPositiva(edit->text(), value))
            editor.FieldError(editor.Tra(QStringLiteral("Error. El campo \"%s\" no parece correcto."))
                                  .replace(QStringLiteral("%s"), Label(item)->text()),
                              edit);
    }
    editor.GenDockDrop(EditorMode::Validate);
}

// The order matters: typed values and boxes go into sReg first, because the derived items are
// computed from it, and the record is saved last.
void TPnlMedidas::Store(TDlgEditComun& editor)
{
    editor.GenDockDrop(EditorMode::Store);
    RecordFacade& facade = editor.Context().facade();
    const SexoYNacimiento patient = SexoYNacimientoDelPacienteActual(facade);
    bool sinRiesgo = false;
    if (m_kind == MeasurementKind::Riesgo) {
        SetRegStr(editor.sReg, QStringLiteral("TabaquismoId"), ChkFumador->isChecked() ? QStringLiteral("1") : QStringLiteral("2"));
        SetRegStr(editor.sReg, QStringLiteral("IdDiabetes"), ChkDiabetes->isChecked() ? QStringLiteral("1") : QStringLiteral("2"));
        // A false result is only remembered here; the notice waits until the record has been
        // stored.
        sinRiesgo = !DerivaRegistroDeRiesgo(editor.sReg, patient.esMasculino, patient.fechaNacimiento);
    } else {
        DerivaRegistroDeMedidas(m_kind, editor.sReg, patient.esMasculino, patient.fechaNacimiento);
    }
    editor.StorePatientRecord(TablaDeMedidas(m_kind), true);
    if (sinRiesgo) {
        // Saved all the same, without a risk that would take the age as 0.
        CallMessageDlgChoice(editor.Tra(QStringLiteral("Aviso")),
                             editor.Tra(QString::fromUtf8("No se ha calculado el riesgo cardiovascular: el paciente "
                                                          "no tiene fecha de nacimiento.")),
                             QString(), 1, false);
    }
}
