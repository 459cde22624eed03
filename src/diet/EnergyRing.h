#pragma once
// The energy-distribution ring (how the energy splits into protein,
// carbohydrate and fat, with an inner ring for the fat types, the protein
// origins and total sugar) and the hit-rate gauge, drawn from the premise
// rows the evaluation filled.

#include "diet/DietModel.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class Canvas;
class tFocos;

namespace EnergyRing {

// Nutrients the ring reads besides the three energy shares.
constexpr int ProteinOrigin[3] = {85, 86, 87};
constexpr int TotalSugar = 269;

struct Values
{
    bool macros = false;        // range rows of 2, 3 and 4 exist
    double P = 0, G = 0, L = 0; // their Real
    bool fats = false;          // range rows of 7, 8 and 9 exist
    double F7 = 0, F8 = 0, F9 = 0;
    bool origins = false;       // range rows of 85, 86 and 87 exist
    double A85 = 0, A86 = 0, A87 = 0;
    double S = 0;               // total sugar, grams (0 without a row)
    double carbGrams = 0;       // grams of carbohydrate (a day's when the totals cover all days)
    QString names[TotalSugar + 1]; // Nut.Nombre of the nutrients found
};

// allDays: the totals cover the whole diet (`LastDia` 0), so the
// carbohydrate grams are divided by the days in use.
Values FromRows(const tArrayCCa& cca, bool allDays = true, int diasEnUso = 1);

// `PintaPGL_Q11`: the ring in the box; zones (id -1) over the labels when
// focos is given. hideDetails draws only the outer ring.
void PintaPGL(Canvas& canvas, const QRectF& box, const Values& v, bool hideDetails, tFocos* focos,
              const QColor& centre = Qt::white);

// A ring segment between two radii, from turn a1 to a2 (clockwise from 12
// o'clock), filled at alpha 64 and pulled in at its ends (0.005 turn outside,
// 0.025 inside) so neighbours show a gap; a full turn is one closed ring.
QPolygonF RingSegment(Canvas& canvas, const QPointF& centre, const QColor& colour, double outer, double a1, double a2,
                      double inner);

// The hit rate from an error, limited to 0..100.
double HitRate(double error);
// The gauge's colour ramp: black, red, orange, green.
QColor Error2Color(double hitRate);
// The gauge's value text: "0.0%" up to 99.95, "0%" above.
QString HitRateText(double hitRate);
// `PintaTotal_Q11`: the hit-rate gauge in the box.
void PintaTotal(Canvas& canvas, const QRectF& box, double hitRate, tFocos* focos);

// ---- The totals strip's right-click menu

struct AddEntry
{
    QString text;             // "Añadir Macronutrientes" ...
    std::vector<int> nutrients;
    bool enabled = true;
};
// The five entries: each of the first four enabled when one of its
// nutrients has no range row yet (protein origins only when the bank holds
// them); "Añadir Resto" always.
std::vector<AddEntry> AddMenuEntries(const tArrayCCa& cca, bool bankHasProteinOrigins);

} // namespace EnergyRing
