#include "platform/canvas/RecordingCanvas.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportRenderer.h"
#include "support/QStringPrinter.h"
#include "support/ReportSamples.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

// A page 300 units wide and 200 high without margins; header and footer 20
// high leave 160 for the data. Text is measured with the fixed fake metrics
// (10-pixel font: characters 5 wide, lines 10 high).
struct SmallReport
{
    Report report;
    ReportPage* page = nullptr;
    Band* header = nullptr;
    Band* footer = nullptr;

    SmallReport()
    {
        report.setMetrics(std::make_shared<FixedFontMetrics>());
        page = &report.addPage(QStringLiteral("P"));
        page->paperWidthMm = 300 / kUnitsPerMm;
        page->paperHeightMm = 200 / kUnitsPerMm;
        page->leftMarginMm = page->topMarginMm = page->rightMarginMm = page->bottomMarginMm = 0;
        header = &page->addBand(BandKind::PageHeader, QStringLiteral("Header"), 20);
        memo(*header, QStringLiteral("HeaderText"), QRectF(0, 0, 300, 20), QStringLiteral("Cabecera"));
        footer = &page->addBand(BandKind::PageFooter, QStringLiteral("Footer"), 20);
        memo(*footer, QStringLiteral("PageText"), QRectF(0, 0, 300, 20), QStringLiteral("Página [Page#] de [TotalPages#]"));
    }

    static MemoObject& memo(Band& band, const QString& name, const QRectF& rect, const QString& text)
    {
        MemoObject& memo = band.addMemo(name, rect, text);
        memo.font = pixelFont(10);
        memo.gapX = memo.gapY = 0;
        return memo;
    }

    Band& rows(int count, qreal height)
    {
        Band& band = page->addBand(BandKind::MasterData, QStringLiteral("Rows"), height);
        band.rowCount = count;
        memo(band, QStringLiteral("RowText"), QRectF(0, 0, 300, 10), QStringLiteral("Fila [Line#]"));
        return band;
    }
};

// Top of each item whose text starts with the prefix, per page.
std::vector<std::vector<qreal>> topsOf(const PreparedReport& prepared, const QString& prefix)
{
    std::vector<std::vector<qreal>> result;
    for (const PreparedPage& page : prepared.pages) {
        result.emplace_back();
        for (const DisplayItem& item : page.items)
            if (item.kind == DisplayItem::Kind::Text && item.text.startsWith(prefix))
                result.back().push_back(item.rect.top());
    }
    return result;
}

std::vector<int> countsOf(const PreparedReport& prepared, const QString& prefix)
{
    std::vector<int> counts;
    for (const auto& tops : topsOf(prepared, prefix))
        counts.push_back(int(tops.size()));
    return counts;
}

} // namespace

TEST(ReportEngineTest, RowsMoveToTheNextPageWhenTheyDoNotFit)
{
    struct Case
    {
        int rows;
        qreal height;
        std::vector<int> perPage;
    };
    const Case cases[] = {
        {0, 30, {0}},
        {5, 30, {5}},          // 5 x 30 = 150 of 160
        {6, 30, {5, 1}},
        {11, 30, {5, 5, 1}},
        {16, 10, {16}},        // exactly 160
        {17, 10, {16, 1}},
        {3, 60, {2, 1}},
    };
    for (const Case& c : cases) {
        SmallReport small;
        small.rows(c.rows, c.height);
        const PreparedReport prepared = prepareReport(small.report);
        EXPECT_EQ(countsOf(prepared, "Fila "), c.perPage) << c.rows << " rows of " << c.height;
        // Header and footer on every page, and the page count right on each.
        const int pages = prepared.pageCount();
        for (int p = 0; p < pages; ++p) {
            const QStringList texts = prepared.pages[size_t(p)].texts();
            EXPECT_EQ(texts.first(), "Cabecera");
            EXPECT_EQ(texts.last(), QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages));
        }
        // Rows start under the header and never reach the footer.
        for (const auto& tops : topsOf(prepared, "Fila "))
            for (qreal top : tops) {
                EXPECT_GE(top, 20);
                EXPECT_LE(top + c.height, 180 + 0.01);
            }
    }
}

TEST(ReportEngineTest, SinglePassLeavesTheTotalAtZero)
{
    SmallReport small;
    small.rows(6, 30);
    small.report.doublePass = false;
    const PreparedReport prepared = prepareReport(small.report);
    ASSERT_EQ(prepared.pageCount(), 2);
    EXPECT_EQ(prepared.pages[1].texts().last(), "Página 2 de 0");
}

