#pragma once
// Painting of the file page's parts through the canvas layer: the section
// headers (band, title in capitals, the date of the record the section
// shows), the group bands of compact mode, and the frame of the elements whose own renderers come later (their
// title and the frame of the hot zone under the mouse).

#include <QRect>
#include <QString>

class Canvas;
struct PageElement;
struct PatientPageState;

// The date text shown after a header's title (" del 01/02/2026"), empty for
// the headers that show none or when the record has no date.
QString FechaDeCabecera(const QString& header, const PatientPageState& state, const QString& del);

// Paints a header on a canvas of the header's size; the title starts at
// titleX (the right edge of the header's expand button + 10).
void PintaCabecera(Canvas& canvas, const QString& title, const QString& dateText, int titleX);

// A group band of compact mode: its caption at the bottom left over a
// one-pixel underline.
void PintaBanda(Canvas& canvas, const QString& caption);

// The frame of an element whose body has no painter yet: white, the title
// at the top left (none when empty), a grey sheet background for the data
// sheets of the patient-management section, and the hot zone under the
// mouse framed (zone and extra, grown by 2 pixels). Returns the height of
// the title band (0 without a title).
struct ElementFrame
{
    QString title;
    bool sheet = false;      // a patient-management data sheet
    QRect zone;              // the hot zone under the mouse, null when none
    QRect zoneExtra;
};
int PintaElementoBasico(Canvas& canvas, const ElementFrame& frame);
