#include "uikit/ui/GridCellDelegate.h"

#include "core/ui/DialogSupport.h"
#include "platform/canvas/FontMetricsSource.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/CellPainters.h"
#include "uikit/GridRules.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

GridCellDelegate::GridCellDelegate(QTableView* grid, const bool* focusPermanent)
    : QStyledItemDelegate(grid), m_grid(grid), m_focusPermanent(focusPermanent)
{
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    CellHighlightState state;
    state.rowSelect = m_grid->selectionBehavior() == QAbstractItemView::SelectRows;
    state.gridIsActive = m_grid->window()->focusWidget() == m_grid;
    state.selected = option.state & QStyle::State_Selected;
    state.focused = option.state & QStyle::State_HasFocus;
    state.focusPermanent = *m_focusPermanent;

    GridCellLook cell;
    cell.rect = option.rect;
    cell.value = index.data(Qt::DisplayRole);
    cell.field = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    cell.alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    cell.font = CellFont(*m_grid);
    cell.background = m_grid->palette().color(QPalette::Base);
    cell.highlight = DlgPalette().ColorRelleno;
    cell.fontColour = m_grid->horizontalHeader()->palette().color(QPalette::ButtonText);
    cell.highlighted = CellHighlighted(state);
    cell.focused = state.focused;

    painter->save();
    PainterCanvas canvas(*painter, QSize(painter->device()->width(), painter->device()->height()));
    PaintGridCell(canvas, cell);
    painter->restore();
}

QFont GridCellDelegate::CellFont(const QTableView& grid)
{
    QFont font = grid.font();
    if (font.pointSize() > 2)
        font.setPointSize(font.pointSize() - 2);
    return font;
}

QString GridCellDelegate::ShownText(const QTableView& grid, const QString& text, int width)
{
    // Measured as the cell painter measures it.
    const QtFontMetrics metrics;
    const QFont font = CellFont(grid);
    return CutCellText(text, width, [&](const QString& t) { return int(metrics.width(font, t)); });
}

int GridCellDelegate::WidthFor(const QTableView& grid, const QString& text)
{
    return int(QtFontMetrics().width(CellFont(grid), text + QStringLiteral("..."))) + kCellTextRoom;
}
