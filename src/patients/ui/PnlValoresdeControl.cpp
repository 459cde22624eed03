/*
 * Edits a set of control values in a three-column grid whose rows are built from the record text
 * sReg and the field definitions. A typed value goes from the in-place editor through writeRow
 * into sReg, after which the grid is rebuilt, and it reaches the database when Store runs. Changes
 * made in the fields menu are different: they post or delete definition records at once, whether
 * or not the set is saved later. Grid rows are counted from 1 in these methods and from 0 in the
 * table widget and m_rows, so most calls between them shift by one.
 */
#include "patients/ui/PnlValoresdeControl.h"

#include "patients/ui/InPlaceValueEditor.h"
#include "uikit/ui/InPlaceEditor.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/ui/MessageDlgChoice.h"
#include "patients/ui/UnitDlgEditDefiniciones.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ControlValuesGrid;

namespace {

// The order must match the list of boxes in EditDefinition, as the values are passed by position;
// BtnCamposClick also relies on the name being first.
const QStringList DefinitionItems{QStringLiteral("Nombre"), QStringLiteral("Formato"), QStringLiteral("Unidad"),
                                  QStringLiteral("EscMin"), QStringLiteral("EscMax"), QStringLiteral("RefMin"),
                                  QStringLiteral("RefMax")};

} // namespace

TPnlValoresdeControl::TPnlValoresdeControl(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlValoresdeControl"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    GrdVDA = new QTableWidget(0, 3, this);
    GrdVDA->setObjectName(QStringLiteral("GrdVDA"));
    GrdVDA->verticalHeader()->hide();
    // The table's own cell editor is switched off, because values are typed in TxtVDA, which
    // m_cell places over the cell.
    GrdVDA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdVDA->setSelectionBehavior(QAbstractItemView::SelectItems);
    GrdVDA->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdVDA->setMinimumSize(460, 300);
    GrdVDA->horizontalHeader()->setStretchLastSection(true);
    // A table receives its mouse presses on the viewport, so the filter for the right button has
    // to sit there.
    GrdVDA->viewport()->installEventFilter(this);
    column->addWidget(GrdVDA, 1);
    TxtVDA = new QLineEdit(GrdVDA->viewport());
    TxtVDA->setObjectName(QStringLiteral("TxtVDA"));
    TxtVDA->hide();
    // The in-place editor counts rows from 0 and writeRow from 1. A false result refuses the text.
    m_cell = new InPlaceEditor(*GrdVDA, *TxtVDA, [this](int row, int, const QString& text) { return writeRow(row + 1, text); });
    // The rebuild shows the value as it now stands in the record, and the row is then selected
    // again so that the user stays on it.
    m_cell->Committed = [this](int row, int) {
        GrdVDAStartDock();
        SelectGridRow(row + 1);
    };
    const int rowHeight = GrdVDA->fontMetrics().height() + 4;
    GrdVDA->verticalHeader()->setDefaultSectionSize(rowHeight);
    editor.OnCampos = [this](TDlgEditComun&) { BtnCamposClick(); };

    // The flags come as "T|F|T", one for each item. Only "F" disables, so an item without a flag
    // stays enabled.
    ChooseMenu = [this](const QString&, const QStringList& items, const QString& enables) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        const QStringList flags = enables.split(u'|');
        for (qsizetype i = 0; i < items.size(); ++i)
            menu->AddMenu(items[i], flags.value(i) != QStringLiteral("F"), QString(), QString());
        menu->ColocaSegunControl(m_editor.BtnCampos, TAlign::alRight);
        return menu->ExecuteListas(this);
    };
    EditDefinition = [this](bool nueva, QStringList& items) {
        // The dialog is made on first use and kept, so its boxes must be reset or filled on each
        // call.
        if (!m_dlgParametro)
            m_dlgParametro = std::make_unique<TDlgEditParametroAnalitica>(this);
        TDlgEditParametroAnalitica& dlg = *m_dlgParametro;
        // Same order as DefinitionItems, for filling the boxes and for reading them back.
        QList<QLineEdit*> boxes{dlg.TxtNombre, dlg.TxtFormato, dlg.TxtUnidad, dlg.TxtEscMin,
                                dlg.TxtEscMax, dlg.TxtRefMin, dlg.TxtRefMax};
        if (nueva)
            dlg.Nuevo();
        else
            for (int i = 0; i < boxes.size(); ++i)
                boxes[i]->setText(items.value(i));
        dlg.ColocaSegunControl(m_editor.BtnCampos, TAlign::alRight);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // The caller's list is replaced only after acceptance; a cancelled dialog leaves it as it
        // was.
        items.clear();
        for (QLineEdit* box : boxes)
            items << box->text().trimmed();
        return true;
    };
    ConfirmDelete = [this](const QString& title, const QString& text, const QString& buttons) {
        SetDialogAnchorFrom(m_editor.BtnCampos);
        return CallMessageDlgChoice(title, text, buttons, 2, false);
    };
}

