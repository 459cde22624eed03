#pragma once
// The small human figure of the segmental charts and the element "Distribución
// Segmental" that lists one segment's values beside it. The figure is drawn
// from three half outlines (head and trunk, one arm, one leg) mirrored about
// its centre line; each of its five parts can be darkened through a mask.

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <array>
#include <cstdint>

class Canvas;
class ChartContext;

// Bits of the highlight mask, in drawing order.
enum FiguraParte : std::uint8_t
{
    ParteTronco = 1,
    ParteBrazoIzquierdo = 2,
    ParteBrazoDerecho = 4,
    PartePiernaIzquierda = 8,
    PartePiernaDerecha = 16,
};

// The mask of a segment code ("Tot" 31, "Tr" 1, "La" 2, "Ra" 4, "Ll" 8,
// "Rl" 16, without regard to case); any other code 0.
std::uint8_t MascaraSegmento(const QString& segmento);

// The five parts of the figure mapped to pixels, in the order of their bits,
// with the reference point (hips) at (vx, vy) and escala x 0.09 pixels per
// outline unit.
std::array<QPolygonF, 5> FiguraPoligonos(double vx, double vy, double escala);

// Draws the figure: each part filled in black with alpha 32, or 132 when its
// bit is set in `destacar`; no outline.
void PintarHombrecillo(Canvas& canvas, int vx, int vy, double escala, std::uint8_t destacar);

// The texts of the segmental element: five rows (Peso, MG, MLG, MM, Agua) of
// a label, a value and a percentage. A blank value or percentage is "\r\n".
struct DistribucionSegmentalTextos
{
    std::array<QString, 5> etiqueta;
    std::array<QString, 5> valor;
    std::array<QString, 5> porcentaje;
};

// The texts for the segment code against the body-composition record;
// `tra` translates the labels; `esInBody` leaves the water row out.
DistribucionSegmentalTextos CalcularDistribucionSegmental(ChartContext& context, const QString& reg,
                                                          const QString& segmento, bool esInBody);

// Paints the element: the five rows, a hot zone over every percentage and
// the figure with the segment darkened.
void PintarDistribucionSegmental(ChartContext& context, Canvas& canvas);
