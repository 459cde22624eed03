#pragma once
// The small drawing language that painted buttons carry in their hint text
// (the part after the first "|"): one shape a line, fields separated by ",",
// fitted and centred into a rectangle of the button's bitmap.
//
//   p,fill,edge,x1,y1,x2,y2,...      a polygon
//   r,x1,y1,x2,y2,fill,,edge[,cut]   a rectangle, with cut corners when cut > 0
//   c,x1,y1,x2,y2,fill,edge          a circle of 12 points
//   e1,x1,y1,x2,y2,fill,,edge        an arch (a padlock's shackle)
//   e2,x1,y1,x2,y2,fill,,edge        a drop with a flat base (a keyhole)
//   e3,x1,y1,x2,y2,fillswitch,edge   a cog wheel with a hole, turned by the animation
//
// Colours: "$bbggrr", a decimal number, a colour name with or without "cl",
// "orange", each with an optional opacity "(percent)"; an empty field is dark
// grey; "black(0)" is not drawn.

#include "core/ColourGeometry.h"

#include <QString>

class Canvas;

struct HintDrawingContext
{
    // The cog's animation angle in 1/70 of a turn (RotacionBtnIco5).
    double RotacionBtnIco5 = 0;
    // The cog's fill (the main window's ColorIconMain1).
    TColor ColorIconMain1 = 0x191919;
    // The image is disabled (Tag -1): colours become greys of the same lightness.
    bool Disabled = false;
};

// The 32-bit colour of a colour field of the language; 0 means not drawn.
TColor32 HintDrawingColour(const QString& field, bool disabled);

// Draws the drawing of the hint into the rectangle (an all-zero rectangle
// means the whole canvas, less the margins of a button), shifted by dxy.
void ProcesaVectores(Canvas& canvas, const QString& hint, const TRect& localRect, int dxy,
                     const HintDrawingContext& context = HintDrawingContext());
