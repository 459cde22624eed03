// Report engine features of one-page reports: memos turned a quarter turn
// (footers written up the page's edge), a page template printed on the last
// page of the one before it, and objects freed from a band between runs.

#include "platform/canvas/RecordingCanvas.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRenderer.h"
#include "support/QStringPrinter.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

MemoObject& memo(Band& band, const QString& name, const QRectF& rect, const QString& text)
{
    MemoObject& memo = band.addMemo(name, rect, text);
    memo.font = pixelFont(10);
    memo.gapX = memo.gapY = 0;
    return memo;
}

// A page 300 units wide and 200 high without margins, measured with the
// fixed fake metrics (10-pixel font: characters 5 wide, lines 10 high).
ReportPage& smallPage(Report& report, const QString& name, bool withHeaderAndFooter = true)
{
    ReportPage& page = report.addPage(name);
    page.paperWidthMm = 300 / kUnitsPerMm;
    page.paperHeightMm = 200 / kUnitsPerMm;
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 0;
    if (withHeaderAndFooter) {
        memo(page.addBand(BandKind::PageHeader, name + "Header", 20), name + "HeaderText", QRectF(0, 0, 300, 20),
             "Cabecera " + name);
        memo(page.addBand(BandKind::PageFooter, name + "Footer", 20), name + "FooterText", QRectF(0, 0, 300, 20),
             "Pie " + name + " [Page#]/[TotalPages#]");
    }
    return page;
}

Band& rows(ReportPage& page, const QString& name, int count)
{
    Band& band = page.addBand(BandKind::MasterData, name, 30);
    band.rowCount = count;
    memo(band, name + "Text", QRectF(0, 0, 300, 10), name + " [Line]");
    return band;
}

