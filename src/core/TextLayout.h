#pragma once
// Text laid out on a canvas: turned text, word wrapping inside a rectangle,
// and the paragraph record that the drawing frame lays text out with. Widths
// and heights come from the canvas's font metrics, so tests run them with the
// fixed-width fake.

#include "core/ColourGeometry.h"

#include <QColor>
#include <QStringList>

class Canvas;

// Draws the text at (x, y) turned by the escapement (tenths of a degree,
// counter-clockwise) in the canvas font.
void TextOutRotated(Canvas& canvas, int x, int y, int escapement, const QString& text,
                    const QColor& colour = Qt::black);

// The leading part of the text up to and including its first carriage
// return, blank or "-"; the whole text when it has none.
QString NextWrapWord(const QString& text);

// Word wrapping in the rectangle. Mode 0 draws, mode 1 measures up to the
// line limit, any other mode measures the whole text. Gives the height used:
// the bottom of the last line less the rectangle's top (0 for an empty text).
int WrapTextOnCanvas(Canvas& canvas, int mode, const QString& text, const TRect& rect, int lineLimit,
                     const QColor& colour = Qt::black);

// A text laid out in lines for a given width.
struct tParrafo
{
    QStringList Lineas;
    int AnchoMaximo = 0;
    int NumMaximoDeLineas = 0;
    int AnchoUsado = 0;
    int AltoUsado = 0;
    ::Canvas* Canvas = nullptr;
    bool Continua = false;
    // The colour the lines are drawn in.
    QColor Color = Qt::black;

    // Lays the text out; a negative width or line limit keeps the earlier one.
    void RecortaLineas(::Canvas* sCanvas, const QString& sText, int sAnchoMaximo, int sNumMaximoDeLineas);
    // Draws the lines from the point; gives the line height, or -1 when
    // there are no lines.
    int PintaLineas(int OffsetX, int OffsetY);
};
