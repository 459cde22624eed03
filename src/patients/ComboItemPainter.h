#pragma once
// The drawing of one item of a combo box's list (`CbxConsultaDrawItem`),
// which the chart and report customisation dialogs give their combo boxes:
// the item's background filled solid (the selection colour for the selected
// item, else the box's colour) and its text in the box's font, 4 pixels from
// the item's left edge at its top, in the colour for disabled text when the
// box is disabled.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class Canvas;

struct ComboItemLook
{
    QRectF rect;
    QString text;
    QFont font;
    bool selected = false;
    bool enabled = true;
    QColor box;          // the box's own colour
    QColor selection;    // the theme's selection colour
    QColor textColour;   // the box's text colour
    QColor selectedText; // text on the selection colour
    QColor disabledText; // the theme's colour for disabled text
};

void PaintComboItem(Canvas& canvas, const ComboItemLook& look);