TEST(ReportEngineTest, StretchedMemoSplitsAcrossPages)
{
    SmallReport small;
    Band& intro = small.rows(3, 30); // 90 of 160 used
    Band& text = small.page->addBand(BandKind::MasterData, QStringLiteral("Text"), 10);
    text.rowCount = 1;
    text.stretch = true;
    text.allowSplit = true;
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Linea %1").arg(i);
    SmallReport::memo(text, QStringLiteral("Long"), QRectF(0, 0, 300, 10), lines.join('\n')).stretch = true;
    Q_UNUSED(intro);
    const PreparedReport prepared = prepareReport(small.report);
    // 7 lines under the three rows, 16 on the next page, the last 7 on the third.
    EXPECT_EQ(countsOf(prepared, "Linea "), (std::vector<int>{7, 16, 7}));
    QStringList printed;
    for (const PreparedPage& page : prepared.pages)
        for (const QString& t : page.texts())
            if (t.startsWith("Linea "))
                printed << t;
    EXPECT_EQ(printed, lines);
    EXPECT_EQ(topsOf(prepared, "Linea ")[1].front(), 20);
}

TEST(ReportEngineTest, BandThatMayNotSplitMovesWhole)
{
    SmallReport small;
    small.rows(3, 30);
    Band& block = small.page->addBand(BandKind::MasterData, QStringLiteral("Block"), 10);
    block.rowCount = 1;
    block.stretch = true;
    SmallReport::memo(block, QStringLiteral("Block"), QRectF(0, 0, 300, 10), "B1\nB2\nB3\nB4\nB5\nB6\nB7\nB8").stretch = true;
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(countsOf(prepared, "B"), (std::vector<int>{0, 8}));
    EXPECT_EQ(topsOf(prepared, "B")[1].front(), 20);
}

TEST(ReportEngineTest, PatientListGroupsByRoomWithCountsAndFooters)
{
    PatientListReport sample({2, 1, 3});
    sample.report.setMetrics(std::make_shared<FixedFontMetrics>());
    const PreparedReport prepared = prepareReport(sample.report);
    ASSERT_EQ(prepared.pageCount(), 1);
    const QStringList texts = prepared.pages[0].texts();
    const QStringList expected = {
        "Centro Dietético Sur - Dra. Ana Gil", "Página 1 de 1", "Lista de pacientes",
        "Habitación 101", "1.", "Paciente 1", "Dieta blanda", "2.", "Paciente 2", "Dieta blanda", "Pacientes: 2",
        "Habitación 102", "1.", "Paciente 3", "Dieta blanda", "Pacientes: 1",
        "Habitación 103", "1.", "Paciente 4", "Dieta blanda", "2.", "Paciente 5", "Dieta blanda", "3.", "Paciente 6",
        "Dieta blanda", "Pacientes: 3",
        "Clínica de nutrición", "Página 1 de 1"};
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(prepared.outline.size(), 3u);
    EXPECT_EQ(prepared.outline[2].text, "Habitación 103");
}

TEST(ReportEngineTest, PatientListOverManyPagesKeepsHeadersWithTheirRows)
{
    PatientListReport sample(std::vector<int>(12, 10));
    sample.report.setMetrics(std::make_shared<FixedFontMetrics>());
    const PreparedReport prepared = prepareReport(sample.report);
    ASSERT_GT(prepared.pageCount(), 2);
    int headers = 0;
    for (int p = 0; p < prepared.pageCount(); ++p) {
        const PreparedPage& page = prepared.pages[size_t(p)];
        const QString number = QStringLiteral("Página %1 de %2").arg(p + 1).arg(prepared.pageCount());
        EXPECT_EQ(page.texts().count(number), 2) << "page " << p + 1; // header and footer
        EXPECT_EQ(page.texts().last(), number);
        const QStringList texts = page.texts();
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i].startsWith("Habitación ")) {
                ++headers;
                ASSERT_LT(i + 1, texts.size());
                EXPECT_EQ(texts[i + 1], "1.") << "a room header is never the last thing on its page";
            }
    }
    EXPECT_EQ(headers, 12);
}

