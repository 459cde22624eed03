#pragma once
// How the cells of the dialogs' data grids and the items of the selection
// lists are drawn, through the canvas layer: the delegates of the grid and
// list widgets hand each cell to these painters, and tests read what they
// draw from a recording canvas.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVariant>

class Canvas;

// One grid cell as the grid sees it.
struct GridCellLook
{
    QRectF rect;
    QVariant value;             // the cell's display value
    QString field;              // the column's field name ("Estado", "Bloqueado" ...)
    Qt::Alignment alignment = Qt::AlignLeft;
    QFont font;                 // the grid's font, two points smaller
    QColor background;          // the grid's base colour
    QColor highlight;           // the palette's fill colour
    QColor fontColour;          // the grid header's text colour
    bool highlighted = false;   // drawn on the fill colour (CellHighlighted)
    bool focused = false;       // the cell has the focus: a dotted frame
};

// A yes/no value or an integer "Estado" is a rounded coloured mark; any
// other value is its text cut to the cell (CutCellText) and aligned.
void PaintGridCell(Canvas& canvas, const GridCellLook& cell);

// One item of a selection list: its text cut with "..." to the width, on
// the fill colour when selected, with a dotted frame when focused.
struct ListItemLook
{
    QRectF rect;
    QString text;
    QFont font;
    QColor background;
    QColor highlight;
    QColor textColour;
    bool selected = false;
    bool focused = false;
};
void PaintSelectListItem(Canvas& canvas, const ListItemLook& item);
