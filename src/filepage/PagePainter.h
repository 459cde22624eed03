#pragma once
// Painting of the file page's parts through the canvas layer: the section
// headers (band, title in capitals, the date of the record the section
// shows), the group bands of compact mode, and the frame of the elements whose own renderers come later (their
// title and the frame of the hot zone under the mouse).

#include <QColor>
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
// The frame of a hot zone: its rectangle grown by 2 pixels and kept inside
// the canvas, outlined in light navy; a null zone draws nothing.
void PintaMarcoDeZona(Canvas& canvas, const QRect& zone);

// The colour of a difference cell of the data table: `cl` is green for a
// rise and red for a fall. With the colours by field on, a fat value turns
// it round (a rise of fat is red), lean and muscle values keep it and any
// other value is grey; off, the colour stays `cl`. `campo` is the row's
// "Campo" value, its second "|" item the record item.
QColor ColorSegunElElCampo(const QColor& cl, const QString& campo, bool usarColoresPorCampo);

// The side panels as the page margins see them.
struct MarginPanels
{
    bool evolutivo = false;       // PnlEvolutivo visible
    bool historico = false;       // PnlHistorico visible
    int historicoWidth = 0;
    bool scroll = false;          // PnlScroll visible
    int scrollLeft = 0;           // its left edge in the page window
    bool pestanas = false;        // PnlPestañas visible
    int pestanasHeight = 0;
    QColor evolutivoColour, historicoColour, scrollColour, pestanasColour;
};
// The thin strips closing the page: the bottom one (4 px high, the page
// window's width) and the right one (4 px wide).
void PintaMargenInferior(Canvas& canvas, const MarginPanels& panels);
void PintaMargenDerecho(Canvas& canvas, const MarginPanels& panels);