TEST(ReportEngineTest, EventsComeInTheDocumentedOrder)
{
    SmallReport small;
    Band& rows = small.rows(2, 20);
    Band& child = small.page->addBand(BandKind::Child, QStringLiteral("Child"), 10);
    SmallReport::memo(child, QStringLiteral("ChildText"), QRectF(0, 0, 100, 10), QStringLiteral("[Valor]"));
    rows.child = &child;
    small.report.doublePass = false;
    QStringList events;
    small.report.onBeginDoc = [&] { events << "begin"; };
    small.report.onEndDoc = [&] { events << "end"; };
    small.report.onBeforePrint = [&](ReportComponent& c) { events << "before " + c.name(); };
    small.report.onAfterPrint = [&](ReportComponent& c) { events << "after " + c.name(); };
    small.report.onGetValue = [&](const QString& name, QVariant& value) {
        events << "value " + name;
        value = QStringLiteral("v");
    };
    prepareReport(small.report);
    const QStringList row = {"before Rows", "before RowText", "after RowText", "after Rows",
                             "before Child", "before ChildText", "value Valor", "after ChildText", "after Child"};
    QStringList expected = {"begin", "before Header", "before HeaderText", "after HeaderText", "after Header"};
    expected << row << row;
    expected << QStringList{"before Footer", "before PageText", "after PageText", "after Footer", "end"};
    EXPECT_EQ(events, expected);
}

TEST(ReportEngineTest, HeightsComeBackAfterEachBandButVisibilityStays)
{
    SmallReport small;
    Band& rows = small.rows(3, 30);
    Band& child = small.page->addBand(BandKind::Child, QStringLiteral("Child"), 10);
    SmallReport::memo(child, QStringLiteral("ChildText"), QRectF(0, 0, 100, 10), QStringLiteral("Hijo [Line#]"));
    rows.child = &child;
    // Each pass starts with the row shown, as report code does.
    small.report.onBeginDoc = [&] { rows.visible = true; };
    small.report.onBeforePrint = [&](ReportComponent& c) {
        if (&c != &rows)
            return;
        const int line = small.report.engine().line;
        if (line == 1)
            rows.height = 0; // shrinks this row only
        if (line == 2)
            rows.visible = false; // hides this row and its child, and stays hidden
    };
    const PreparedReport prepared = prepareReport(small.report);
    ASSERT_EQ(prepared.pageCount(), 1);
    EXPECT_EQ(prepared.pages[0].texts(), (QStringList{"Cabecera", "Fila 1", "Hijo 1", "Página 1 de 1"}));
    EXPECT_EQ(topsOf(prepared, "Hijo ")[0].front(), 20); // the first row took no room
    EXPECT_DOUBLE_EQ(rows.height, 30);
}

TEST(ReportEngineTest, DetailRowsFollowTheirMasterRow)
{
    SmallReport small;
    dataset::DataSet rooms;
    rooms.addFieldDef("Id", dataset::FieldType::Integer);
    rooms.createDataSet();
    dataset::DataSet beds;
    beds.addFieldDef("Room", dataset::FieldType::Integer);
    beds.addFieldDef("Bed", dataset::FieldType::String, 10);
    beds.createDataSet();
    for (int id : {1, 2}) {
        rooms.append();
        rooms.fieldByName(u"Id").setAsInteger(id);
        rooms.post();
    }
    for (auto [room, bed] : std::vector<std::pair<int, const char*>>{{2, "c"}, {1, "a"}, {1, "b"}}) {
        beds.append();
        beds.fieldByName(u"Room").setAsInteger(room);
        beds.fieldByName(u"Bed").setAsString(bed);
        beds.post();
    }
    small.report.registerDataSet("Rooms", &rooms);
    small.report.registerDataSet("Beds", &beds);
    Band& master = small.page->addBand(BandKind::MasterData, "Master", 10);
    master.dataSet = &rooms;
    SmallReport::memo(master, "M", QRectF(0, 0, 100, 10), "Room [Rooms.\"Id\"]");
    Band& detail = small.page->addBand(BandKind::DetailData, "Detail", 10);
    detail.dataSet = &beds;
    detail.masterField = "Id";
    detail.detailField = "Room";
    SmallReport::memo(detail, "D", QRectF(10, 0, 100, 10), "Bed [Beds.Bed] [Line#]");
    master.details.push_back(&detail);
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(prepared.pages[0].texts(),
              (QStringList{"Cabecera", "Room 1", "Bed a 1", "Bed b 2", "Room 2", "Bed c 1", "Página 1 de 1"}));
}

