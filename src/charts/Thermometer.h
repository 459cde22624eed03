#pragma once
// The thermometer chart ("Clase=Termometro"): a scale set-up fills a scale
// description from the patient state, and the drawing paints it in the
// compact layout (a flat bar of rounded segments with a value box) or the
// classic one (a shaded tube with ticks, a needle and the objective).

class Canvas;
class ChartContext;
struct ChartFrame;

// Paints the thermometer of the element; nothing when no scale matches or
// the scale finds no measurement.
void PintarTermometro(ChartContext& context, Canvas& canvas, const ChartFrame& frame);