// Defined here, where the dialog's full type is known, which a smart pointer needs in order to
// delete it.
TPnlValoresdeControl::~TPnlValoresdeControl() = default;

QList<Definition> TPnlValoresdeControl::definitions()
{
    RecordFacade& facade = m_editor.Context().facade();
    QList<Definition> defs;
    // The list is asked for in the order of "Orden", and moving a field relies on that: a position
    // in this list stands for a row of the grid. Ids whose record is empty are left out.
    for (const QString& id : facade.GetList(17000001, 17999999, {}, QStringLiteral("Orden"), {}).split(u'|', Qt::SkipEmptyParts)) {
        const QString reg = facade.GetReg(id);
        if (!reg.isEmpty())
            defs.append({id, reg});
    }
    return defs;
}

void TPnlValoresdeControl::fitColumns()
{
    GrdVDA->setColumnWidth(0, 200);
    GrdVDA->setColumnWidth(1, 130);
    // The unit column takes what the two fixed columns (200 + 130 = 330) leave, but at least 60: a
    // viewport of 460 gives 130, one of 380 gives 60 instead of 50.
    GrdVDA->setColumnWidth(2, qMax(60, GrdVDA->viewport()->width() - 330));
}

void TPnlValoresdeControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

// Rebuilds m_rows and the table together, so that table row r and m_rows[r] describe the same
// field. It must run after a change to sReg or to the definitions, and pointers into m_rows do not
// survive it.
void TPnlValoresdeControl::GrdVDAStartDock()
{
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    m_rows = ControlValuesGrid::Rows(m_editor.sReg, definitions(), tra);
    GrdVDA->setHorizontalHeaderLabels({tra(QStringLiteral("CAMPO")), tra(QStringLiteral("VALOR")), tra(QStringLiteral("UNIDAD"))});
    GrdVDA->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* caption = new QTableWidgetItem(m_rows[r].caption);
        caption->setData(Qt::UserRole, m_rows[r].Column0());
        // The table owns its items and deletes the one it replaces, so repeated rebuilds do not
        // pile them up.
        GrdVDA->setItem(r, 0, caption);
        auto* value = new QTableWidgetItem(m_rows[r].value);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GrdVDA->setItem(r, 1, value);
        GrdVDA->setItem(r, 2, new QTableWidgetItem(m_rows[r].unit));
    }
    fitColumns();
}

int TPnlValoresdeControl::CurrentGridRow() const
{
    // With no current cell the table reports -1, which becomes 0 here, meaning no row.
    return GrdVDA->currentRow() + 1;
}

void TPnlValoresdeControl::SelectGridRow(int gridRow)
{
    if (GrdVDA->rowCount() == 0)
        return;
    // Rows out of range go to the nearest end: in a grid of 5, row 0 selects the first and row 9
    // the last. The value column is the one selected, since that is the cell to edit.
    GrdVDA->setCurrentCell(qBound(0, gridRow - 1, GrdVDA->rowCount() - 1), 1);
}

