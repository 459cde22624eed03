#pragma once
// The map of a diet's grid that the generator's status window shows, also
// used by the diet window as the stand-in of its grid frame: each cell a
// filled rectangle whose colour keeps the saturation and lightness of a base
// colour and takes the hue of its state (an alert, its recipe, empty,
// selected).

#include "diet/DietModel.h"

#include <QColor>
#include <QImage>

#include <functional>

// A recipe's display colour (its hue is what the map uses).
QColor RecipeHue(int idReceta);

// Paints the map over the whole image; a recipe's cell takes the hue of
// `colorReceta` (the grid's recipe colours), or of RecipeHue without it.
void PaintDietMap(QImage& image, const TDieta_Q11& dieta, bool ModoVertical = false,
                  const std::function<QColor(int idReceta)>& colorReceta = {});
