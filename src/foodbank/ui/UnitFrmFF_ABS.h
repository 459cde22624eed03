#pragma once
// TFrmFF_ABS, the generic bank finder: a small modal picker over the names of
// one table (recipes, ingredients, nutrients, equivalences or a list of
// texts), narrowed by typing in the filter box with the grammar of
// FinderFilter. Callers fill it, caption it, set the filter box, show it
// modally and, on OK, read TbID and TbNombre of the current row. One
// instance, FrmFF_ABS(), serves every caller.

#include "foodbank/FinderTable.h"
#include "foodbank/ui/BankPickerDialog.h"

class QProgressBar;

class TFrmFF_ABS : public BankPickerDialog
{
    Q_OBJECT
public:
    explicit TFrmFF_ABS(QWidget* parent = nullptr);

    QProgressBar* Pbr = nullptr;

    // The finder's rows; Tb's current row is the choice.
    FinderTable& Tabla() { return m_table; }
    dataset::DataSet& Tb() { return m_table.Tb; }
    int TbID() const { return m_table.TbID(); }
    QString TbNombre() const { return m_table.TbNombre(); }
    int NumRec() const { return m_table.NumRec; }

    void LlenarTabla(db::Cursor& table);
    void LlenarTabla(dataset::DataSet& table);
    void LlenarTablaDesdeString(const QString& items);
    // Applies the filter box (also after the dialog closed).
    void TxtFiltroChange() override;

protected:
    void FitColumn() override;
    void showEvent(QShowEvent* event) override;

private:
    void showProgress(int position, int maximum);
    void fill(const std::function<void()>& filler);
    void widenToTheNames();

    FinderTable m_table;
};

TFrmFF_ABS* FrmFF_ABS();
