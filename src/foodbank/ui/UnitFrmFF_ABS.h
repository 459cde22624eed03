#pragma once
// TFrmFF_ABS, the generic bank finder: a small modal picker over the names of
// one table (recipes, ingredients, nutrients, equivalences or a list of
// texts), narrowed by typing in the filter box with the grammar of
// FinderFilter. Callers fill it, caption it, set the filter box, show it
// modally and, on OK, read TbID and TbNombre of the current row. One
// instance, FrmFF_ABS(), serves every caller.

#include "foodbank/FinderTable.h"
#include "uikit/ui/UnitPatronDlg2.h"

class DataSetGrid;
class QLabel;
class QLineEdit;
class QProgressBar;

class TFrmFF_ABS : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TFrmFF_ABS(QWidget* parent = nullptr);
    ~TFrmFF_ABS() override;

    // Rows moved by Page Up and Page Down.
    static constexpr int PageRows = 6;

    QLabel* LblFiltro = nullptr;      // "Filtro:"
    QLineEdit* TxtFiltro = nullptr;
    QLabel* Label1 = nullptr;         // the count label
    QProgressBar* Pbr = nullptr;
    DataSetGrid* Dbg = nullptr;
    QLabel* LbFiltro = nullptr;       // the filter in force (Debug option)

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
    void TxtFiltroChange();

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn();
    void showProgress(int position, int maximum);
    void fill(const std::function<void()>& filler);

    FinderTable m_table;
};

TFrmFF_ABS* FrmFF_ABS();
