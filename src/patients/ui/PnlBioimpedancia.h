#pragma once
// The body-composition section of the record editor (`PnlBioimpedancia`):
// a patient's bio-impedance record ("Tabla" "BioImpedancia"), read from an
// analyser through the analyser dialog (`TDlgTanitaSerie`) or typed by hand
// into the value grid (`GrdBioImpedancia`) through an editor laid over the
// value cell (`TxtBioimpedancia`). A new record starts with the choice of
// the analyser model; a reading is mapped into the record, completed by the
// derivations and saved at once, without showing the editor. Existing records
// and manual entries are edited in the grid, whose rows can be reordered
// (Ctrl marks a row, Ctrl again moves it), the order kept per item name.
// The rules live in patients/BioimpedanceSection.h.

#include "patients/BioimpedanceSection.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>
#include <memory>

class InPlaceEditor;
class QLineEdit;
class QTableWidget;
class QTimer;
class TDlgTanitaSerie;

class TPnlBioimpedancia : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlBioimpedancia(TDlgEditComun& editor);
    ~TPnlBioimpedancia() override;

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;
    bool KeyDown(QObject* receiver, QKeyEvent* key) override;

    // Editor state of this section (`StrTipoTanita`, `EsOtrosSegmental`):
    // kept between openings.
    QString StrTipoTanita;
    bool EsOtrosSegmental = false;
    // `DragRow`: the grid row marked for moving, 0 for none.
    int DragRow = 0;

    // Table row r is grid row r + 1 (grid row 0: the headings).
    QTableWidget* GrdBioImpedancia = nullptr;
    QLineEdit* TxtBioimpedancia = nullptr;
    // The pause between a move and the clearing of its mark.
    QTimer* TimerFinMovimiento = nullptr;

    // The analyser dialog, created on first use and kept.
    TDlgTanitaSerie& DlgTanitaSerie();
    // `BtnNuevoTanitaSerieClick`: the reading, run by the load step.
    void BtnNuevoTanitaSerieClick();
    // The grid loader: a stored record (true) or the manual-entry rows.
    void GrdBioImpedanciaStartDock(bool existing);
    // Opens the cell editor over the current row: with the cell's text
    // selected, or starting with `typed`.
    void AbreEditor(const QString& typed = QString());
    bool EditorAbierto() const;
    // Enter in the cell editor: false when the text was refused.
    bool CommitEditor();
    // The Ctrl key on the current row: marks it, or moves the marked row there.
    void MarcaOMueve();
    // `BtnCopiar`: the grid to the clipboard as tab-separated lines.
    void CopiaGrid();
    int CurrentGridRow() const;
    void SelectGridRow(int gridRow);
    const QList<Bioimpedancia::Row>& Rows() const { return m_rows; }

    // Seams: the model menu (1-based choice, 0 when cancelled), and the
    // dialog just before it shows (tests give it their ports).
    std::function<int(const QString& title, const QStringList& items)> ChooseModel;
    std::function<void(TDlgTanitaSerie&)> PrepararDialogo;
    // Whether Shift is held (with the option "Debug", the simulated reading).
    std::function<bool()> ShiftPulsado;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fillGrid();
    void closeEditor();
    void nextRowOrOk();
    void fitColumns();
    void column1();
    int savedPosition(const QString& item) const;
    QWidget* addMenuButton() const;
    BioPatient patient() const;

    TDlgEditComun& m_editor;
    QList<Bioimpedancia::Row> m_rows;
    // The value type and grid row of the cell the editor was opened over:
    // its text goes there whatever row is current when it is committed.
    // Writes a typed value into grid row `row` (1-based); false, with the
    // reason shown, when its type refuses it.
    bool writeRow(int row, const QString& text);

    // The in-place editor over the value column, which commits into the row
    // it was opened over; the value type of that row maps the typed keys.
    InPlaceEditor* m_cell = nullptr;
    QString m_editorType;
    std::unique_ptr<TDlgTanitaSerie> m_dlgTanita;
};
