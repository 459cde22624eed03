#pragma once
// The delegate that draws the cells of a dialog's data grid (a TDBGrid of
// the dialogs): it gathers the cell's state from the grid and paints it with
// PaintGridCell through the canvas layer.

#include <QStyledItemDelegate>

class QTableView;

class GridCellDelegate : public QStyledItemDelegate
{
public:
    // focusPermanent: the dialog's ModoDbgConFocoPermamente, read on each paint.
    GridCellDelegate(QTableView* grid, const bool* focusPermanent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QTableView* m_grid;
    const bool* m_focusPermanent;
};
