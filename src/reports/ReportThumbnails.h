#pragma once
// The thumbnails of the fifteen report kinds: a small mock-up of each kind's
// page drawn with the current style's colours and sizes and the cover texts,
// white when the kind is selected and veiled otherwise.

#include "reports/DietReportRun.h"

#include <QFont>
#include <QSize>

class Canvas;

namespace dietreport {

// Paints the thumbnail of a kind (0 to 14) over a canvas of the given size
// (121 x 177 tall, 121 x 113 short); the caption in the given font.
void PintarMiniatura(Canvas& canvas, const QSize& size, int kind, bool selected, const QString& caption,
                     const EstiloInforme& estilo, const TextosPortada& portada, const QFont& font);

} // namespace dietreport