void TPnlValoresdeControl::Load(TDlgEditComun& editor)
{
    editor.HelpContext = 1036;
    editor.TraHintsAndAutoSize(editor.BtnCampos, QStringLiteral("Campos..."));
    // Text still being typed is dropped before sReg changes, so it cannot end up in the record
    // loaded next.
    closeEditor();
    if (editor.sID == QStringLiteral("0")) {
        // A new set starts as an empty record text holding just the current date.
        editor.sReg = QStringLiteral("|");
        SetRegDate(editor.sReg, QStringLiteral("Fecha"), editor.Now());
    } else {
        editor.sReg = editor.Context().facade().GetReg(editor.sID);
    }
    GrdVDAStartDock();
    SelectGridRow(1);
}

void TPnlValoresdeControl::Validate(TDlgEditComun& editor)
{
    // A value still being typed is taken first; a refused one keeps the editor open.
    if (EditorAbierto() && !CommitEditor())
        throw AbortError();
    editor.GenDockDrop(EditorMode::Validate);
}

void TPnlValoresdeControl::Store(TDlgEditComun& editor)
{
    RecordFacade& facade = editor.Context().facade();
    // Works on a copy, so a refused save leaves the editor's text unchanged.
    QString reg = editor.sReg;
    const QString patient = QString::number(facade.IdPacienteActual());
    SetRegStr(reg, QStringLiteral("Ref"), patient);
    // A set in which no value is a number other than 0 is refused.
    QString copy = reg;
    // The date and the patient reference would pass for values, so they are removed from the copy
    // before the check.
    DelRegKey(copy, QStringLiteral("Fecha"));
    DelRegKey(copy, QStringLiteral("Ref"));
    bool anyValue = false;
    const QStringList parts = copy.split(u'|', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype colon = part.indexOf(u':');
        // Text that is not a number is read as 0. Thus "Peso:70" makes the set valid, while
        // "Peso:0" or "Peso:abc" does not.
        if (colon > 0 && StrToFloatAny(part.mid(colon + 1), 0) != 0)
            anyValue = true;
    }
    if (!anyValue) {
        CallBeep();
        CallMessageDlgChoice(editor.Tra(QStringLiteral("Error")),
                             QStringLiteral("E5313UDEC: Empty Reg invalid. El registro no puede estar vacio"), QString(), 1,
                             false);
        throw AbortError();
    }
    if (editor.sID == QStringLiteral("0")) {
        // The id is taken after the check, so a refused set uses none up. Keeping it in sID makes
        // a further save update this record instead of creating another.
        editor.sID = facade.GetNextId(QStringLiteral("13000000"));
        SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Valores"));
    }
    editor.sReg = reg;
    facade.PostReg(editor.sID, reg, false);
    // The patient is loaded again after the post, when the saved record can be included.
    facade.CargarPacienteID(patient, true);
}

bool TPnlValoresdeControl::EditorAbierto() const
{
    return m_cell->IsOpen();
}

void TPnlValoresdeControl::AbreEditor(const QString& typed)
{
    // Does nothing without a current row or value cell. The typed text is the key that opened the
    // editor, if there was one.
    const int row = CurrentGridRow();
    if (row < 1 || row > m_rows.size() || !GrdVDA->item(row - 1, 1))
        return;
    // The type is noted only when the editor did open; KeyDown then uses it to treat the keys
    // typed into the value.
    if (m_cell->Open(row - 1, 1, typed, GrdVDA->item(row - 1, 1)->text()))
        m_editorType = m_rows[row - 1].type;
}

void TPnlValoresdeControl::closeEditor()
{
    // Cancelling discards the typed text. The focus returns to the grid so that the next key
    // reaches its branch in KeyDown.
    m_cell->Cancel();
    GrdVDA->setFocus();
}

bool TPnlValoresdeControl::writeRow(int row, const QString& text)
{
    // A row that does not exist has nothing to write, and true lets the editor close.
    if (row < 1 || row > m_rows.size())
        return true;
    // Checked before writing, so refused text does not reach sReg; the false result tells the
    // in-place editor that the value was not taken.
    const QString error = TypedError(m_rows[row - 1].type, text, false);
    if (!error.isEmpty()) {
        CallBeep();
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Error")), m_editor.Tra(error), QString(), 1, false);
        return false;
    }
    // Only the edited value is written; the others stay as stored.
    WriteCell(m_editor.sReg, m_rows[row - 1], text);
    return true;
}

