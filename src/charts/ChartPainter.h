#pragma once
// The chart painter of the file page (`PintarGrafico`): the values every
// chart class shares (the drawing area under the title and up to ten
// measured values named by "Campo" lines) and the dispatch on the element's
// "Clase=" line. It paints on pass 0 only, through the canvas, and changes
// no record, layout or label.

#include <QPointF>
#include <QString>

class Canvas;
class ChartContext;

// The common frame of one chart.
struct ChartFrame
{
    static constexpr int MaxCampos = 10;

    int Width = 0;
    int Height = 0;
    int TopMargin = 0;    // the title band
    int BottomMargin = 0; // s(6)
    int RightPad = 0;     // s(15)
    int LeftPad = 0;      // s(10)
    int AreaHeight = 0;   // Height - TopMargin - BottomMargin
    QPointF Centre;       // centre of the square of side AreaHeight under the title, at the left edge
    QString Text[MaxCampos];  // the "Campo<i>" lines (index 0 is "Campo1")
    double Value[MaxCampos] = {};
    double Sum = 0;
};

// The chart classes in the order the dispatch tries them; None for a class
// that is not one of them (compared exactly, with regard to case).
enum class ChartClass
{
    None = 0,
    Estado,
    CSInBody,
    EstadoOS,
    DistribucionSegmental,
    Compo,
    Somatotipo,
    Biva,
    Balance,
    Pentagono,
    Pastel,
    GrasaIdeal,
    Termometro,
};
ChartClass ChartClassOf(const QString& clase);

// The frame of the element: sizes from the context, the "Campo" lines read
// from 1 to campoCount (at most 10) against the latest body-composition
// record. A named item that reads 0 sets Sum to 0 and stops the reading.
ChartFrame ComputeChartFrame(ChartContext& context, int campoCount);

// Paints one chart element on its bitmap. Pass 2 (load) and 1 (measure)
// paint nothing; a class without a painter leaves the area as it is.
// Returns the class that was dispatched (None when nothing was painted
// because of the pass or the class).
ChartClass PintarGrafico(ChartContext& context, Canvas& canvas, int pass, int campoCount = 2);
