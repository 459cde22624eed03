/*
 * Paints a combo box item clipped to its rectangle, so long text cannot spill over; a disabled
 * box's text colour wins over the selected one.
 */
#include "patients/ComboItemPainter.h"

#include "platform/canvas/Canvas.h"

void PaintComboItem(Canvas& canvas, const ComboItemLook& look)
{
    CanvasStateSaver saver(canvas);
    canvas.clipRect(look.rect);
    canvas.fillRect(look.rect, look.selected ? look.selection : look.box);
    canvas.setFont(look.font);
    const QColor colour = !look.enabled ? look.disabledText : look.selected ? look.selectedText : look.textColour;
    canvas.drawText(QPointF(look.rect.left() + 4, look.rect.top()), look.text, colour);
}