bool TPnlValoresdeControl::CommitEditor()
{
    // The text passes through writeRow, and after a success the Committed handler rebuilds the
    // grid.
    return m_cell->Commit();
}

// Enter walks down the values and confirms the whole editor after the last one. With 5 rows, row 4
// leads to row 5 and row 5 to OK; an empty grid goes straight to OK.
void TPnlValoresdeControl::nextRowOrOk()
{
    const int row = CurrentGridRow();
    if (row >= GrdVDA->rowCount())
        m_editor.BtnOKClick();
    else
        SelectGridRow(row + 1);
}

// Returns true when the key has been used here. Keys in the text box go to the shared value
// editor, which gets this panel's ways to cancel, commit and move on.
bool TPnlValoresdeControl::KeyDown(QObject* receiver, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (receiver == TxtVDA)
        return InPlaceValueEditor::Key(
            *TxtVDA, m_editorType, *key, [this] { closeEditor(); }, [this] { return CommitEditor(); },
            [this] { nextRowOrOk(); });
    if (receiver == GrdVDA || receiver == GrdVDA->viewport()) {
        if (enter) {
            nextRowOrOk();
            return true;
        }
        const QString t = key->text();
        if (key->key() == Qt::Key_Backspace) {
            // Backspace opens the editor with no typed character, while a digit opens it and is
            // passed on as the first one.
            AbreEditor();
            return true;
        }
        if (t.size() == 1 && t[0].isDigit()) {
            AbreEditor(t);
            return true;
        }
    }
    return false;
}

