#pragma once
// The energy-distribution ring (how the energy splits into protein,
// carbohydrate and fat, with an inner ring for the fat types) and the
// hit-rate gauge, drawn from the premise rows the evaluation filled.

#include "diet/DietModel.h"

#include <QColor>
#include <QRectF>

class Canvas;
class tFocos;

namespace EnergyRing {

struct Values
{
    bool macros = false;        // range rows of 2, 3 and 4 exist
    double P = 0, G = 0, L = 0; // their Real
    bool fats = false;          // range rows of 7, 8 and 9 exist
    double F7 = 0, F8 = 0, F9 = 0;
    QString names[10];          // Nut.Nombre of nutrients 0..9 found
};

Values FromRows(const tArrayCCa& cca);

// `PintaPGL_Q11`: the ring in the box; zones (id -1) over the labels when
// focos is given. hideDetails draws only the outer ring.
void PintaPGL(Canvas& canvas, const QRectF& box, const Values& v, bool hideDetails, tFocos* focos,
              const QColor& centre = Qt::white);

// The hit rate from an error, limited to 0..100.
double HitRate(double error);
// The gauge's colour ramp: black, red, orange, green.
QColor Error2Color(double hitRate);
// The gauge's value text: "0.0%" up to 99.95, "0%" above.
QString HitRateText(double hitRate);
// `PintaTotal_Q11`: the hit-rate gauge in the box.
void PintaTotal(Canvas& canvas, const QRectF& box, double hitRate, tFocos* focos);

} // namespace EnergyRing
