#pragma once
// The control-values section of the record editor (`PnlValoresdeControl`):
// one set of the patient's control values for a date, typed into a grid of
// one row per field definition (kind 17) through an editor laid over the
// value cell (`TxtVDA`). The fields menu ("Campos...", or a right click on
// the grid) adds, edits, deletes and reorders the definitions, which are
// shared by every patient and written at once.

#include "patients/ControlValuesGrid.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>
#include <memory>

class InPlaceEditor;
class QLineEdit;
class QTableWidget;
class TDlgEditParametroAnalitica;

class TPnlValoresdeControl : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlValoresdeControl(TDlgEditComun& editor);
    ~TPnlValoresdeControl() override;

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;
    bool KeyDown(QObject* receiver, QKeyEvent* key) override;

    // The grid: row 0 of the rules (the titles) is the header; table row r
    // is grid row r + 1.
    QTableWidget* GrdVDA = nullptr;
    QLineEdit* TxtVDA = nullptr;

    // `GrdVDAStartDock`: fills the grid from the record text.
    void GrdVDAStartDock();
    // Opens the value editor over the current row: with the cell's text
    // selected, or starting with `typed`.
    void AbreEditor(const QString& typed = QString());
    bool EditorAbierto() const;
    // Enter in the value editor: false when the text was refused (the
    // editor stays open).
    bool CommitEditor();
    // The fields menu on the current row.
    void BtnCamposClick();
    // The grid row (1 the date) of the current table row.
    int CurrentGridRow() const;
    void SelectGridRow(int gridRow);
    const QList<ControlValuesGrid::Row>& Rows() const { return m_rows; }

    // Seams: the fields menu (1-based choice, 0 none), the definition dialog
    // (the seven items in and out; false on cancel), the deletion question.
    std::function<int(const QString& title, const QStringList& items, const QString& enables)> ChooseMenu;
    std::function<bool(bool nueva, QStringList& items)> EditDefinition;
    std::function<int(const QString& title, const QString& text, const QString& buttons)> ConfirmDelete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<ControlValuesGrid::Definition> definitions();
    void closeEditor();
    void nextRowOrOk();
    void fitColumns();
    void afterDefinitionChange();

    TDlgEditComun& m_editor;
    QList<ControlValuesGrid::Row> m_rows;
    // Writes a typed value into grid row `row` (1-based); false, with the
    // reason shown, when its type refuses it.
    bool writeRow(int row, const QString& text);

    // The in-place editor over the value column, which commits into the row
    // it was opened over; the value type of that row maps the typed keys.
    InPlaceEditor* m_cell = nullptr;
    QString m_editorType;
    std::unique_ptr<TDlgEditParametroAnalitica> m_dlgParametro;
};
