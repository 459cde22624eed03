// Master-detail features of the report engine: a footer after each master
// row's details, memos that suppress a value repeated from the previous row,
// get-value answers taken as markup, one outline entry per page template,
// an object placed under a growing memo and a fixed memo clipped to its box.

#include "platform/canvas/RecordingCanvas.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/ReportEngine.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

struct DetailReport
{
    Report report;
    ReportPage* page = nullptr;
    dataset::DataSet days;
    dataset::DataSet meals;
    Band* master = nullptr;
    Band* detail = nullptr;
    MemoObject* meal = nullptr;

    explicit DetailReport(int dayCount = 2, int pageHeight = 400)
    {
        report.setMetrics(std::make_shared<FixedFontMetrics>());
        report.doublePass = false;
        page = &report.addPage(QStringLiteral("MenuDiario"));
        page->paperWidthMm = 300 / kUnitsPerMm;
        page->paperHeightMm = pageHeight / kUnitsPerMm;
        page->leftMarginMm = page->topMarginMm = page->rightMarginMm = page->bottomMarginMm = 0;
        days.addFieldDef(QStringLiteral("Dia"), dataset::FieldType::Integer);
        days.createDataSet();
        for (int d = 1; d <= dayCount; ++d) {
            days.append();
            days.fieldByName(u"Dia").setAsInteger(d);
            days.post();
        }
        meals.addFieldDef(QStringLiteral("Comida"), dataset::FieldType::String, 20);
        meals.createDataSet();
        for (const char* m : {"Desayuno", "Desayuno", "Comida"}) {
            meals.append();
            meals.fieldByName(u"Comida").setAsString(QString::fromLatin1(m));
            meals.post();
        }
        report.registerDataSet(QStringLiteral("Dias"), &days);
        report.registerDataSet(QStringLiteral("Comidas"), &meals);
        master = &page->addBand(BandKind::MasterData, QStringLiteral("Dias"), 10);
        master->dataSet = &days;
        memo(*master, QStringLiteral("DiaMemo"), QRectF(0, 0, 300, 10), QStringLiteral("Dia [Dias.\"Dia\"]"));
        detail = &page->addBand(BandKind::DetailData, QStringLiteral("Detalle"), 10);
        detail->dataSet = &meals;
        master->details.push_back(detail);
        meal = &memo(*detail, QStringLiteral("Meal"), QRectF(0, 0, 300, 10), QStringLiteral("[Comidas.\"Comida\"]"));
        Band& footer = page->addBand(BandKind::GroupFooter, QStringLiteral("Pie"), 10);
        detail->footer = &footer;
        memo(footer, QStringLiteral("PieMemo"), QRectF(0, 0, 300, 10), QStringLiteral("Fin del dia"));
    }

    static MemoObject& memo(Band& band, const QString& name, const QRectF& rect, const QString& text)
    {
        MemoObject& memo = band.addMemo(name, rect, text);
        memo.font = pixelFont(10);
        memo.gapX = memo.gapY = 0;
        return memo;
    }
};

QStringList allTexts(const PreparedReport& prepared)
{
    QStringList out;
    for (const PreparedPage& page : prepared.pages)
        out << page.texts();
    return out;
}

} // namespace

TEST(ReportEngineDetailTest, FooterAfterEachMastersDetailsAndRepeatsSuppressedPerMaster)
{
    DetailReport r;
    r.meal->suppressRepeated = true;
    EXPECT_EQ(allTexts(prepareReport(r.report)),
              (QStringList{"Dia 1", "Desayuno", "Comida", "Fin del dia", "Dia 2", "Desayuno", "Comida", "Fin del dia"}));
    // Without rows no footer prints.
    r.meals.emptyDataSet();
    EXPECT_EQ(allTexts(prepareReport(r.report)), (QStringList{"Dia 1", "Dia 2"}));
}

