#pragma once
// The food pyramid of a diet painted over the diet window's grid: six
// stacked bands of a triangle (cereals at the base, fats and sweets at the
// tip), each with its share of the diet's ingredient grams, and a grey
// square "Otros" for ingredients without a pyramid level. The share labels
// are click zones 1..7 (7 "Otros"); a click lists the ingredients of that
// level with their grams.

#include "diet/DietModel.h"
#include "uikit/FrameZones.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class Canvas;

namespace PyramidChart {

// Translation by key with the Spanish default (an empty default: the key is the text).
using Translate = std::function<QString(const QString& clave, const QString& defecto)>;

// The frame of the drawing in a client area cw × ch.
struct Geometria
{
    int A = 0;  // available height
    int B = 0;  // available width
    int e = 0;  // base width
    int h = 0;  // height
    int s = 0;  // horizontal shift
    int v = 0;  // vertical offset
    int y0 = 0; // base line
    int xL = 0; // left edge
};
Geometria Calcula(int cw, int ch);

// Band k (0 at the base): its bottom and top heights above the base line.
std::pair<int, int> AlturasBanda(const Geometria& g, int k);

// Paints the pyramid and fills the zones (id = zone number 1..7, the label's
// rectangle). fuente: the window's font.
void Pintar(Canvas& canvas, const std::array<double, 7>& piramide, tFocos& zonas, const QColor& fondo,
            const QFont& fuente, const Translate& tra);

// The text the click on zone n (1..7) shows: the ingredients of that level
// by grams, most first, an empty line and the total; empty for no zone.
QString TextoNivel(const std::vector<tPirDes>& pirDes, int nivel, const Translate& tra);

// "Otros" above 99 %: the bank's ingredients lack pyramid levels.
bool AvisoSinNiveles(const std::array<double, 7>& piramide);

} // namespace PyramidChart
