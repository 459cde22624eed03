#pragma once
// The patient report's layout, built in code: the cover, the report's body
// (one group of bands per part of the patient's file, each group starting
// with its heading band), the evolution charts on a landscape page and the
// three reduced one-page reports, each a page of its own. A picture whose tag names a file page
// element shows that element; "Evo" and the "EvoModelo..." tags show
// evolution charts. The bands and objects carry the names the report code
// looks up.

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportModel.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace patientreport {

struct PatientReportLayout
{
    report::Report rpt;
    dataset::DataSet CdsTablaDeDatosLOCAL;
    dataset::DataSet CdsCaja;
    dataset::DataSet CdsCitas;
    dataset::DataSet CdsAdjuntos;
    dataset::DataSet CdsEje;
    dataset::DataSet CdsCaracteristicas;
    dataset::DataSet CdsCarFitness;

    // The bands of each part ("Compo" ...), in order; the first is its heading.
    QHash<QString, QList<report::Band*>> bandasDeParte;
    // The part of each band.
    QHash<const report::Band*, QString> parteDeBanda;
    // The explanation child bands.
    QStringList explicaciones;
    // The footers of the reduced reports, turned to read up the page's left edge.
    QStringList piesRotados;

    report::Band* band(const QString& name) const { return rpt.findBand(name); }
};

std::unique_ptr<PatientReportLayout> BuildPatientReportLayout();

// Every band, object and page name the report code looks up by name.
QStringList NombresUsadosInformePaciente();

} // namespace patientreport
