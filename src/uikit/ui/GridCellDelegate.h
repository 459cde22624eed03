#pragma once
// The delegate that draws the cells of a dialog's data grid (a TDBGrid of
// the dialogs): it gathers the cell's state from the grid and paints it with
// PaintGridCell through the canvas layer.

#include <QFont>
#include <QStyledItemDelegate>

class QTableView;

class GridCellDelegate : public QStyledItemDelegate
{
public:
    // focusPermanent: the dialog's ModoDbgConFocoPermamente, read on each paint.
    GridCellDelegate(QTableView* grid, const bool* focusPermanent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The font the cells' texts are painted in: the grid's, two points smaller.
    static QFont CellFont(const QTableView& grid);
    // The text a cell `width` pixels wide paints of `text` (shortened with
    // "..." where it does not fit).
    static QString ShownText(const QTableView& grid, const QString& text, int width);
    // The narrowest cell that paints `text` whole.
    static int WidthFor(const QTableView& grid, const QString& text);

private:
    QTableView* m_grid;
    const bool* m_focusPermanent;
};
