// The file page's layout pass, hot zones, collapse state and geometry
// helpers.
#include "filepage/PageModel.h"

#include "patients/CurrentPatientState.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the page model without a window: a test sets up elements, runs RecolocaBandejas and reads
// the places it wrote back into them. The helpers element and page build a small page with one
// open section; other tests keep the built-in catalogue and load the _Tag keys of an ini file,
// which decide the open sections before the layout runs. A tag of 0 means expanded and -1
// collapsed. Zones, patient decisions and geometry are tested on their own.
PageElement element(const char* name, int w, int h, const char* help = "")
{
    PageElement e;
    e.name = QString::fromLatin1(name);
    e.width = w;
    e.height = h;
    e.helpKeyword = QString::fromLatin1(help);
    return e;
}

// A page of one expanded header and the given elements, 1200 px wide,
// outside compact mode.
PageModel page(std::vector<PageElement> items)
{
    PageModel m;
    m.ModoCompacto = false;
    m.SbxWidth = 1200;
    // Drops the elements the model is built with, so that only the given ones take part in the
    // layout.
    m.elements().clear();
    PageElement h = element("TiSection", 0, 30);
    h.tag = 0;
    m.elements().push_back(h);
    for (PageElement& e : items)
        m.elements().push_back(e);
    m.RecolocaBandejas(true, false);
    return m;
}

TEST(PageModelLayout, RowsShareTheFreeWidth)
{
    // 50 + 530 + 50 + 346 + 50 + 469 + 50 > 1200: the thermometer opens a row.
    PageModel m = page({element("PtCompo", 530, 346), element("PtEstado", 346, 346), element("PtPeso", 469, 92),
                        element("PtImc", 469, 92)});
    const int y0 = 10 + 30 + 50;
    EXPECT_EQ(m.find("PtCompo")->top, y0);
    EXPECT_EQ(m.find("PtEstado")->top, y0);
    // 1200 - (50 + 530 + 50 + 346 + 50) = 174, three shares of 58.
    EXPECT_EQ(m.find("PtCompo")->left, 108);
    EXPECT_EQ(m.find("PtEstado")->left, 108 + 530 + 50 + 58);
    // Two 469 px thermometers fit: 112 px shared as three gaps of 37.
    EXPECT_EQ(m.find("PtPeso")->top, y0 + 346 + 50);
    EXPECT_EQ(m.find("PtImc")->top, y0 + 346 + 50);
    EXPECT_EQ(m.find("PtPeso")->left, 87);
    EXPECT_EQ(m.find("PtImc")->left, 643);
    // The page ends at 90 + 396 + 92 = 578, so the limit comes out as 578 - 800 + 35 = -187. It
    // may be negative; the clamp in the navigation rules then gives 0.
    EXPECT_EQ(m.SbxOfsetYMax, y0 + 346 + 50 + 92 - 800 + 35);
}

TEST(PageModelLayout, EqualWidthElementsStackUnderEachOtherWhileTheyFit)
{
    // A second 469 px element beside T1 would bring the row to 1484 px of 1200, so stacking is
    // tried; the height of Big, 346, is what a column may fill.
    PageModel m = page({element("Big", 346, 346), element("T1", 469, 92), element("T2", 469, 92),
                        element("T3", 469, 92)});
    const int y0 = 90;
    EXPECT_EQ(m.find("T1")->top, y0);
    // 92 + 50 + 92 <= 346: under the first, in its column.
    EXPECT_EQ(m.find("T2")->top, y0 + 142);
    EXPECT_EQ(m.find("T2")->left, m.find("T1")->left);
    // 92 + 50 + 92 + 50 + 92 = 376 > 346, and the row is full: a new row.
    EXPECT_EQ(m.find("T3")->top, y0 + 346 + 50);
}

TEST(PageModelLayout, FslStartsANewRowAndHiddenThingsGiveUpTheirPlace)
{
    PageElement gone = element("Gone", 100, 100);
    gone.available = false;
    // Small and PtEstadoActual would fit in one row, 499 px of 1200, so only FSL can cause the
    // break. Had Gone kept its place, its height of 100 would push the next row to 240 instead of
    // 190.
    PageModel m = page({element("Small", 100, 50), gone, element("PtEstadoActual", 249, 361, "FSL")});
    EXPECT_FALSE(m.find("Gone")->visible);
    EXPECT_EQ(m.find("Small")->top, 90);
    EXPECT_EQ(m.find("PtEstadoActual")->top, 90 + 50 + 50);
    // Alone in its row: the free width is shared as two gaps.
    EXPECT_EQ(m.find("PtEstadoActual")->left, 50 + (1200 - 50 - 249 - 50) / 2);
}

TEST(PageModelLayout, SizesComeFromTheConstraints)
{
    PageElement e = element("Sized", 300, 90);
    e.maxWidth = 600;
    e.maxHeight = 150;
    PageModel m = page({e});
    // The limits win over the size given: a third of 600 x 150, not 300 x 90.
    EXPECT_EQ(m.find("Sized")->width, 200);
    EXPECT_EQ(m.find("Sized")->height, 50);
}

