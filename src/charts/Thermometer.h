#pragma once
// The thermometer chart ("Clase=Termometro"): a scale set-up fills a scale
// description from the patient state (charts/ThermometerScale.h), and the
// drawing paints it in the compact layout (a flat bar of rounded segments
// with a value box) or the classic one (a shaded tube with ticks, a needle
// and the objective). Elements with "PintarZonas=Si" (the objectives panel's
// drag charts) always use the classic layout.

class Canvas;
class ChartContext;
struct ChartFrame;
struct ScaleDescription;

// Paints the thermometer of the element; nothing when no scale matches or
// the scale finds no measurement.
void PintarTermometro(ChartContext& context, Canvas& canvas, const ChartFrame& frame);

// The two layouts of a filled description. `pintarZonas`: store and paint
// the drag markers (classic layout only).
void PintarTermometroCompacto(ChartContext& context, Canvas& canvas, const ScaleDescription& d);
void PintarTermometroClasico(ChartContext& context, Canvas& canvas, const ChartFrame& frame,
                             const ScaleDescription& d, bool pintarZonas);