TEST(ReportEngineTest, ColumnsFillLeftToRightBeforeANewPage)
{
    SmallReport small;
    small.page->columns = 2;
    small.rows(23, 20); // 8 per column
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(countsOf(prepared, "Fila "), (std::vector<int>{16, 7}));
    std::vector<qreal> lefts;
    for (const DisplayItem& item : prepared.pages[0].items)
        if (item.text == "Fila 8" || item.text == "Fila 9")
            lefts.push_back(item.rect.left());
    EXPECT_EQ(lefts, (std::vector<qreal>{0, 150}));
}

TEST(ReportEngineTest, AlignmentFramesAndShapesReachTheCanvas)
{
    SmallReport small;
    Band& rows = small.rows(1, 40);
    MemoObject& right = SmallReport::memo(rows, "Right", QRectF(100, 10, 100, 20), "fin");
    right.alignment = Qt::AlignRight | Qt::AlignVCenter;
    right.frame.setAll(true);
    right.fill = Qt::yellow;
    rows.addShape("Circle", QRectF(250, 0, 20, 20), ShapeObject::Shape::Ellipse).brush = Qt::blue;
    QImage photo(40, 20, QImage::Format_ARGB32);
    photo.fill(Qt::green);
    PictureObject& picture = rows.addPicture("Photo", QRectF(200, 0, 40, 40));
    picture.image = photo;
    const PreparedReport prepared = prepareReport(small.report);
    RecordingCanvas canvas(QSize(300, 200), std::make_shared<FixedFontMetrics>());
    renderPage(prepared.pages[0], canvas);
    const CanvasRecord* fin = canvas.findText("fin");
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(fin->rect.topLeft(), QPointF(185, 20 + 10 + 5)); // right-aligned, centred vertically
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::Line), 4);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPath), 1); // the ellipse
    const auto images = canvas.recordsOf(CanvasRecord::Kind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].rect, QRectF(200, 20 + 10, 40, 20)); // kept its shape, centred
    EXPECT_EQ(canvas.texts(), (QStringList{"Cabecera", "Fila 1", "fin", "Página 1 de 1"}));
}

TEST(ReportEngineTest, ObjectsMadeInBeforePrintPrintAndStay)
{
    SmallReport small;
    Band& rows = small.rows(2, 20);
    small.report.onBeforePrint = [&](ReportComponent& c) {
        if (&c != &rows || rows.findObject("Extra"))
            return;
        // Made on the first row of the first pass; later rows reuse it by name.
        SmallReport::memo(rows, "Extra", QRectF(150, 0, 100, 10), "extra [Line#]");
    };
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(prepared.pages[0].texts(),
              (QStringList{"Cabecera", "Fila 1", "extra 1", "Fila 2", "extra 2", "Página 1 de 1"}));
    EXPECT_EQ(rows.objects().size(), 2u);
}

TEST(ReportEngineTest, HtmlMemoPlacesStyledRunsAndImagesInline)
{
    SmallReport small;
    Band& rows = small.rows(1, 30);
    QImage gluten(10, 10, QImage::Format_ARGB32);
    gluten.fill(Qt::darkYellow);
    small.report.setImage("gluten", gluten);
    MemoObject& memo = SmallReport::memo(rows, "Alergenos", QRectF(0, 10, 300, 20), "<b>Pan</b> <img src=\"gluten\"> [Nombre]");
    memo.allowHtml = true;
    small.report.setVariable("Nombre", "<i>no es marca</i>"); // texts from the report code carry their tags
    const PreparedReport prepared = prepareReport(small.report);
    std::vector<DisplayItem> items;
    for (const DisplayItem& item : prepared.pages[0].items)
        if (item.source == "Alergenos")
            items.push_back(item);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text, "Pan");
    EXPECT_TRUE(items[0].font.bold());
    EXPECT_EQ(items[1].text, " ");
    EXPECT_EQ(items[2].kind, DisplayItem::Kind::Image);
    EXPECT_EQ(items[2].rect, QRectF(20, 30, 10, 10)); // after "Pan " (4 characters of 5 units)
    EXPECT_EQ(items[3].text, " ");
    EXPECT_EQ(items[4].text, "no es marca");
    EXPECT_TRUE(items[4].font.italic());
    EXPECT_FALSE(items[4].font.bold());
}