TEST(PageModelLayout, CollapsedAndEmptySections)
{
    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath(QStringLiteral("app.ini")));
    PageModel m;
    m.ModoCompacto = false;
    m.LeeEstadoSecciones(ini); // no keys: every section collapsed
    m.RecolocaBandejas(true, false);
    int lastTop = -1;
    for (const PageElement& e : m.elements()) {
        if (e.isHeader()) {
            ASSERT_TRUE(e.visible) << e.name.toStdString();
            if (lastTop >= 0) {
                EXPECT_EQ(e.top, lastTop + 30 + 5) << e.name.toStdString();
            }
            lastTop = e.top;
        } else {
            EXPECT_FALSE(e.visible) << e.name.toStdString();
        }
    }

    // An expanded section whose elements are all unavailable.
    ini.WriteInteger(QStringLiteral("ChdScroll"), QStringLiteral("TiControlDePeso_Tag"), 0);
    m.LeeEstadoSecciones(ini);
    m.find("PtImc2")->available = false;
    m.RecolocaBandejas(true, false);
    // An open section with nothing to show still takes the gap of 50 after its header, not the 5
    // of a collapsed one.
    EXPECT_EQ(m.find("TitCC1")->top, m.find("TiControlDePeso")->top + 30 + 50);
}

TEST(PageModelLayout, ExpandClickWritesOnlyTheClickedKey)
{
    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath(QStringLiteral("app.ini")));
    PageModel m;
    m.LeeEstadoSecciones(ini);
    // With true every header opens, yet the ini gets the clicked key alone, so a later load would
    // find the other sections collapsed again. With false, further down, the clicked header closes
    // and TitCC1 stays open.
    m.BtnExpandClick(QStringLiteral("TiRiesgo"), true, ini);
    for (const PageElement& e : m.elements()) {
        if (e.isHeader()) {
            EXPECT_EQ(e.tag, 0) << e.name.toStdString();
        }
    }
    // The default of 5 is neither tag, so a missing key could not pass for a stored 0.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ChdScroll"), QStringLiteral("TiRiesgo_Tag"), 5), 0);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("ChdScroll"), QStringLiteral("TitCC1_Tag")));
    m.BtnExpandClick(QStringLiteral("TiRiesgo"), false, ini);
    EXPECT_EQ(m.find("TiRiesgo")->tag, -1);
    EXPECT_EQ(m.find("TitCC1")->tag, 0);
}

