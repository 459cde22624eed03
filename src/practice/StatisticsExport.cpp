/*
 * Turns a result table into tab-separated text, derives a file name from a title, and wraps a
 * chart picture in a one-page report. The three functions share no state and hand their result
 * back to the caller.
 */
#include "practice/StatisticsExport.h"

#include "core/Files.h"
#include "core/NumberText.h"

#include <cmath>

namespace stats {

QString CsvText(const dataset::DataSet& cds, const QStringList& titles)
{
    QString text;
    for (const QString& t : titles)
        text += t + u'\t';
    text += QStringLiteral("\r\n");
    for (int row = 0; row < cds.recordCount(); ++row) {
        const dataset::DataRow& r = cds.rowAt(row);
        // Stops at the shorter of titles and fields, so surplus titles get no cell and surplus
        // fields are dropped.
        for (int i = 0; i < titles.size() && i < cds.fieldCount(); ++i) {
            // A null counts as 0. The rounding works on hundredths: 2.346 becomes 234.6, then 235,
            // then 2.35.
            const double value = r.at(i).isNull() ? 0.0 : r.at(i).toDouble();
            text += NumToText(99, false, std::round(value * 100) / 100) + u'\t';
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString CsvFileName(const QString& titulo) { return CleanFileName(titulo, QChar(0)) + QStringLiteral(".CSV"); }

std::unique_ptr<report::Report> ChartReport(const QImage& chart)
{
    auto rep = std::make_unique<report::Report>();
    report::ReportPage& page = rep->addPage(QStringLiteral("Page1"));
    page.paperWidthMm = 210;
    page.paperHeightMm = 297;
    page.landscape = true;
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 13.23;
    const QRectF area = page.printableRect();
    report::Band& band = page.addBand(report::BandKind::ReportTitle, QStringLiteral("ReportTitle1"), area.height() - 1);
    report::PictureObject& picture = band.addPicture(QStringLiteral("Picture1"), QRectF(0, 0, area.width(), area.height() - 1));
    picture.image = chart;
    picture.keepAspectRatio = true;
    return rep;
}

} // namespace stats
