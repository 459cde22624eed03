#pragma once
// Painting of the file page's section headers through the canvas layer: the
// header band, its title in capitals and the date of the record the section
// shows. Elements whose renderers belong to later work paint nothing.

#include <QString>

class Canvas;
struct PageElement;
struct PatientPageState;

// The date text shown after a header's title (" del 01/02/2026"), empty for
// the headers that show none or when the record has no date.
QString FechaDeCabecera(const QString& header, const PatientPageState& state, const QString& del);

// Paints a header on a canvas of the header's size.
void PintaCabecera(Canvas& canvas, const PageElement& header, const QString& title, const QString& dateText);
