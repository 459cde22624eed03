#pragma once
// The line charts' view of the file page's current patient: the trend rows
// the page built on its last refill (in date order), the value search of
// the record facade over the loaded records, the analyser captions of the
// series and the practice's weight unit.

#include "charts/LineChart.h"

#include <vector>

class RecordFacade;
struct TrendRow;

class PageLineChartSource : public LineChartSource
{
public:
    // `trends`: the page's trend rows, in any order.
    PageLineChartSource(RecordFacade& facade, const std::vector<TrendRow>& trends, bool esInBody,
                        bool usarMasaMuscularTotal);

    std::vector<TrendVisit> Tendencias() override;
    double BuscaValor(const QString& item, TDateTime desde, TDateTime hasta, TDateTime& fecha) override;
    QString NombreSerie(const QString& serie) override;
    QString NombreMasaMuscular() override;
    double PesoParaMostrar(double kg) override;

private:
    RecordFacade& m_facade;
    const std::vector<TrendRow>& m_trends;
    bool m_esInBody;
    bool m_usarMasaMuscularTotal;
};

// The trend rows as the charts walk them: in date order.
std::vector<TrendVisit> TrendVisitsInDateOrder(const std::vector<TrendRow>& rows);
