#include "platform/report/ui/ReportPrinting.h"

#include "platform/canvas/ImageCanvas.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportRenderer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace report {

namespace {

// The page's paper upright, turned when the page is wider than high.
QPageLayout pageLayoutOf(const PreparedPage& page)
{
    const qreal width = page.size.width() / kUnitsPerMm;
    const qreal height = page.size.height() / kUnitsPerMm;
    const QPageSize paper(QSizeF(qMin(width, height), qMax(width, height)), QPageSize::Millimeter, QString(),
                          QPageSize::FuzzyMatch);
    return QPageLayout(paper, width > height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

bool printReport(const PreparedReport& report, QPrinter& printer, int fromPage, int toPage)
{
    if (report.pages.empty())
        return true;
    const int first = qBound(1, fromPage > 0 ? fromPage : 1, report.pageCount());
    const int last = qBound(first, toPage > 0 ? toPage : report.pageCount(), report.pageCount());
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report.pages[size_t(first - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = printer.resolution() / kUnitsPerInch;
    for (int number = first; number <= last; ++number) {
        const PreparedPage& page = report.pages[size_t(number - 1)];
        if (number > first) {
            printer.setPageLayout(pageLayoutOf(page));
            printer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        PainterCanvas canvas(painter, page.size.toSize());
        renderPage(page, canvas);
        painter.restore();
    }
    return painter.end();
}

} // namespace report
