#include "platform/ini/IniFile.h"
#include "platform/report/PreviewZoom.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ui/ReportPreview.h"
#include "platform/report/ui/ReportPrinting.h"
#include "support/QStringPrinter.h"
#include "support/ReportSamples.h"
#include "support/Screenshot.h"

#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace report;

TEST(PreviewZoomTest, StepsStayWithinTheLimits)
{
    struct Case
    {
        qreal from;
        qreal in;
        qreal out;
    };
    const Case cases[] = {
        {1, 1.25, 0.8},
        {2.5, 3, 2},
        {3, 3, 2.4},
        {0.0001, 0.000125, 0.0001},
        {0.0001 * 1.1, 0.0001 * 1.1 * 1.25, 0.0001},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(zoomIn(c.from), c.in) << c.from;
        EXPECT_DOUBLE_EQ(zoomOut(c.from), c.out) << c.from;
    }
    EXPECT_EQ(zoomLabel(1.25), "125%");
    EXPECT_EQ(zoomLabel(0.004), "0%");
    EXPECT_EQ(zoomLabel(3), "300%");
}

TEST(PreviewZoomTest, FittingModes)
{
    const QSizeF page(800, 1000);
    EXPECT_DOUBLE_EQ(zoomForMode(ZoomMode::Fixed, page, QSizeF(420, 520), 1.5), 1.5);
    EXPECT_DOUBLE_EQ(zoomForMode(ZoomMode::PageWidth, page, QSizeF(420, 520), 1), 0.5);
    EXPECT_DOUBLE_EQ(zoomForMode(ZoomMode::WholePage, page, QSizeF(1620, 520), 1), 0.5);
    EXPECT_DOUBLE_EQ(zoomForMode(ZoomMode::ManyPages, page, QSizeF(4 * 200 + 3 * 10 + 20, 500), 1), 0.25);
    EXPECT_DOUBLE_EQ(zoomForMode(ZoomMode::PageWidth, page, QSizeF(100000, 100), 1), kMaxZoom);
}

TEST(PreviewZoomTest, SettingsRoundTripThroughTheIniFile)
{
    QTemporaryDir dir;
    ini::IniFile file(dir.filePath("Q11.ini"));
    const PreviewSettings defaults = PreviewSettings::read(file, "DlgVistaPrevia");
    EXPECT_DOUBLE_EQ(defaults.zoom, 1);
    EXPECT_TRUE(defaults.thumbnails);
    EXPECT_EQ(defaults.thumbnailWidth, 150);
    PreviewSettings chosen{1.953125, false, 210};
    chosen.write(file, "DlgVistaPrevia");
    const PreviewSettings read = PreviewSettings::read(ini::IniFile(file.fileName()), "DlgVistaPrevia");
    EXPECT_DOUBLE_EQ(read.zoom, 1.953125);
    EXPECT_FALSE(read.thumbnails);
    EXPECT_EQ(read.thumbnailWidth, 210);
    // A damaged zoom reads as the default; one out of range is kept within the limits.
    file.WriteString("DlgVistaPrevia", "Pvw.Zoom", "mucho");
    EXPECT_DOUBLE_EQ(PreviewSettings::read(file, "DlgVistaPrevia").zoom, 1);
    file.WriteString("DlgVistaPrevia", "Pvw.Zoom", "40");
    EXPECT_DOUBLE_EQ(PreviewSettings::read(file, "DlgVistaPrevia").zoom, kMaxZoom);
}

TEST(ReportPreviewTest, NavigatesZoomsAndShowsThumbnailsAndOutline)
{
    PatientListReport sample(std::vector<int>(12, 10));
    PreparedReport prepared = prepareReport(sample.report);
    const int pages = prepared.pageCount();
    ASSERT_GE(pages, 3);
    ReportPreview preview;
    preview.resize(900, 700);
    preview.show();
    std::vector<int> changes;
    QObject::connect(&preview, &ReportPreview::pageChanged, [&](int page) { changes.push_back(page); });
    preview.setReport(std::move(prepared));
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_FALSE(preview.thumbnailsVisible());
    EXPECT_EQ(preview.thumbnails()->count(), 0) << "thumbnails are drawn when the strip shows";
    EXPECT_EQ(preview.outline()->topLevelItemCount(), 12);
    EXPECT_EQ(preview.outline()->topLevelItem(0)->text(0), "Habitación 101");

    preview.next();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.last();
    EXPECT_EQ(preview.currentPage(), pages);
    preview.next();
    EXPECT_EQ(preview.currentPage(), pages);
    preview.first();
    preview.prior();
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(changes, (std::vector<int>{1, 2, pages, 1}));

    preview.setZoom(2.5);
    preview.zoomIn();
    EXPECT_DOUBLE_EQ(preview.zoom(), 3);
    preview.setZoomMode(ZoomMode::PageWidth);
    const QWidget* viewport = preview.pagesView()->parentWidget();
    EXPECT_NEAR(preview.pageRect(0).width(), viewport->width() - 2 * kPreviewGap, 1.5);
    preview.setZoomMode(ZoomMode::WholePage);
    EXPECT_LE(preview.pageRect(0).height(), viewport->height() - 2 * kPreviewGap + 1);
    preview.setThumbnailsVisible(true);
    EXPECT_EQ(preview.thumbnails()->count(), pages);
    preview.setPage(2);
    EXPECT_EQ(preview.thumbnails()->currentRow(), 1);
    SaveScreenshot(&preview, "ReportPreview-patientList");
}

TEST(ReportPrintingTest, PrintsEveryPageAtItsSize)
{
    PatientListReport sample(std::vector<int>(12, 10));
    sample.report.pages().front()->landscape = true;
    const PreparedReport prepared = prepareReport(sample.report);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impreso.pdf"));
    ASSERT_TRUE(printReport(prepared, printer, 2, 0));
    QProcess info;
    info.start("pdfinfo", {dir.filePath("impreso.pdf")});
    ASSERT_TRUE(info.waitForFinished());
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(prepared.pageCount() - 1)))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 59[45](\\.\\d+)? pts"))) << text.toStdString();
}