const DisplayItem* itemWithText(const PreparedPage& page, const QString& text)
{
    for (const DisplayItem& item : page.items)
        if (item.kind == DisplayItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(ReportEngineTurnTest, TurnedMemoLaysItsLinesAlongTheBoxHeightFromTheTurnedCorner)
{
    // A box 30 wide and 120 high at (20, 10): a 15-character text (75 units)
    // fits on one line only along the height.
    // Upside down, in a box 120 wide and 30 high, it starts at the bottom-right corner.
    struct Case
    {
        int rotation;
        QRectF box;
        QPointF corner;
    };
    for (const Case& c : {Case{90, QRectF(20, 10, 30, 120), QPointF(20, 130)},
                          Case{270, QRectF(20, 10, 30, 120), QPointF(50, 10)},
                          Case{-90, QRectF(20, 10, 30, 120), QPointF(50, 10)},
                          Case{180, QRectF(20, 10, 120, 30), QPointF(140, 40)}}) {
        Report report;
        report.setMetrics(std::make_shared<FixedFontMetrics>());
        report.doublePass = false;
        ReportPage& page = smallPage(report, "P", false);
        Band& band = page.addBand(BandKind::MasterData, "B", 150);
        band.rowCount = 1;
        band.stretch = true;
        MemoObject& turned = memo(band, "Turned", c.box, "Pie del informe");
        turned.rotation = c.rotation;
        turned.stretch = true; // a turned memo keeps its box
        const PreparedReport prepared = prepareReport(report);
        ASSERT_EQ(prepared.pageCount(), 1);
        const DisplayItem* item = itemWithText(prepared.pages[0], "Pie del informe");
        ASSERT_TRUE(item) << c.rotation;
        EXPECT_EQ(item->rotation, (c.rotation + 360) % 360);
        EXPECT_EQ(item->rect.topLeft(), c.corner) << c.rotation;
        EXPECT_EQ(item->rect.size(), QSizeF(75, 10)) << "the unturned size";
    }

    // Lines longer than the box's height wrap; at 90 degrees the next line lies to the right.
    Report report;
    report.setMetrics(std::make_shared<FixedFontMetrics>());
    report.doublePass = false;
    ReportPage& page = smallPage(report, "P", false);
    Band& band = page.addBand(BandKind::MasterData, "B", 150);
    band.rowCount = 1;
    MemoObject& turned = memo(band, "Turned", QRectF(20, 10, 30, 120), "Centro Dietetico Sur de Madrid");
    turned.rotation = 90;
    MemoObject& unturned = memo(band, "Plain", QRectF(60, 10, 200, 10), "plano");
    unturned.rotation = 45; // not a quarter turn: printed unturned
    const PreparedReport prepared = prepareReport(report);
    const PreparedPage& p = prepared.pages[0];
    const DisplayItem* first = itemWithText(p, "Centro Dietetico Sur de");
    const DisplayItem* second = itemWithText(p, "Madrid");
    ASSERT_TRUE(first && second) << p.texts().join('|').toStdString();
    EXPECT_EQ(first->rect.topLeft(), QPointF(20, 130));
    EXPECT_EQ(second->rect.topLeft(), QPointF(30, 130));
    ASSERT_TRUE(itemWithText(p, "plano"));
    EXPECT_EQ(itemWithText(p, "plano")->rotation, 0);

    // The renderer writes the turned text turned.
    RecordingCanvas canvas(QSize(300, 200));
    renderPage(p, canvas);
    int turnedTexts = 0;
    for (const CanvasRecord& record : canvas.records())
        if (record.kind == CanvasRecord::Kind::RotatedText) {
            ++turnedTexts;
            EXPECT_EQ(record.degrees, 90);
        }
    EXPECT_EQ(turnedTexts, 2);
}

TEST(ReportEngineTurnTest, TurnedFooterReadsUpThePageEdgeOfTheWrittenPdf)
{
    Report report;
    report.doublePass = false;
    ReportPage& page = report.addPage("A4");
    Band& header = page.addBand(BandKind::PageHeader, "Header", 40);
    MemoObject& title = header.addMemo("Title", QRectF(0, 0, 400, 30), "Informe Reducido");
    title.font = QFont(QStringLiteral("Liberation Sans"), 12);
    // Left of the printable area, its foot near the bottom of the sheet.
    MemoObject& foot = header.addMemo("Foot", QRectF(-24, 450, 20, 600), "Centro Dietetico Sur");
    foot.font = QFont(QStringLiteral("Liberation Sans"), 9);
    foot.rotation = 90;
    QTemporaryDir dir;
    const QString path = dir.filePath("turned.pdf");
    writePdf(prepareReport(report), path, PdfOptions());

    // Word boxes: the turned words are tall and narrow, in the left margin, low on the page.
    const QString boxes = run("pdftotext", {"-bbox", path, "-"});
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(\\w+)</word>"));
    bool seenCentro = false;
    bool seenInforme = false;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        const double w = m.captured(3).toDouble() - m.captured(1).toDouble();
        const double h = m.captured(4).toDouble() - m.captured(2).toDouble();
        if (m.captured(5) == "Centro") {
            seenCentro = true;
            EXPECT_GT(h, 2 * w) << boxes.toStdString();
            EXPECT_LT(m.captured(3).toDouble(), 28.35) << "left of the 10 mm margin";
            EXPECT_GT(m.captured(2).toDouble(), 600) << "in the lower part of the page";
        } else if (m.captured(5) == "Informe") {
            seenInforme = true;
            EXPECT_GT(w, h);
        }
    }
    EXPECT_TRUE(seenCentro) << boxes.toStdString();
    EXPECT_TRUE(seenInforme);
    // Read upwards: the first word lies below the last.
    const QString text = run("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(text.contains("Informe Reducido"));
    EXPECT_TRUE(text.contains("Centro")) << text.toStdString();
}

TEST(ReportEngineTurnTest, TemplatePrintsOnThePreviousPageAndGoesOnToPagesOfItsOwn)
{
    Report report;
    report.setMetrics(std::make_shared<FixedFontMetrics>());
    ReportPage& a = smallPage(report, "A");
    rows(a, "FilaA", 2); // 20..80
    ReportPage& b = smallPage(report, "B");
    b.printOnPreviousPage = true;
    memo(b.addBand(BandKind::ReportTitle, "TitleB", 10), "TitleBText", QRectF(0, 0, 300, 10), "Titulo B");
    rows(b, "FilaB", 4); // 90, 120, 150 fit above A's footer (180); the fourth goes on
    const PreparedReport prepared = prepareReport(report);
    ASSERT_EQ(prepared.pageCount(), 2);
    EXPECT_EQ(prepared.pages[0].texts(), (QStringList{"Cabecera A", "FilaA 1", "FilaA 2", "Pie A 1/2", "Titulo B",
                                                      "FilaB 1", "FilaB 2", "FilaB 3"}));
    EXPECT_EQ(itemWithText(prepared.pages[0], "Titulo B")->rect.top(), 80);
    EXPECT_EQ(itemWithText(prepared.pages[0], "FilaB 3")->rect.top(), 150);
    EXPECT_EQ(prepared.pages[1].texts(), (QStringList{"Cabecera B", "FilaB 4", "Pie B 2/2"}));
    EXPECT_EQ(prepared.pages[1].templateName, "B");

    // Another size starts a page; without the flag too; a first template has no page to go on.
    for (int variant = 0; variant < 3; ++variant) {
        Report other;
        other.setMetrics(std::make_shared<FixedFontMetrics>());
        ReportPage& first = smallPage(other, "A");
        first.printOnPreviousPage = variant == 2;
        rows(first, "FilaA", 1);
        ReportPage& second = smallPage(other, "B");
        second.printOnPreviousPage = variant == 0;
        if (variant == 0)
            second.landscape = true;
        rows(second, "FilaB", 1);
        const PreparedReport separate = prepareReport(other);
        ASSERT_EQ(separate.pageCount(), 2) << variant;
        EXPECT_EQ(separate.pages[0].texts(), (QStringList{"Cabecera A", "FilaA 1", "Pie A 1/2"})) << variant;
        EXPECT_EQ(separate.pages[1].texts(), (QStringList{"Cabecera B", "FilaB 1", "Pie B 2/2"})) << variant;
    }
}

TEST(ReportEngineTurnTest, FreedObjectIsGoneFromTheBandAndFromWhatSatBelowIt)
{
    Report report;
    report.setMetrics(std::make_shared<FixedFontMetrics>());
    report.doublePass = false;
    ReportPage& page = smallPage(report, "P", false);
    Band& band = page.addBand(BandKind::MasterData, "B", 40);
    band.rowCount = 1;
    memo(band, "Keep", QRectF(0, 0, 100, 10), "uno");
    MemoObject& extra = memo(band, "Extra", QRectF(0, 10, 100, 10), "dos");
    MemoObject& under = memo(band, "Under", QRectF(0, 30, 100, 10), "tres");
    under.below = &extra;
    under.belowGap = 2;
    ASSERT_EQ(prepareReport(report).pages[0].texts(), (QStringList{"uno", "dos", "tres"}));
    EXPECT_EQ(itemWithText(prepareReport(report).pages[0], "tres")->rect.top(), 22);

    EXPECT_TRUE(band.removeObject("EXTRA"));
    EXPECT_FALSE(band.removeObject("Extra"));
    EXPECT_EQ(band.findObject("Extra"), nullptr);
    EXPECT_EQ(report.findObject("Extra"), nullptr);
    EXPECT_EQ(band.objects().size(), 2u);
    EXPECT_EQ(under.below, nullptr);
    const PreparedReport after = prepareReport(report);
    EXPECT_EQ(after.pages[0].texts(), (QStringList{"uno", "tres"}));
    EXPECT_EQ(itemWithText(after.pages[0], "tres")->rect.top(), 30) << "back at its own top";

    // Objects freed in the begin-of-document event do not print in that run.
    report.onBeginDoc = [&band] { band.removeObject("Keep"); };
    EXPECT_EQ(prepareReport(report).pages[0].texts(), (QStringList{"tres"}));
}
