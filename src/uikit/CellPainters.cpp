#include "uikit/CellPainters.h"

#include "platform/canvas/Canvas.h"
#include "uikit/GridRules.h"
#include "uikit/PatronDlgRules.h"

namespace {

// Cell texts keep this much room from the cell's left and right edges.
constexpr int kCellTextMargin = 6;
constexpr int kListTextMargin = 3;

void focusFrame(Canvas& canvas, const QRectF& rect, const QColor& colour)
{
    canvas.strokeRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), QPen(colour, 1, Qt::DotLine));
}

} // namespace

void PaintGridCell(Canvas& canvas, const GridCellLook& cell)
{
    CanvasStateSaver keep(canvas);
    canvas.setFont(cell.font);
    const QColor background = cell.highlighted ? cell.highlight : cell.background;
    canvas.fillRect(cell.rect, background);

    const bool isBool = cell.value.typeId() == QMetaType::Bool;
    const bool isEstado = cell.field == QLatin1String("Estado") && cell.value.typeId() == QMetaType::Int;
    if (isBool || isEstado) {
        const QColor mark = isBool ? BooleanMarkColour(cell.value.toBool(), cell.field == QLatin1String("Bloqueado"))
                                   : EstadoMarkColour(cell.value.toInt(), background);
        if (mark.isValid())
            canvas.fillRoundedRect(QRectF(cell.rect.left() + 5, cell.rect.top() + 5, 12, 13), 2, mark);
    } else if (cell.value.isValid()) {
        const int width = int(cell.rect.width());
        const QString text = CutCellText(cell.value.toString(), width,
                                         [&canvas](const QString& t) { return int(canvas.textWidth(t)); });
        Qt::Alignment align = Qt::AlignVCenter;
        if (cell.alignment & Qt::AlignHCenter)
            align |= Qt::AlignHCenter;
        else if (cell.alignment & Qt::AlignRight)
            align |= Qt::AlignRight;
        else
            align |= Qt::AlignLeft;
        canvas.clipRect(cell.rect);
        canvas.drawTextInRect(cell.rect.adjusted(kCellTextMargin, 0, -kCellTextMargin, 0), align, text,
                              cell.fontColour);
    }
    if (cell.focused)
        focusFrame(canvas, cell.rect, cell.fontColour);
}

void PaintSelectListItem(Canvas& canvas, const ListItemLook& item)
{
    CanvasStateSaver keep(canvas);
    canvas.setFont(item.font);
    canvas.fillRect(item.rect, item.selected ? item.highlight : item.background);
    const int width = int(item.rect.width()) - kListTextMargin;
    const QString text =
        ElideItemText(item.text, width, [&canvas](const QString& s) { return int(canvas.textWidth(s)); });
    canvas.clipRect(item.rect);
    canvas.drawTextInRect(item.rect.adjusted(kListTextMargin, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text,
                          item.textColour);
    if (item.focused)
        focusFrame(canvas, item.rect, Qt::black);
}
