#pragma once
// Two charts that compare the five body segments of a segmental analyser
// around the small body figure: pentagon badges ("Clase=Pentagono") with
// each segment's mass, name and score, and two balance beams
// ("Clase=Balance") tilted towards the heavier arm and the heavier leg.

#include "core/ColourGeometry.h"

#include <QPointF>
#include <QString>

#include <array>
#include <optional>

class Canvas;
class ChartContext;
struct ChartFrame;

// Tint of a level colour: white blended towards it, 60 % with vivid
// colours, 30 % without.
TColor TintSegmento(bool vivos, TColor base);

// One badge, in segment order tr, la, ll, rl, ra.
struct PentagonoSegmento
{
    double share = 0;
    double weight = 0;
    QString name;
    QString score;      // "0", "+2", "-3", the analyser's own score or "N.C."; empty without a trunk share
    QString weightText; // "12,3 kg"
    TColor colour = 0;
    QPoint centre;      // (U, W)
};
struct PentagonoDatos
{
    TColor high = 0, middle = 0, low = 0;
    double total = 0;
    std::array<PentagonoSegmento, 5> segments;
};
// The badges of the chart, or nothing when the mode's required items are
// missing. `fx`, `fy`: the figure's centre; `rx`: the badge radius base.
std::optional<PentagonoDatos> CalcularPentagono(ChartContext& context, const ChartFrame& frame, double fx, double fy,
                                                int rx);

// The colour of a badge by its score: middle for "0", "+1" and "-1", low for
// another negative score, high otherwise.
TColor ColorPuntuacion(const QString& score, TColor high, TColor middle, TColor low);

void PintarPentagono(ChartContext& context, Canvas& canvas, const ChartFrame& frame);

// One beam: its tilt in pixels (positive: the right end lower) and the
// difference text under the heavier side's label.
struct VigaBalance
{
    int tilt = 0;
    QString diffText; // empty when both sides weigh the same
    bool heavierRight = false;
};
VigaBalance CalcularViga(ChartContext& context, double diferencia);

void PintarBalance(ChartContext& context, Canvas& canvas, const ChartFrame& frame);

// The figure's centre shared by both charts.
QPointF CentroFiguraSegmentos(ChartContext& context, const ChartFrame& frame);
