#pragma once
// TDlgSelectCds, the two-list selector: the user splits a set of named items
// into the selected ones (left, CdsI) and the others (right, CdsE) by moving
// them between the lists, with a filter typed over both. Callers reset it,
// fill both lists, caption the dialog and the two labels, show it modally
// and, on OK, read the rows of CdsI. The rules live in TwoListSelection.

#include "foodbank/TwoListSelection.h"
#include "uikit/ui/UnitPatronDlg2.h"

class DataSetGrid;
class QLabel;

class TDlgSelectCds : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgSelectCds(QWidget* parent = nullptr);
    ~TDlgSelectCds() override;

    DataSetGrid* DbgI = nullptr;
    DataSetGrid* DbgE = nullptr;
    QLabel* LblSI = nullptr;
    QLabel* LblNO = nullptr;
    QLabel* LblRecCountI = nullptr;
    QLabel* LblRecCountE = nullptr;
    QLabel* LblFiltro = nullptr;
    QLabel* Label1 = nullptr;
    PaintedImageButton* BtnNada = nullptr;   // ">>"
    PaintedImageButton* BtnTodo = nullptr;   // "<<"

    TwoListSelection& Seleccion() { return m_selection; }
    dataset::DataSet& CdsI() { return m_selection.CdsI; }
    dataset::DataSet& CdsE() { return m_selection.CdsE; }
    const QString& Filtro() const { return m_selection.Filtro; }

    void ResetDlgSelectCds();
    void AplicaFiltro(const QString& text);
    // Moves the current row of a grid's list to the other list.
    void MoverElemento(DataSetGrid* grid);
    void BtnNadaClick();
    void BtnTodoClick();
    void BtnOKClick() override;

    // The hint of a row under the mouse: its Hint, preceded by its Nombre and a
    // line break when the name is wider than the column less 10 pixels (just
    // the name when the row has no hint).
    static QString RowHint(const QString& nombre, const QString& hint, bool nameTooWide);

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;

private:
    void layOut();
    void updateCounters();
    void updateFilterLabel();
    void updateHint(DataSetGrid* grid, const QPoint& pos);
    DataSetGrid* gridOfViewport(QObject* watched) const;

    TwoListSelection m_selection;
    QList<int> m_listeners;
};

TDlgSelectCds* DlgSelectCds();
