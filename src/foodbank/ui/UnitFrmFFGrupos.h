#pragma once
// TFrmFFGrupos, the recipe-group picker ("Selector de Grupos"): the groups of
// the diet window's bank, narrowed by typing part of a name. The diet window
// makes one at its start-up, puts the character the user typed into the
// filter box, places the picker at the grid cell, shows it modally and, on
// OK, takes TbGruID of the current row as the plate's group.

#include "foodbank/GroupPickerTable.h"
#include "uikit/ui/UnitPatronDlg2.h"

class DataSetGrid;
class QLabel;
class QLineEdit;

class TFrmFFGrupos : public TPatronDlg2
{
    Q_OBJECT
public:
    // vm: the diet window's bank module, whose `Gru` table is listed.
    explicit TFrmFFGrupos(TVM_Q11& vm, QWidget* parent = nullptr);
    ~TFrmFFGrupos() override;

    static constexpr int PageRows = 6;

    QLabel* LblFiltro = nullptr;     // "Filtro:"
    QLineEdit* TxtFiltro = nullptr;
    QLabel* Label1 = nullptr;        // the count label
    DataSetGrid* Dbg = nullptr;
    QLabel* LbFiltro = nullptr;      // hidden

    GroupPickerTable& Tabla() { return m_table; }
    dataset::DataSet& TbGru() { return m_table.TbGru; }
    int TbGruID() const { return m_table.TbGruID(); }
    QString TbGruNombre() const { return m_table.TbGruNombre(); }

    // Applies the filter box (runs on every change of its text).
    void TxtFiltroChange();

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn();

    GroupPickerTable m_table;
};
