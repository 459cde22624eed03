#pragma once
// The frame the bank pickers share (the generic finder TFrmFF_ABS and the
// group picker TFrmFFGrupos): the filter row ("Filtro:", the filter box
// TxtFiltro and the count label Label1) above the grid Dbg, the movement
// keys, a double click that chooses, and the texts translated on showing.

#include "uikit/ui/UnitPatronDlg2.h"

class DataSetGrid;
class QLabel;
class QLineEdit;
class QVBoxLayout;
namespace dataset {
class DataSet;
}

class BankPickerDialog : public TPatronDlg2
{
    Q_OBJECT
public:
    // Rows moved by Page Up and Page Down.
    static constexpr int PageRows = 6;

    QLabel* LblFiltro = nullptr;   // "Filtro:"
    QLineEdit* TxtFiltro = nullptr;
    QLabel* Label1 = nullptr;      // the count label
    DataSetGrid* Dbg = nullptr;
    QLabel* LbFiltro = nullptr;    // the filter in force, shown only for debugging

    // Applies the filter box; runs on every change of its text.
    virtual void TxtFiltroChange() = 0;

protected:
    explicit BankPickerDialog(QWidget* parent = nullptr);

    // Puts the grid over the picker's rows below the filter row; a derived
    // picker calls it once its rows exist.
    void SetUpGrid(dataset::DataSet& rows);
    // Fits the grid's column after the rows, the current row or the size changed.
    virtual void FitColumn() = 0;

    // With no Shift, Ctrl or Alt held: Enter clicks OK, Page Up and Page
    // Down move PageRows rows, the arrows one row; those keys are consumed.
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    // "Filtro:" and the OK and Cancel buttons in the interface language.
    void TraducirSiCambioIdioma() override;
    void resizeEvent(QResizeEvent* event) override;

    QVBoxLayout* m_column = nullptr;
};
