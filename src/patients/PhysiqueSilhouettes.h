#pragma once
// The small human figures of the nine physique classes (1 "Obesidad Oculta"
// to 9 "Muy Musculado"), from slim to broad as their class is: each a head,
// a body outline and an inner body shape laid over it, in drawing units
// (y downwards, about 2,800 units high).

#include "core/ColourGeometry.h"

#include <QPoint>
#include <QPolygon>

#include <array>

class Canvas;

// The head, the outline and the inner shape of the class; all empty for a
// class outside 1 to 9.
std::array<QPolygon, 3> SiluetaComplexion(int modelo);

// Draws the figure of the class with its head's first point at (x, y),
// escala x 0.027 pixels per drawing unit: the head and the inner shape in
// c1, the outline in c2, each polygon filled three times (one pixel left,
// in place, one pixel right) so that it is thickened horizontally. A class
// outside 1 to 9 draws nothing.
void PintaHombrecilloEstadoFisiologico(Canvas& bm, int modelo, int x, int y, double escala, TColor c1, TColor c2);
