/*
 * Builds a form from the table of measured fields and carries one anthropometry record between it
 * and the editor's record text. The constructor makes the widgets without captions. Load sets the
 * captions, fetches or creates the record and then lets the editor's binding fill the edits.
 * Validate looks at the date before the numbers. Store has the binding write the text first,
 * because the derived items are computed from that text before the record is saved.
 */
#include "patients/ui/PnlAntropometria.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/Anthropometry.h"
#include "patients/CurrentPatientState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

} // namespace

TPnlAntropometria::TPnlAntropometria(TDlgEditComun& editor)
{
    setObjectName(QStringLiteral("PnlAntropometria"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);

    // Date, weight and height on top; the three groups below.
    auto* top = new QGridLayout;
    column->addLayout(top);
    auto* groups = new QHBoxLayout;
    column->addLayout(groups);
    GbxPerimetros = new QGroupBox(this);
    GbxPerimetros->setObjectName(QStringLiteral("GbxPerimetros"));
    GbxPliegues = new QGroupBox(this);
    GbxPliegues->setObjectName(QStringLiteral("GbxPliegues"));
    GbxDiametros = new QGroupBox(this);
    GbxDiametros->setObjectName(QStringLiteral("GbxDiametros"));
    // Circumferences above diameters on the left, skinfolds on the right.
    auto* left = new QVBoxLayout;
    groups->addLayout(left);
    // Each group box gets its grid layout here because the field loop below fetches it back
    // through parent->layout() and uses it without a check.
    for (QGroupBox* g : {GbxPerimetros, GbxPliegues, GbxDiametros}) {
        new QGridLayout(g);
        if (g == GbxPliegues)
            groups->addWidget(g, 0, Qt::AlignTop);
        else
            left->addWidget(g);
    }
    left->addStretch(1);
    column->addStretch(1);

    int topRow = 0;
    for (const AnthropometryField& f : AnthropometryFields()) {
        const QString item = Utf8(f.item);
        const QString group = Utf8(f.group);
        // Groups are matched by their untranslated text, so this does not depend on the titles
        // that translate sets later. A field of no known group has the panel itself as parent and
        // goes to the top rows.
        QWidget* parent = group == QStringLiteral("Perímetros")  ? static_cast<QWidget*>(GbxPerimetros)
                          : group == QStringLiteral("Pliegues")  ? static_cast<QWidget*>(GbxPliegues)
                          : group == QStringLiteral("Diámetros") ? static_cast<QWidget*>(GbxDiametros)
                                                                 : this;
        auto* label = new QLabel(parent);
        label->setObjectName(QStringLiteral("Lbl") + item);
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("Txt") + item);
        const bool isDate = item == QStringLiteral("Fecha");
        // The binding names the record item and its kind: Fecha gives "Fecha|D", Brazo gives
        // "Brazo|F".
        edit->setProperty("binding", item + (isDate ? QStringLiteral("|D") : QStringLiteral("|F")));
        if (isDate) {
            editor.Many2DateSeparatorKeyPress(edit);
        } else {
            editor.Point2DecimalSeparatorKeyPress(edit);
            edit->setAlignment(Qt::AlignRight);
            edit->setMaximumWidth(70);
        }
        label->setBuddy(edit);
        m_edits.insert(item, edit);
        m_labels.insert(item, label);
        if (parent == this) {
            top->addWidget(label, topRow, 0);
            top->addWidget(edit, topRow, 1);
            ++topRow;
            continue;
        }
        // Only grouped fields reach this point, so the top fields have no entry in m_units and
        // translate has to test for null.
        auto* unit = new QLabel(parent);
        unit->setObjectName(QStringLiteral("Lbl") + item + QStringLiteral("Unidad"));
        m_units.insert(item, unit);
        auto* grid = static_cast<QGridLayout*>(parent->layout());
        // A new QGridLayout already counts one row, so the first field of a group lands in row 1
        // and row 0 stays empty.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
    }
    top->setColumnStretch(2, 1);
}

void TPnlAntropometria::translate(TDlgEditComun& editor)
{
    for (const AnthropometryField& f : AnthropometryFields()) {
        const QString item = Utf8(f.item);
        // The label needs no test: the constructor made one for each entry of this same table.
        m_labels.value(item)->setText(editor.Tra(Utf8(f.label)));
        if (QLabel* unit = m_units.value(item))
            unit->setText(editor.Tra(Utf8(f.unit)));
    }
    GbxPerimetros->setTitle(editor.Tra(QStringLiteral("Perímetros")));
    GbxPliegues->setTitle(editor.Tra(QStringLiteral("Pliegues")));
    GbxDiametros->setTitle(editor.Tra(QStringLiteral("Diámetros")));
}

void TPnlAntropometria::Load(TDlgEditComun& editor)
{
    editor.HelpContext = 1034;
    translate(editor);
    if (editor.sID != QStringLiteral("0"))
        editor.sReg = editor.Context().facade().GetReg(editor.sID);
    else
        editor.sReg = NuevoRegistroAntropometria(editor.Context().facade(), editor.Now());
    // The binding works on sReg, so the record text has to be in place before this call.
    editor.GenDockDrop(EditorMode::Load);
    // Edit gives null for a name outside the field table, so Brazo must remain an item there.
    Edit(QStringLiteral("Brazo"))->setFocus();
    // The new captions reach the panel's size before the dialog is fitted
    // (the layouts of a hidden dialog keep their cached sizes otherwise).
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    layout()->invalidate();
    updateGeometry();
}

void TPnlAntropometria::Validate(TDlgEditComun& editor)
{
    editor.CheckDateField(Edit(QStringLiteral("Fecha")));
    // A null result means that no field was refused. Otherwise the message is translated with its
    // %s still in place, and only then is the caption put in, as the user sees it on the form.
    if (const AnthropometryField* bad =
            PrimerCampoNoNumerico([this](const QString& item) { return Edit(item)->text(); })) {
        const QString item = Utf8(bad->item);
        editor.FieldError(editor.Tra(QStringLiteral("Error. El campo \"%s\" no parece correcto."))
                              .replace(QStringLiteral("%s"), Label(item)->text()),
                          Edit(item));
    }
    editor.GenDockDrop(EditorMode::Validate);
}

void TPnlAntropometria::Store(TDlgEditComun& editor)
{
    // The derived items are read back from the record text the binding wrote.
    editor.GenDockDrop(EditorMode::Store);
    // Sex and birth date come from the current patient, not from this record. The calculation
    // changes sReg, so it has to come before StorePatientRecord.
    const SexoYNacimiento patient = SexoYNacimientoDelPacienteActual(editor.Context().facade());
    CalculaAntropometria(editor.sReg, patient.esMasculino, patient.fechaNacimiento);
    editor.StorePatientRecord(QStringLiteral("Antropometria"), true);
}