TEST(ReportEngineDetailTest, GetValueAnswersAreMarkupOnlyWhereTheMemoSaysSo)
{
    DetailReport r(1);
    r.report.onGetValue = [](const QString& name, QVariant& value) {
        if (name == QLatin1String("Nombre"))
            value = QStringLiteral("Paciente: <b>Ana <12> & co");
    };
    MemoObject& plain = DetailReport::memo(*r.master, "Plain", QRectF(0, 10, 300, 10), "[Nombre]");
    plain.allowHtml = true;
    r.master->height = 30;
    MemoObject& styled = DetailReport::memo(*r.master, "Styled", QRectF(0, 20, 300, 10), "[Nombre]");
    styled.allowHtml = true;
    styled.valuesAreMarkup = true;
    const PreparedReport prepared = prepareReport(r.report);
    QStringList plainTexts;
    QStringList styledTexts;
    bool bold = false;
    for (const DisplayItem& item : prepared.pages.front().items) {
        if (item.source == QLatin1String("Plain"))
            plainTexts << item.text;
        if (item.source == QLatin1String("Styled")) {
            styledTexts << item.text;
            bold = bold || (item.font.bold() && item.text.contains(QLatin1String("Ana")));
        }
    }
    EXPECT_TRUE(plainTexts.join(QString()).contains(QStringLiteral("<b>"))) << "data prints as written";
    EXPECT_FALSE(styledTexts.join(QString()).contains(QStringLiteral("<b>")));
    EXPECT_TRUE(styledTexts.join(QString()).contains(QStringLiteral("<12>"))) << "an unknown tag prints as text";
    EXPECT_TRUE(bold) << "the unclosed <b> runs to the end";
}

TEST(ReportEngineDetailTest, PageOutlineOnceOverSeveralPages)
{
    DetailReport r(30, 120);
    r.page->outlineText = QStringLiteral("Menú Diario");
    r.report.doublePass = true;
    const PreparedReport prepared = prepareReport(r.report);
    ASSERT_GE(prepared.pageCount(), 3);
    ASSERT_EQ(prepared.outline.size(), 1u);
    EXPECT_EQ(prepared.outline.front().text, QStringLiteral("Menú Diario"));
    EXPECT_EQ(prepared.outline.front().page, 0);
}

TEST(ReportEngineDetailTest, ObjectUnderAGrowingMemoAndAClippedMemo)
{
    DetailReport r(1);
    r.master->height = 60;
    r.master->stretch = true;
    MemoObject& grows = DetailReport::memo(*r.master, "Grows", QRectF(0, 10, 50, 10), "uno dos tres cuatro cinco seis");
    grows.stretch = true;
    MemoObject& below = DetailReport::memo(*r.master, "Below", QRectF(0, 25, 300, 10), "Debajo");
    below.below = &grows;
    below.belowGap = 10;
    MemoObject& clipped = DetailReport::memo(*r.master, "Clipped", QRectF(100, 10, 50, 15), "uno dos tres cuatro cinco seis");
    clipped.clip = true;
    const PreparedReport prepared = prepareReport(r.report);
    qreal growsBottom = 0;
    qreal belowTop = -1;
    int clippedLines = 0;
    for (const DisplayItem& item : prepared.pages.front().items) {
        if (item.source == QLatin1String("Grows"))
            growsBottom = qMax(growsBottom, item.rect.bottom());
        if (item.source == QLatin1String("Below"))
            belowTop = item.rect.top();
        if (item.source == QLatin1String("Clipped"))
            ++clippedLines;
    }
    EXPECT_GT(growsBottom, 30);
    EXPECT_DOUBLE_EQ(belowTop, growsBottom + 10);
    EXPECT_EQ(clippedLines, 1) << "only the line that fits whole in 15 units";
}

TEST(ReportEngineDetailTest, BandKeptWithItsChildrenMovesTogether)
{
    for (bool together : {false, true}) {
        // A page of 100 units: the day (10) and three meals of 10 leave 60;
        // each meal's child of 25 makes a meal 35 high.
        DetailReport r(1, 100);
        Band& child = r.page->addBand(BandKind::Child, QStringLiteral("Receta"), 25);
        DetailReport::memo(child, QStringLiteral("RecetaMemo"), QRectF(0, 0, 300, 10), QStringLiteral("Receta"));
        r.detail->child = &child;
        r.detail->keepChildTogether = together;
        const PreparedReport prepared = prepareReport(r.report);
        ASSERT_EQ(prepared.pageCount(), 2);
        // Meals at 10, 45, 80: the third meal's child (at 90) does not fit.
        const QStringList second = prepared.pages[1].texts();
        if (together)
            EXPECT_EQ(second, (QStringList{"Comida", "Receta", "Fin del dia"}));
        else
            EXPECT_EQ(second, (QStringList{"Receta", "Fin del dia"}));
    }
}