TEST(ReportEngineTest, DataValuesInAnHtmlMemoPrintAsTheTextTheyAre)
{
    SmallReport small;
    QImage big(4, 4, QImage::Format_ARGB32);
    big.fill(Qt::red);
    small.report.setImage("logo", big);
    dataset::DataSet patients;
    patients.addFieldDef("Notas", dataset::FieldType::String, 200);
    patients.createDataSet();
    patients.append();
    const QString hostile = "a<br>b <font color=\"#ff0000\">c</font><img src=\"logo\" width=6000 height=6000> &amp;";
    patients.fieldByName(u"Notas").setAsString(hostile);
    patients.post();
    small.report.registerDataSet("Pac", &patients);
    small.report.onGetValue = [](const QString& name, QVariant& value) {
        if (name == "Extra")
            value = QStringLiteral("<b>x</b>");
    };
    Band& band = small.page->addBand(BandKind::MasterData, "Band", 30);
    band.rowCount = 1;
    MemoObject& memo = SmallReport::memo(band, "Notes", QRectF(0, 0, 3000, 30), "<i>Notas:</i> [Pac.\"Notas\"] [Extra]");
    memo.allowHtml = true;
    const PreparedReport prepared = prepareReport(small.report);
    std::vector<DisplayItem> items;
    for (const DisplayItem& item : prepared.pages[0].items)
        if (item.source == "Notes")
            items.push_back(item);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Notas:");
    EXPECT_TRUE(items[0].font.italic());
    // One line, one style, no picture: the values' tags are their text.
    EXPECT_EQ(items[1].text, " " + hostile + " <b>x</b>");
    EXPECT_FALSE(items[1].font.italic());
    EXPECT_FALSE(items[1].font.bold());
    EXPECT_EQ(items[1].colour, items[0].colour);
}

TEST(ReportEngineTest, MemoThatDoesNotStretchShowsOnlyTheLinesThatStartInside)
{
    SmallReport small;
    Band& rows = small.rows(1, 40);
    SmallReport::memo(rows, "Short", QRectF(0, 10, 300, 25), "a\nb\nc\nd");
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(prepared.pages[0].texts(), (QStringList{"Cabecera", "Fila 1", "a", "b", "c", "Página 1 de 1"}));
}

TEST(ReportEngineTest, PageTemplatesFollowEachOtherAndNumberOn)
{
    SmallReport small;
    small.rows(6, 30); // pages 1 and 2
    ReportPage& second = small.report.addPage("Second");
    second.paperWidthMm = 200 / kUnitsPerMm;
    second.paperHeightMm = 300 / kUnitsPerMm;
    second.leftMarginMm = second.topMarginMm = second.rightMarginMm = second.bottomMarginMm = 0;
    Band& title = second.addBand(BandKind::ReportTitle, "SecondTitle", 10);
    SmallReport::memo(title, "T", QRectF(0, 0, 200, 10), "Segunda [Page#]/[TotalPages#]");
    Band& rows = second.addBand(BandKind::MasterData, "SecondRows", 10);
    rows.rowCount = 2;
    rows.startNewPage = true;
    SmallReport::memo(rows, "R", QRectF(0, 0, 200, 10), "S[Line#]");
    small.report.addPage("Hidden").visible = false;
    const PreparedReport prepared = prepareReport(small.report);
    // Each row asks for a page of its own unless it would be the first thing on it.
    ASSERT_EQ(prepared.pageCount(), 5);
    EXPECT_EQ(prepared.pages[2].templateName, "Second");
    EXPECT_EQ(prepared.pages[2].size, QSizeF(200, 300));
    EXPECT_EQ(prepared.pages[2].texts(), (QStringList{"Segunda 3/5"}));
    EXPECT_EQ(prepared.pages[3].texts(), (QStringList{"S1"}));
    EXPECT_EQ(prepared.pages[4].texts(), (QStringList{"S2"}));
    EXPECT_EQ(prepared.pages[1].texts().last(), "Página 2 de 5");
}

TEST(ReportEngineTest, StopEndsThePreparationAfterTheBandItPrints)
{
    SmallReport small;
    Band& rows = small.rows(40, 30);
    small.report.onAfterPrint = [&](ReportComponent& c) {
        if (&c == &rows && small.report.engine().absoluteLine == 7)
            small.report.stop();
    };
    EXPECT_FALSE(small.report.running());
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(prepared.pageCount(), 0) << "a stopped first pass builds no pages";
    EXPECT_FALSE(small.report.running());
    small.report.onAfterPrint = nullptr;
    EXPECT_EQ(prepareReport(small.report).pageCount(), 8) << "the next run starts afresh";
}

