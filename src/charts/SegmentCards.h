#pragma once
// The segmental cards chart ("Clase=CSINBODY"): five cards placed like a
// body (arms at the top, trunk in the middle, legs at the bottom, the
// patient's left side on the right of the picture), each with the segment's
// fat and lean mass side by side.

#include <QString>

class Canvas;
class ChartContext;

// The seven "|"-separated lines of a segment's card behind "%AE%": title,
// "M.G.", fat %, fat kg, "M.L.G.", lean share %, lean kg.
QString LineasTarjetaSegmento(ChartContext& context, const QString& reg, const QString& titulo,
                              const QString& segmento);

// Paints the chart; nothing when no patient is loaded.
void PintarGraficoCSInBody(ChartContext& context, Canvas& canvas);