TEST(PageModelLayout, CompactBandsSitAloneInTheirRows)
{
    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath(QStringLiteral("app.ini")));
    ini.WriteInteger(QStringLiteral("ChdScroll"), QStringLiteral("TitCC1_Tag"), 0);
    PageModel m;
    m.LeeEstadoSecciones(ini);
    m.RecolocaBandejas(true, false);
    const PageElement* band = m.find(QStringLiteral("FbCompo"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(m.tabOrderOf(QStringLiteral("FbCompo")) + 1, m.tabOrderOf(QStringLiteral("PtImc")));
    EXPECT_TRUE(band->visible);
    // A band leaves 25 px on each side, half the usual gap, and takes all the width between: 1150
    // px.
    EXPECT_EQ(band->left, 25);
    EXPECT_EQ(band->width, 1200 - 50);
    // Capped thermometers become 500 x 75 and follow on the next row.
    const PageElement* imc = m.find(QStringLiteral("PtImc"));
    EXPECT_EQ(imc->width, 500);
    EXPECT_EQ(imc->height, 75);
    EXPECT_EQ(imc->top, band->top + 35 + 35);
    // A second pass keeps one band.
    m.RecolocaBandejas(true, false);
    int bands = 0;
    for (const PageElement& e : m.elements())
        bands += e.name == QStringLiteral("FbCompo");
    EXPECT_EQ(bands, 1);
}

TEST(PageModelLayout, RepaintRendersVisibleElementsInThreePasses)
{
    PageModel m = page({element("A", 100, 50)});
    std::vector<std::pair<QString, int>> calls;
    m.AgregaZona(QRect(0, 0, 5, 5), 1, 0, QStringLiteral("x"));
    m.RecolocaBandejas(true, true, [&](PageElement& e, int pass) { calls.emplace_back(e.name, pass); });
    EXPECT_TRUE(m.Zonas.empty());
    // The header is painted once, in pass 0; A goes through passes 2, 1 and 0 in that order.
    const std::vector<std::pair<QString, int>> expected = {
        {"TiSection", 0}, {"A", 2}, {"A", 1}, {"A", 0}};
    EXPECT_EQ(calls, expected);
}

TEST(PageModelState, ControlValueThermometersFollowTheirHeader)
{
    PageModel m;
    PatientPageDecisions d;
    d.sections[QStringLiteral("TiValoresDeControl")] = true;
    ControlValueElement c;
    c.n = 1;
    c.paramId = QStringLiteral("17000001");
    c.valor = QStringLiteral("120");
    c.titulo = QStringLiteral("Glucosa");
    d.controlValues.push_back(c);
    // The element's name is built from n, so n = 1 gives PtValor1. A section the decisions do not
    // name, like TiRiesgo, becomes unavailable.
    m.applyDecisions(d);
    m.applyDecisions(d); // a second fill replaces them
    const int header = m.tabOrderOf(QStringLiteral("TiValoresDeControl"));
    EXPECT_EQ(m.tabOrderOf(QStringLiteral("PtValor1")), header + 1);
    EXPECT_EQ(m.find("PtValor1")->value(QStringLiteral("Escala")), QStringLiteral("17000001"));
    EXPECT_EQ(m.find("PtValor1")->value(QStringLiteral("Título")), QStringLiteral("Glucosa"));
    EXPECT_EQ(m.find("PtValor1")->width, 469);
    EXPECT_FALSE(m.find("TiRiesgo")->available);
    EXPECT_TRUE(m.find("TiValoresDeControl")->available);
}

TEST(PageModelZones, AddDeduplicateAndHit)
{
    PageModel m;
    m.AgregaZona(QRect(QPoint(10, 10), QPoint(0, 0)), 3, 1, QStringLiteral("a"));
    EXPECT_EQ(m.Zonas[0].LocalRect, QRect(QPoint(0, 0), QPoint(10, 10)));
    // Same rectangle and same first number, 3: dropped, although the other number and the text
    // differ. Under 4 the same rectangle is a zone of its own.
    m.AgregaZona(QRect(QPoint(0, 0), QPoint(10, 10)), 3, 2, QStringLiteral("again"));
    EXPECT_EQ(m.Zonas.size(), 1u);
    m.AgregaZona(QRect(QPoint(0, 0), QPoint(10, 10)), 4, 3, QStringLiteral("other"));
    m.AgregaZonaConExtra(QRect(QPoint(5, 5), QPoint(8, 8)), 3, QRect(QPoint(50, 50), QPoint(60, 60)), 4,
                         QStringLiteral("b"));
    EXPECT_EQ(m.Zonas.size(), 3u);
    // The last added wins; edges are inside.
    EXPECT_EQ(m.ZonaEnPunto(6, 6, true, 3), 2);
    EXPECT_EQ(m.ZonaEnPunto(10, 10, true, 3), 0);
    EXPECT_EQ(m.ZonaEnPunto(10, 10, true, 4), 1);
    // The second area leaves out its right and bottom edges.
    EXPECT_EQ(m.ZonaEnPunto(50, 50, true, 3), 2);
    // QRect counts x 60 as part of the rectangle made from these corners, so the second area needs
    // its own test of the edges.
    EXPECT_EQ(m.ZonaEnPunto(60, 55, true, 3), -1);
    // The current zone wins while it holds the point.
    m.ZonaBajoElRaton = 0;
    EXPECT_EQ(m.ZonaEnPunto(6, 6, false, 3), 0);
    // An index past the three zones is reset to -1 and the usual search runs, finding zone 2.
    m.ZonaBajoElRaton = 9;
    EXPECT_EQ(m.ZonaEnPunto(6, 6, false, 3), 2);
    EXPECT_EQ(m.ZonaBajoElRaton, -1);
    m.Zonas.clear();
    EXPECT_EQ(m.ZonaEnPunto(0, 0, false, 3), -1);
}

TEST(PageModelGeometry, ScaleAndPointOnCircle)
{
    PageModel m;
    EXPECT_EQ(m.EscalaPixeles(20), 20);
    m.FactorDeEscalaDeGraficos = 2;
    EXPECT_EQ(m.EscalaPixeles(20), 40);
    // A factor of 0 would shrink every size to nothing, so it is taken as 1, and the field itself
    // is corrected for later calls.
    m.FactorDeEscalaDeGraficos = 0;
    EXPECT_EQ(m.EscalaPixeles(20), 20);
    EXPECT_EQ(m.FactorDeEscalaDeGraficos, 1);
    // The position is a fraction of a turn, clockwise from the top: 0 is straight up, where y is
    // smaller, and 0.25 is to the right.
    const QPointF top = PageModel::PuntoEnCirculo({100, 100}, 0, 10);
    EXPECT_NEAR(top.x(), 100, 1e-9);
    EXPECT_NEAR(top.y(), 90, 1e-9);
    const QPointF right = PageModel::PuntoEnCirculo({100, 100}, 0.25, 10);
    EXPECT_NEAR(right.x(), 110, 1e-9);
    EXPECT_NEAR(right.y(), 100, 1e-9);
}

TEST(PageModelDesign, CatalogueOfTheDesign)
{
    PageModel m;
    EXPECT_EQ(m.elements().size(), 107u);
    EXPECT_EQ(m.tabOrderOf(QStringLiteral("TiTablaDeDatos")), 105);
    EXPECT_EQ(m.find("TitCC1")->caption, QStringLiteral("Composición Corporal por BIA"));
    EXPECT_EQ(m.find("PtDMM")->value(QStringLiteral("Campo2")), QStringLiteral("MG|MG|Brazo Derecho"));
    EXPECT_TRUE(m.find("PtEstadoActual")->startsRow());
    // An order past the last element gives null, which callers have to test for.
    EXPECT_EQ(m.FindTabOrder(200), nullptr);
}

} // namespace