TEST(ReportEngineTest, BoxesThatGrowWithTheBandKeepOneHeight)
{
    SmallReport small;
    Band& headings = small.page->addBand(BandKind::ReportTitle, "Headings", 12);
    headings.stretch = true;
    MemoObject& shortOne = SmallReport::memo(headings, "Lunes", QRectF(0, 2, 50, 10), "Lunes");
    MemoObject& longOne = SmallReport::memo(headings, "Miercoles", QRectF(50, 2, 50, 10), "Dia 3: Miercoles");
    for (MemoObject* m : {&shortOne, &longOne}) {
        m->stretch = m->growWithBand = true;
        m->fill = Qt::yellow;
    }
    Band& rows = small.rows(1, 10);
    Q_UNUSED(rows);
    const PreparedReport prepared = prepareReport(small.report);
    // "Dia 3:" and "Miercoles" on two lines: the band is 22 high, both boxes 20, the row below them.
    std::vector<QRectF> fills;
    for (const DisplayItem& item : prepared.pages[0].items)
        if (item.kind == DisplayItem::Kind::FillRect)
            fills.push_back(item.rect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_DOUBLE_EQ(fills[0].height(), 20);
    EXPECT_DOUBLE_EQ(fills[1].height(), 20);
    EXPECT_EQ(topsOf(prepared, "Fila")[0], std::vector<qreal>{20 + 22});
}

TEST(ReportEngineTest, GridRowsMoveDownUnderATallerRowAndItsBoxesKeepOneHeight)
{
    // Two rows of two cells, each cell a 20-high box over a 10-high total;
    // the first row's left cell holds three lines.
    SmallReport small;
    Band& grid = small.page->addBand(BandKind::ReportTitle, "Grid", 60);
    grid.stretch = grid.rowsFollow = true;
    const QStringList texts = {"Uno dos tres", "Uno", "Cinco", "Seis"};
    for (int k = 0; k < 4; ++k) {
        const qreal x = (k % 2) * 50, y = (k / 2) * 30;
        MemoObject& box = SmallReport::memo(grid, QStringLiteral("Box%1").arg(k), QRectF(x, y, 30, 20), texts[k]);
        box.stretch = box.growWithBand = true;
        box.fill = Qt::yellow;
        SmallReport::memo(grid, QStringLiteral("Total%1").arg(k), QRectF(x, y + 20, 30, 10), QStringLiteral("Total"));
    }
    const PreparedReport prepared = prepareReport(small.report);
    std::vector<QRectF> fills;
    for (const DisplayItem& item : prepared.pages[0].items)
        if (item.kind == DisplayItem::Kind::FillRect)
            fills.push_back(item.rect);
    ASSERT_EQ(fills.size(), 4u);
    // Three lines make the first row's boxes 30 high; the second row keeps 20, 10 lower.
    EXPECT_DOUBLE_EQ(fills[0].height(), 30);
    EXPECT_DOUBLE_EQ(fills[1].height(), 30);
    EXPECT_DOUBLE_EQ(fills[2].top(), 20 + 40);
    EXPECT_DOUBLE_EQ(fills[2].height(), 20);
    EXPECT_DOUBLE_EQ(fills[3].height(), 20);
    EXPECT_EQ(topsOf(prepared, "Total")[0], (std::vector<qreal>{20 + 30, 20 + 30, 20 + 60, 20 + 60}));
    // Nothing of a row reaches into the next.
    EXPECT_LE(fills[0].bottom(), 20 + 30);
}

TEST(ReportEngineTest, AGridTallerThanThePageBreaksBetweenItsRows)
{
    // Seven rows, 2 apart, of a 20-high box over a 10-high total: 224 units
    // where a page holds 160. The break comes in the gap under the fifth
    // row, not between a box and the total it touches; no box is cut.
    SmallReport small;
    Band& grid = small.page->addBand(BandKind::ReportTitle, "Grid", 224);
    grid.stretch = grid.rowsFollow = grid.allowSplit = true;
    for (int r = 0; r < 7; ++r) {
        MemoObject& box = SmallReport::memo(grid, QStringLiteral("Box%1").arg(r), QRectF(0, r * 32, 100, 20),
                                            QStringLiteral("Uno dos"));
        box.stretch = box.growWithBand = true;
        box.fill = Qt::yellow;
        SmallReport::memo(grid, QStringLiteral("Total%1").arg(r), QRectF(0, r * 32 + 20, 100, 10), QStringLiteral("Total"));
    }
    const PreparedReport prepared = prepareReport(small.report);
    EXPECT_EQ(countsOf(prepared, "Total"), (std::vector<int>{5, 2}));
    EXPECT_EQ(countsOf(prepared, "Uno"), (std::vector<int>{5, 2}));
    for (const PreparedPage& page : prepared.pages) {
        for (const DisplayItem& item : page.items) {
            if (item.kind == DisplayItem::Kind::FillRect) {
                EXPECT_DOUBLE_EQ(item.rect.height(), 20) << item.source.toStdString();
            }
        }
    }
    EXPECT_EQ(topsOf(prepared, "Total")[1], (std::vector<qreal>{20 + 20, 20 + 52}));
}

// A heading kept with the band after it goes on to the next page with that
// band rather than end a page alone; two headings go on together, a heading
// that already stands at the top of its page stays, and a band of which a
// line still fits keeps its heading on the page.
TEST(ReportEngineTest, AHeadingKeptWithTheNextBandNeverEndsAPage)
{
    struct Case
    {
        const char* what;
        int rows;       // rows of 30 before the headings (160 for the data)
        int headings;   // headings of 10 kept with the next band
        qreal next;     // lines of 10 in the band after them
        bool split;     // that band may split
        std::vector<int> headingsPerPage;
        std::vector<int> linesPerPage;
    };
    const Case cases[] = {
        {"a block that moves whole", 4, 1, 4, false, {0, 1}, {0, 4}},
        {"two headings and the block", 4, 2, 3, false, {0, 2}, {0, 3}},
        {"a split band of which lines fit", 4, 1, 4, true, {1, 0}, {3, 1}},
        {"a split band of which nothing fits", 5, 1, 4, true, {0, 1}, {0, 4}},
        {"a heading at the top of its page", 0, 1, 17, false, {1, 0}, {0, 17}},
        {"a block that fits", 3, 1, 4, false, {1}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallReport small;
        if (c.rows > 0)
            small.rows(c.rows, 30);
        for (int h = 1; h <= c.headings; ++h) {
            Band& heading = small.page->addBand(BandKind::MasterData, QStringLiteral("Heading%1").arg(h), 10);
            heading.rowCount = 1;
            heading.keepWithNext = true;
            heading.outlineText = QStringLiteral("Titulo %1").arg(h);
            SmallReport::memo(heading, QStringLiteral("HeadingText%1").arg(h), QRectF(0, 0, 300, 10),
                              QStringLiteral("Titulo %1:").arg(h));
        }
        Band& body = small.page->addBand(BandKind::MasterData, QStringLiteral("Body"), 10);
        body.rowCount = 1;
        body.stretch = true;
        body.allowSplit = c.split;
        QStringList lines;
        for (int i = 1; i <= int(c.next); ++i)
            lines << QStringLiteral("Linea %1").arg(i);
        SmallReport::memo(body, QStringLiteral("BodyText"), QRectF(0, 0, 300, 10), lines.join(u'\n')).stretch = true;
        const PreparedReport prepared = prepareReport(small.report);
        std::vector<int> headings = countsOf(prepared, "Titulo ");
        std::vector<int> bodyLines = countsOf(prepared, "Linea ");
        // The pages of the rows before.
        const size_t skip = size_t(prepared.pageCount()) - c.headingsPerPage.size();
        EXPECT_EQ(std::vector<int>(headings.begin() + qsizetype(skip), headings.end()), c.headingsPerPage);
        EXPECT_EQ(std::vector<int>(bodyLines.begin() + qsizetype(skip), bodyLines.end()), c.linesPerPage);
        // A heading that went on stands at the top of the page, its band under it, and its outline entry goes along.
        if (c.headingsPerPage.front() == 0) {
            const int page = prepared.pageCount() - 1;
            EXPECT_EQ(topsOf(prepared, "Titulo 1")[size_t(page)].front(), 20);
            EXPECT_EQ(topsOf(prepared, "Linea 1")[size_t(page)].front(), 20 + 10 * c.headings);
            for (const OutlineEntry& entry : prepared.outline)
                if (entry.text.startsWith("Titulo ")) {
                    EXPECT_EQ(entry.page, page) << entry.text.toStdString();
                    EXPECT_GE(entry.top, 20);
                }
        }
    }
}
