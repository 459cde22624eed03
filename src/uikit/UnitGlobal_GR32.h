#pragma once
// The drawing routines that the painted interface shares: text cut to a
// width, paragraphs broken at Spanish syllables, rounded, chamfered,
// bordered and gradient rectangles, smooth circles, polygons with gradient
// fills, circular sectors and rings, and a small line-icon language for
// buttons. They draw through the canvas layer and hold no state.
//
// Colours are 32-bit colours with alpha ($AARRGGBB, TColor32) unless a
// parameter says TColor. Where a routine skips a fill or an edge, the value
// that means "none" is kNoColour32 (0x1FFFFFFF) or 0, as each one says.

#include "core/ColourGeometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QStringList>

class Canvas;
class FontMetricsSource;

// The 32-bit value that means "no fill" or "no edge" for the chamfered
// rectangles and plain polygons.
constexpr TColor32 kNoColour32 = 0x1FFFFFFF;

// The text as it is when it fits the width; otherwise shortened from its end
// with "..." appended (dots dropped too while still too wide).
QString RecortaTextoAlAncho(Canvas& canvas, const QString& text, int width);
// A two-character text as it is; otherwise, when wider than the canvas less
// the margin, shortened until it fits with "..." or two characters remain.
QString RecortaTextoAlAnchoDelBitmap(Canvas& canvas, const QString& text, int margin);
// The text width measured at the font size doubled n times and halved back.
int AnchoDeTextoPreciso(Canvas& canvas, int n, const QString& text);

// Fill and edge each skipped when 0.
void PintaRectanguloRedondeado(Canvas& canvas, double radius, TColor32 fill, double left, double top, double right,
                               double bottom, TColor32 edge);
// Fill and edge each skipped when kNoColour32.
void PintaRectanguloBiselado(Canvas& canvas, const TRect& rect, TColor32 fill, TColor32 edge);
void PintaFondoBiselado(Canvas& canvas, TColor32 fill, TColor32 edge);
// Fill and edge each skipped when 0; the second colour has no effect.
void PintaRectanguloConBorde(Canvas& canvas, const TRect& rect, TColor32 fill, TColor32 second, TColor32 edge);
// Rows from the top colour towards the bottom colour (plain colours) at the
// alpha; the edge skipped when 0.
void PintaRectanguloDegradado(Canvas& canvas, int x1, int y1, int x2, int y2, TColor top, TColor bottom,
                              quint8 alpha, TColor32 edge);
// Fill and edge each skipped when 0.
void PintaCirculoSuavizado(Canvas& canvas, TColor32 fill, TColor32 edge, double cx, double cy, double radius);
// The polygon through points 0 to lastIndex; fill and edge skipped when
// kNoColour32; a colour below 0x1000000 is made opaque first.
void PintaPoligono(Canvas& canvas, const QPolygonF& points, int lastIndex, TColor32 fill, TColor32 edge);
// Gradient kinds 0 (plain) to 6; the edge skipped when 0.
void PintaRectanguloConEfecto(Canvas& canvas, const TRect& rect, int kind, TColor32 fill, TColor32 second,
                              TColor32 edge, int unused = 0);
void PintaPoligonoConEfecto(Canvas& canvas, const QPolygonF& polygon, int kind, TColor32 fill, TColor32 second,
                            TColor32 edge, int edgeWidth);
// The pattern image of gradient kinds 1 to 6 for a box of the size.
QImage GradientPattern(int kind, const QSize& box, TColor32 fill, TColor32 second);

// The arc's points from the start to the end fraction of a turn (0 at 12
// o'clock, clockwise): 36 steps a turn, 36 x (radius div 18) above a radius
// of 50; the first point at the start, the last exactly at the end.
void AñadeArcoAlPoligono(QPolygonF& polygon, double cx, double cy, double radius, double start, double end);
void PuntoSobreCirculo(const QPointF& centre, QPointF& point, double radius, double fraction);
// Paints a pie slice (ring 0) or a ring segment (ring above 0) translucent
// in the colour and gives its polygon.
QPolygonF PoligonoSectorCircular(Canvas& canvas, const QPointF& centre, TColor colour, double radius, double start,
                                 double end, double ring);

// How PintaIconoDeLineas treats the image it draws on.
struct LineIconTarget
{
    QString name;          // the control's name, for the error text
    bool disabled = false; // the control's Tag is -1
    QColor captionColour = Qt::black;
    // Raise on an invalid item even without the option "Debug".
    bool reportInvalid = false;
};
// The line-icon language of buttons: "C:colour", "L:x1:y1:x2:y2" and
// "R:x1:y1:x2:y2" items separated by "|", coordinates in per cent of the
// canvas height; a caption beside the icon. Any other item raises under the
// option "Debug" and is ignored otherwise.
void PintaIconoDeLineas(Canvas& canvas, const LineIconTarget& target, const QString& commands,
                        const QString& caption);

// The syllable-break mark that PintaParrafoSilabeado uses.
constexpr char16_t kSyllableMark = u'\x81';
// The text with the mark after every Spanish syllable break.
QString Silabea(const QString& text, QChar mark);
// The text in lines within the rectangle, broken at syllables with "-" or at
// blanks; "..." ends the last line when the text does not fit. Returns the
// height used (a line step per line written).
int PintaParrafoSilabeado(Canvas& canvas, const TRect& rect, const QString& text, const QColor& colour = Qt::black);
// The same in two steps, so that a painter can keep the lines of a text it
// paints often: the lines of the text for a rectangle of that size in that
// font, and their drawing in the rectangle (returning the height used).
struct ParrafoSilabeado
{
    QStringList lineas;
    int paso = 0; // the line step
};
ParrafoSilabeado ComponeParrafoSilabeado(const FontMetricsSource& metrics, const QFont& font, int width, int height,
                                         const QString& text);
int DibujaParrafoSilabeado(Canvas& canvas, const TRect& rect, const ParrafoSilabeado& parrafo, const QColor& colour);

// Draws the part of the parent's image under the control (its geometry
// within the parent) at (0, 0), so the control shows its parent's
// background; nothing when the parent's image is empty.
void CopiaFondoDelPadre(Canvas& canvas, const QImage& parentImage, const QRect& controlGeometry);