bool TPnlValoresdeControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GrdVDA->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A value being typed was taken into its own row already (the
        // shared in-place editor watches the presses first).
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            const int r = GrdVDA->rowAt(me->position().toPoint().y());
            // The menu acts on the current row, so the row under the mouse is selected first. A
            // press below the last row gives -1 and selects row 1.
            SelectGridRow(r < 0 ? 1 : r + 1);
            BtnCamposClick();
            // The press is consumed, so the table does not handle it after the menu has closed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPnlValoresdeControl::afterDefinitionChange()
{
    // The file page is optional; when present it closes its data table and lays itself out again,
    // because the fields have changed.
    if (PatientFilePageHook* page = m_editor.Context().moduleHooks().filePage) {
        page->closeDataTable();
        page->relayout();
    }
}

// Runs the fields menu for the current row. A cancelled choice or dialog returns early; a
// completed change ends in the common steps at the bottom, which update the file page, rebuild the
// grid and select the affected row.
void TPnlValoresdeControl::BtnCamposClick()
{
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    int row = CurrentGridRow();
    const ControlValuesGrid::Row* current = row >= 1 && row <= m_rows.size() ? &m_rows[row - 1] : nullptr;
    const QString caption = current ? current->caption : QString();
    const QString quoted = QStringLiteral(" \"") + caption + u'"';
    // The separators count as positions, so the commands are 1, 3, 4, 6 and 7, which are the case
    // labels below. A new entry in between would shift them.
    const QStringList items{tra(QStringLiteral("Añadir nuevo Campo...")), QStringLiteral("-"),
                            tra(QStringLiteral("Editar el Campo")) + quoted + QStringLiteral("..."),
                            tra(QStringLiteral("Eliminar el Campo")) + quoted + QStringLiteral("..."),
                            QStringLiteral("-"),
                            tra(QStringLiteral("Subir el Campo")) + quoted,
                            tra(QStringLiteral("Bajar el Campo")) + quoted};
    QStringList enables;
    // The count passed includes the heading row, in line with rows counted from 1.
    for (bool on : FieldsMenuEnables(row, GrdVDA->rowCount() + 1))
        enables << (on ? QStringLiteral("T") : QStringLiteral("F"));
    const int k = ChooseMenu(tra(QStringLiteral("Menú")) + QStringLiteral(": ") + tra(QStringLiteral("Campos...")), items,
                             enables.join(u'|'));
    // The flag is tested again here, so a disabled entry has no effect even if ChooseMenu returns
    // it.
    if (k < 1 || k > items.size() || enables.value(k - 1) == QStringLiteral("F"))
        return;
    RecordFacade& facade = m_editor.Context().facade();
    bool isId = false;
    // The key of a field row is the id of its definition. A key that is not a number gives 0 and
    // leaves defReg empty.
    const qint64 defId = current ? current->key.toLongLong(&isId) : 0;
    const QString defReg = isId ? facade.GetReg(defId) : QString();
    switch (k) {
    case 1:
    case 3: {
        const bool nueva = k == 1;
        QStringList values;
        for (const QString& item : DefinitionItems)
            values << GetRegStr(defReg, item);
        if (!EditDefinition(nueva, values))
            return;
        // An edited definition starts from its stored text, so items the dialog does not show,
        // such as "Orden", are kept.
        QString reg = nueva ? QStringLiteral("|") : defReg;
        QString id = QString::number(defId);
        if (nueva) {
            id = facade.GetNextId(QStringLiteral("17000000"));
            // A high order number places the new field behind those with lower ones, until a move
            // renumbers the list.
            SetRegStr(reg, QStringLiteral("Orden"), QStringLiteral("9999"));
        } else if (values.value(0).compare(GetRegStr(defReg, QStringLiteral("Nombre")).trimmed(), Qt::CaseInsensitive) != 0) {
            // Values of older sets kept under the old name are no longer found.
            CallBeep();
        }
        for (int i = 0; i < DefinitionItems.size(); ++i)
            SetRegStr(reg, DefinitionItems[i], values.value(i));
        facade.PostReg(id, reg);
        // The grid still has its old size here, so one more than its count is the row the new
        // field will take after the rebuild.
        if (nueva)
            row = GrdVDA->rowCount() + 1;
        break;
    }
    case 4: {
        QString text = m_editor.Tra(
            QStringLiteral("143"),
            QStringLiteral("Se procede a eliminar de forma permanente e irrecuperable el campo \"%s\" asi como todas las "
                           "entradas de valores analíticos correspondientes a este campo. Esta operación no es reversible."));
        // The name is put in after the translation, so a translated text has to keep the "%s".
        text.replace(QStringLiteral("%s"), caption.toUpper());
        const QString buttons = m_editor.Tra(QStringLiteral("144"),
                                             QStringLiteral("Sí=Elimina el campo y todos los valores introducidos en el "
                                                            "mismo.|No=Cancela la operación sin efectuar cambios|"));
        // Answers other than 1, including a closed dialog, delete nothing.
        if (ConfirmDelete(tra(QStringLiteral("Eliminar el Campo...")), text, buttons) != 1)
            return;
        facade.BorraRegistroYRelacionados(QString::number(defId));
        break;
    }
    case 6:
    case 7: {
        QList<Definition> defs = definitions();
        const int i = row - 2; // field rows start at grid row 2
        // Moving is a swap with the neighbour. Grid row 4 moved up gives i = 2 and j = 1, and the
        // selection follows the field to row 3. At either end the neighbour does not exist and
        // nothing is changed.
        const int j = k == 6 ? i - 1 : i + 1;
        if (i < 0 || j < 0 || i >= defs.size() || j >= defs.size())
            return;
        defs.swapItemsAt(i, j);
        row = j + 2;
        // The new order is written into a freshly read record, so the other items of the
        // definition stay as stored.
        for (const auto& [id, orden] : Renumber(defs)) {
            QString reg = facade.GetReg(id);
            SetRegStr(reg, QStringLiteral("Orden"), orden);
            facade.PostReg(id, reg);
        }
        break;
    }
    default:
        return;
    }
    afterDefinitionChange();
    GrdVDAStartDock();
    if (GrdVDA->rowCount() > 1)
        SelectGridRow(row <= 0 ? 1 : row);
}
