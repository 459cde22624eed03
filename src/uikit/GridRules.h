#pragma once
// The rules of the dialogs' data grids, apart from the grid widget: fitting
// one column to the grid's width, which cells are highlighted, the colours
// of the state and yes/no marks, and the cutting of cell texts.

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

// The new width of the column to stretch (`column`, or the last visible one
// when negative) so that the visible columns fill `room` pixels; -1 when
// nothing changes (no visible column, the others already fill the room less
// 2 pixels, or the column already has that width).
int StretchedColumnWidth(const QList<int>& widths, const QList<bool>& visible, int column, int room);

// Whether a cell is drawn on the fill colour.
struct CellHighlightState
{
    bool rowSelect = false;        // the grid selects whole rows
    bool gridIsActive = false;     // the grid is the dialog's active control
    bool selected = false;         // the cell (or its row) is selected
    bool focused = false;          // the cell has the focus
    bool alwaysShowSelection = false;
    bool focusPermanent = false;   // ModoDbgConFocoPermamente
};
bool CellHighlighted(const CellHighlightState& s);

// The mark of an integer "Estado" field (0 green, 1 orange, 2 grey, 3 red)
// blended half-way with the cell's background; invalid for other values.
QColor EstadoMarkColour(int value, const QColor& background);
// The mark of a yes/no field: green when true and red when false, blended
// half-way with white; the field "Bloqueado" has the colours swapped.
QColor BooleanMarkColour(bool value, bool bloqueado);

// The pixels a cell keeps beside its text.
constexpr int kCellTextRoom = 12;
// A cell text cut for a cell `width` pixels wide: first to width div 2
// characters, then shortened until it fits in width - kCellTextRoom with "...".
QString CutCellText(const QString& text, int width, const std::function<int(const QString&)>& textWidth);

// The blend of `from` towards `to` by `percent`.
QColor MixColour(const QColor& from, const QColor& to, int percent);
