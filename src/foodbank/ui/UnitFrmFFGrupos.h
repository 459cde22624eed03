#pragma once
// TFrmFFGrupos, the recipe-group picker ("Selector de Grupos"): the groups of
// the diet window's bank, narrowed by typing part of a name. The diet window
// makes one at its start-up, puts the character the user typed into the
// filter box, places the picker at the grid cell, shows it modally and, on
// OK, takes TbGruID of the current row as the plate's group.

#include "foodbank/GroupPickerTable.h"
#include "foodbank/ui/BankPickerDialog.h"

class TFrmFFGrupos : public BankPickerDialog
{
    Q_OBJECT
public:
    // vm: the diet window's bank module, whose `Gru` table is listed.
    explicit TFrmFFGrupos(TVM_Q11& vm, QWidget* parent = nullptr);

    GroupPickerTable& Tabla() { return m_table; }
    dataset::DataSet& TbGru() { return m_table.TbGru; }
    int TbGruID() const { return m_table.TbGruID(); }
    QString TbGruNombre() const { return m_table.TbGruNombre(); }

    void TxtFiltroChange() override;

protected:
    // The movement keys, and a character typed on the grid goes to the
    // filter box at its caret.
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void FitColumn() override;
    void showEvent(QShowEvent* event) override;

private:
    GroupPickerTable m_table;
};
