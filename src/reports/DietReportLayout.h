#pragma once
// The diet report's layout: fifteen pages, one per report kind, their bands
// over the report's in-memory data sets, and memos holding the bracketed
// names the value handler answers, each tagged with the style it takes.

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportModel.h"

#include <QStringList>

#include <memory>

namespace dietreport {

// The objects the report run looks up by name.
namespace names {
inline const QString TituloPortada = QStringLiteral("Memo1");
inline const QString CasillaCompra = QStringLiteral("Memo127");
inline const QString RecetaFotos = QStringLiteral("Memo150");
inline const QString CombinadoFotos = QStringLiteral("Memo152");
inline const QString DiaMenuDelDia = QStringLiteral("Memo284");
inline const QString AlergenosMenuDelDia = QStringLiteral("Memo292");
inline const QString PieMenuDelDia = QStringLiteral("Memo279");
inline const QString AceiteMenuDelDia = QStringLiteral("Memo280");
} // namespace names

// Fonts of the design, mapped to installed free faces.
QString FuenteTitulos(); // for Tahoma
QString FuenteTextos();  // for Trebuchet MS
QString FuenteCuerpo();  // the serif face of body texts

// The detail bands of the day pages (one row per dish position).
const QStringList& BandasDeComidas();
// The day bands that start a new page for each day under option 9.
const QStringList& BandasDeDias();
// The day-end footers.
const QStringList& PiesDeDia();
// Names of every object, band and page the run's handlers look up.
QStringList NombresUsados();

struct DietReportLayout
{
    report::Report rpt;
    dataset::DataSet CdsDias;
    dataset::DataSet CdsHoras;
    dataset::DataSet CdsSemanas;
    dataset::DataSet CdsComidas;
    dataset::DataSet CdsPremisas;
    dataset::DataSet CdsCompra;
    dataset::DataSet CdsResFam;
};

std::unique_ptr<DietReportLayout> BuildDietReportLayout();

} // namespace dietreport
