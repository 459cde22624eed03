#pragma once
// The agenda print: the appointments of a run of days as a two-column A4
// list grouped by day, built in code on the report engine. The rows come
// from the day table `Agenda` (practice/AgendaData) with the print's texts
// already made; the report reads them through its own dataset.

#include "practice/AgendaData.h"
#include "practice/CitaRules.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportModel.h"

#include <memory>

namespace agenda {

// The printed text of a row: the row's text and, when it has a patient,
// " (Telf. n)" when the telephone is known, " [Terminada]" and " [Avisado]".
QString TextoImpresionCita(const AgendaRow& row, const QString& telefono, const TraFn& tra);
// "Citas para el Lunes, 20 de mayo"; empty for date 0.
QString FechaImpresionCita(TDateTime fecha, const TraFn& tra, const TraFechaFn& traFecha);

struct AgendaPrintRow
{
    TDateTime fecha = 0;
    TDateTime hora = 0;
    QString texto; // as printed
};

// The report and the dataset it reads, kept together.
struct AgendaReport
{
    dataset::DataSet data;
    report::Report report;
};

// The rows of the table that fall on the days dia .. dia + numeroDias - 1,
// in date and time order, with the printed texts (telefono gives a patient's
// telephone).
QList<AgendaPrintRow> FilasDeImpresion(const AgendaTable& table, TDateTime dia, int numeroDias,
                                       const std::function<QString(qint64)>& telefono, const TraFn& tra);

// rango: the heading; memo4: "Centro - Doctor"; paginas: the translated
// "Página [Page#] de [TotalPages#]".
std::unique_ptr<AgendaReport> BuildAgendaReport(const QList<AgendaPrintRow>& rows, const QString& rango,
                                                const QString& memo4, const QString& paginas, const TraFn& tra,
                                                const TraFechaFn& traFecha);

} // namespace agenda
