#pragma once
// What the statistics window writes: the result table as tab-separated text
// (every value with two decimals and a decimal comma, every cell followed by
// a TAB, lines ended by CR LF), the file name it proposes for a title, and
// the one-page landscape report holding the chart's picture.

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportModel.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace stats {

// The header line of the column titles, then one line per record.
QString CsvText(const dataset::DataSet& cds, const QStringList& titles);
// The title without the characters a file name cannot hold, plus ".CSV".
QString CsvFileName(const QString& titulo);
// A landscape A4 page (margins 13.23 mm) with the picture over the whole
// printable area, centred and kept in proportion.
std::unique_ptr<report::Report> ChartReport(const QImage& chart);

} // namespace stats
