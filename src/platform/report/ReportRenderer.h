#pragma once
// Paints prepared pages through the canvas layer: the preview, the
// thumbnails, the printer and the PDF writer all draw with it.

#include "platform/report/PreparedReport.h"

class Canvas;

namespace report {

// Paints the page at the canvas origin in layout units: a white sheet, then
// its items in order. Callers scale the canvas's painter for a zoom.
void renderPage(const PreparedPage& page, Canvas& canvas);

// The page as an image of the width given (the height follows the page's shape).
QImage renderPageImage(const PreparedPage& page, int width);

} // namespace report
