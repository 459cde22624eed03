/*
 * Feeds the line charts with the patient's trend visits, values found in the records, and captions
 * and weights ready for display. The trend rows are held by reference and sorted again at each
 * call, so they must outlive the source.
 */
#include "filepage/PageLineChartSource.h"

#include "core/RecordText.h"
#include "core/SharedLists.h"
#include "patients/AnalyserFieldReaders.h"
#include "patients/CurrentPatientState.h"
#include "patients/TanitaFields.h"
#include "shell/RecordFacade.h"

#include <algorithm>

std::vector<TrendVisit> TrendVisitsInDateOrder(const std::vector<TrendRow>& rows)
{
    std::vector<TrendVisit> visits;
    visits.reserve(rows.size());
    for (const TrendRow& r : rows)
        visits.push_back({r.Fecha, {r.Peso, r.MG, r.MasaMuscular, r.ACT, r.AEC, r.AF50}});
    // Visits with the same date keep the order of the incoming rows, since the sort is stable.
    std::stable_sort(visits.begin(), visits.end(),
                     [](const TrendVisit& a, const TrendVisit& b) { return a.fecha < b.fecha; });
    return visits;
}

PageLineChartSource::PageLineChartSource(RecordFacade& facade, const std::vector<TrendRow>& trends, bool esInBody,
                                         bool usarMasaMuscularTotal)
    : m_facade(facade), m_trends(trends), m_esInBody(esInBody), m_usarMasaMuscularTotal(usarMasaMuscularTotal)
{
}

std::vector<TrendVisit> PageLineChartSource::Tendencias()
{
    return TrendVisitsInDateOrder(m_trends);
}

double PageLineChartSource::BuscaValor(const QString& item, TDateTime desde, TDateTime hasta, TDateTime& fecha)
{
    const double value = m_facade.BuscaValor(item, QString(), desde, hasta);
    // The facade leaves the whole record of the search in this member, so it is read straight
    // after the search to get the date.
    QString record = m_facade.BuscaValorRegistroCompleto;
    record.replace(u';', u'|');
    fecha = GetRegImporte(record, QStringLiteral("Fecha"));
    return value;
}

QString PageLineChartSource::NombreSerie(const QString& serie)
{
    QString name = serie;
    // The first match gives the caption; a series not in the table keeps its own name.
    for (const tCamposTanita& campo : CamposTanita()) {
        if (campo.CampoOrvane == serie) {
            name = campo.TextoOrvane;
            break;
        }
    }
    if (name == QString::fromLatin1(kMasaMuscularTotal))
        name = NombreMasaMuscular();
    return name;
}

QString PageLineChartSource::NombreMasaMuscular()
{
    return GetFieldNameInBody(QString::fromLatin1(kMasaMuscularTotal), false, m_usarMasaMuscularTotal, m_esInBody);
}

double PageLineChartSource::PesoParaMostrar(double kg)
{
    return WeightForDisplay(kg);
}
