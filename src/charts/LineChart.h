#pragma once
// The line-chart painter of the file page (`PintarGraficoLineas`): the
// elements with "Clase=Lineas" draw, by their `Modo`, the trends of the
// bio-impedance visits, the growth, body-fat and muscle percentiles, the
// adults' leg-muscle index, the planned weight of the objectives plan or the
// segment bars. The painter reads the patient through a LineChartSource and
// the element through its ChartContext; it paints on the element's bitmap
// (title and border are the element renderer's).

#include "charts/LineChartReference.h"
#include "charts/LineChartScale.h"

#include <QString>

#include <vector>

class Canvas;
class ChartContext;

// What the line charts read of the current patient beyond the page state.
class LineChartSource
{
public:
    virtual ~LineChartSource() = default;
    // The trend table: one bio-impedance visit per day, in date order.
    virtual std::vector<TrendVisit> Tendencias() = 0;
    // The newest value of the record item among the patient's records dated
    // from `desde` to `hasta`; 0 when none. `fecha` gets the record's date.
    virtual double BuscaValor(const QString& item, TDateTime desde, TDateTime hasta, TDateTime& fecha) = 0;
    // The display name of a trend series ("Peso" -> the analyser field
    // list's caption), untranslated.
    virtual QString NombreSerie(const QString& serie) { return serie; }
    // The practice's wording of "Masa Muscular Total".
    virtual QString NombreMasaMuscular() { return QStringLiteral("Masa Muscular Total"); }
    // Kilograms in the weight unit shown.
    virtual double PesoParaMostrar(double kg) { return kg; }
    virtual const LineChartReferences& Referencias() { return LineChartReferences::Shipped(); }
};

struct LineChartResult
{
    bool modoConocido = false; // the `Modo` (and a trend's `Valor`) named a chart
    int puntosPaciente = 0;    // patient values plotted by a percentile chart
};

LineChartResult PintarGraficoLineas(ChartContext& context, Canvas& canvas, LineChartSource& source);
