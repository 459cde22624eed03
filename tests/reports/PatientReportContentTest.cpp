// The patient report's content tree and its selection without windows: the
// style string both ways with the derived keys and the older key names, the
// click and parent rules, the evolution panel's string, and the pages and
// bands a choice prints on the file page's real element list.

#include "core/RecordText.h"
#include "filepage/PageModel.h"
#include "reports/PatientReportContent.h"
#include "reports/PatientReportSelection.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace patientreport;

namespace {

// Follows a content choice through two stages: ReadStyle turns a style string into the states of
// the tree's entries, and AplicarCambios turns those states, the page's elements and the
// bioimpedance record into pages, bands and continuation flags. Each test starts from a tree
// filled with every element available, then narrows it with setAvailable, only or Click. State 1
// means included, 3 excluded, and 2 marks a parent whose children are only partly included.
class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before fill, so the index given to the tree already sees the elements as available.
        for (PageElement& e : page.elements())
            e.available = true;
        fill({});
    }
    // Refills the tree with the given saved evolution styles; the fixed text becomes the caption
    // of PtMM3.
    void fill(const QStringList& styles)
    {
        tree.Llenar(ElementIndex(page.elements()), styles, QStringLiteral("Masa Muscular Total"), {});
    }
    int entry(const QString& element) const { return tree.findElement(element); }
    int state(const QString& element) const { return tree.entries[size_t(entry(element))].state; }
    // The result of find is used unchecked, so the name must be one in the page's element list.
    void setAvailable(const QString& name, bool on) { page.find(name)->available = on; }
    // Builds a new element index on each call, so a setAvailable made after fill still counts
    // here.
    Selection select(bool salto = false)
    {
        SelectionInput in;
        in.tree = &tree;
        in.page = ElementIndex(page.elements());
        in.saltoDePagina = salto;
        in.regBioimpedancia = bio;
        return AplicarCambios(in);
    }
    // Every entry excluded, then the given ones included.
    void only(const QString& estilo)
    {
        // ReadStyle takes a string it can change and writes derived keys into it, so it gets a
        // copy.
        QString s = estilo;
        tree.ReadStyle(s, controls);
    }

    PageModel page;
    ContentTree tree;
    StyleControls controls;
    // Bioimpedance record in "|key:value|" form, read by select; empty unless a test sets it.
    QString bio;
};

TEST_F(ContentTest, TreeOrderCodesAndInitialStates)
{
    ASSERT_FALSE(tree.entries.empty());
    EXPECT_EQ(tree.entries.front().kind, EntryKind::Cover);
    EXPECT_EQ(tree.entries.front().state, 1);
    // The patient card shares code 0 with the cover; searches skip the cover.
    EXPECT_EQ(tree.entries[1].element, QStringLiteral("TiFichaPaciente"));
    EXPECT_EQ(tree.entries[1].code, 0);
    EXPECT_EQ(tree.findCode(0), 1);
    EXPECT_EQ(state(QStringLiteral("PtEncuestaHabitos")), 2);
    EXPECT_EQ(tree.entries[size_t(tree.findCode(CodeSegmentos))].state, 1);
    EXPECT_EQ(tree.entries[size_t(tree.findCode(CodeReducidoRiesgo))].state, 1);
    EXPECT_EQ(tree.entries[size_t(entry(QStringLiteral("PtMM3")))].caption, QStringLiteral("Masa Muscular Total"));
    // 22 composition entries under the composition header.
    EXPECT_EQ(tree.children(entry(QStringLiteral("TitCC1"))).size(), 22u);
    EXPECT_EQ(tree.entries.back().code, CodeReducidoRiesgo);
}

TEST_F(ContentTest, StyleStringRoundTrip)
{
    // Includes entries 0, 3, 6 and so on, and excludes the others, so both states are stored
    // across the whole tree.
    for (size_t i = 0; i < tree.entries.size(); ++i)
        tree.entries[i].state = (i % 3 == 0) ? 1 : 3;
    // The pattern above also overwrote the parents. Recomputing them makes each agree with its
    // children, so the states compared later are ones a reloaded tree can reproduce.
    tree.RecomputeParents();
    controls.titulo = QStringLiteral("Control");
    controls.incluirExplicaciones = false;
    controls.evolutivosVertical = true;
    const QString estilo = tree.WriteStyle(controls);
    std::vector<int> before;
    for (const ContentEntry& e : tree.entries)
        before.push_back(e.state);
    ContentTree other;
    // Filled without saved styles, like the first tree, because the comparison below pairs entries
    // by position.
    other.Llenar(ElementIndex(page.elements()), {}, QString(), {});
    StyleControls c2;
    QString s = estilo;
    other.ReadStyle(s, c2);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(other.entries[i].state, before[i]) << other.entries[i].caption.toStdString();
    EXPECT_EQ(c2.titulo, QStringLiteral("Control"));
    EXPECT_FALSE(c2.incluirExplicaciones);
    EXPECT_TRUE(c2.evolutivosVertical);
}

TEST_F(ContentTest, EmptyStringExcludesEverythingWithDefaults)
{
    // SetUp leaves some entries at 1 or 2, so finding 3 everywhere shows that a key missing from
    // the string excludes its entry rather than leaving it alone.
    only(QString());
    for (const ContentEntry& e : tree.entries)
        EXPECT_EQ(e.state, 3) << e.caption.toStdString();
    EXPECT_TRUE(controls.incluirExplicaciones);
    EXPECT_FALSE(controls.evolutivosVertical);
    EXPECT_EQ(controls.titulo, QStringLiteral("Título Informe"));
}

TEST_F(ContentTest, DerivedKeys)
{
    struct Case
    {
        const char* estilo;
        int aic, mb, em, sarcopenia;
    };
    // PtAIC takes its value from PtAEC, while PtMB, PtEM and PtIndSarcopenia follow PtTM. A PtTM
    // of 2 counts as chosen, so the three derived entries become 1, not 2.
    const Case cases[] = {
        {"|PtAEC:1|", 1, 3, 3, 3},
        {"|PtAEC:3|", 3, 3, 3, 3},
        {"||", 3, 3, 3, 3},
        {"|PtTM:2|", 3, 1, 1, 1},
        {"|PtAEC:1|PtAIC:3|", 3, 3, 3, 3}, // a stored value wins
    };
    for (const Case& c : cases) {
        QString s = QString::fromUtf8(c.estilo);
        tree.ReadStyle(s, controls);
        EXPECT_EQ(state(QStringLiteral("PtAIC")), c.aic) << c.estilo;
        EXPECT_EQ(state(QStringLiteral("PtMB")), c.mb) << c.estilo;
        EXPECT_EQ(state(QStringLiteral("PtEM")), c.em) << c.estilo;
        EXPECT_EQ(state(QStringLiteral("PtIndSarcopenia")), c.sarcopenia) << c.estilo;
        // Holds for "||" too: the key is added even when the derived state is 3.
        EXPECT_FALSE(GetRegStr(s, QStringLiteral("PtAIC")).isEmpty()) << "the derived key is written into the string";
    }
}

TEST_F(ContentTest, QuickReportKeysReadWithoutRegardToCaseAndOlderNames)
{
    // PtNotasG is read as PtNotasPublicas, while PtBIVA differs from PtBiva only in case.
    only(QStringLiteral("|PtNotasG:1|PtBIVA:1|TitCC1:1|"));
    EXPECT_EQ(state(QStringLiteral("PtNotasPublicas")), 1);
    EXPECT_EQ(state(QStringLiteral("PtBiva")), 1);
}

TEST_F(ContentTest, ParentsFollowChildrenAndClicks)
{
    const int compo = entry(QStringLiteral("TitCC1"));
    only(QString());
    EXPECT_EQ(tree.entries[size_t(compo)].state, 3);
    // Including one of the 22 composition entries leaves the header partly included, and also
    // expands it.
    tree.Click(entry(QStringLiteral("PtImc")));
    EXPECT_EQ(tree.entries[size_t(compo)].state, 2);
    EXPECT_TRUE(tree.entries[size_t(compo)].expanded);
    // A parent in state 2 clicked: it and all its children become 1.
    tree.Click(compo);
    EXPECT_EQ(tree.entries[size_t(compo)].state, 1);
    for (int k : tree.children(compo))
        EXPECT_EQ(tree.entries[size_t(k)].state, 1);
    // The header is now at 1, so this click goes the other way and excludes it with all its
    // children.
    tree.Click(compo);
    for (int k : tree.children(compo))
        EXPECT_EQ(tree.entries[size_t(k)].state, 3);
    EXPECT_EQ(tree.entries[size_t(compo)].state, 3);
}

TEST_F(ContentTest, EvolutionPanelStringChoosesOnlyTheCurrentChart)
{
    const QString panel = QStringLiteral("|TxtTitulo:Evolutivo Actual|Evolutivo_<Actual>:1|");
    only(panel);
    // Without saved styles the current chart is the only one under this header, so choosing it
    // gives 1. With "Peso y grasa" added below, one chart of two is chosen and the header gives 2.
    EXPECT_EQ(tree.entries[size_t(tree.findCode(CodeEvolutivos))].state, 1);
    EXPECT_EQ(controls.titulo, QStringLiteral("Evolutivo Actual"));
    fill({QStringLiteral("Peso y grasa")});
    only(panel);
    EXPECT_EQ(tree.entries[size_t(tree.findCode(CodeEvolutivos))].state, 2);
    const Selection s = select();
    // Each name in the list ends with a bar, the last one included.
    EXPECT_EQ(s.listaDeGraficosEvolutivos, QStringLiteral("<Actual>|"));
    EXPECT_EQ(s.filasEvolutivos, 1);
    EXPECT_TRUE(s.page(QStringLiteral("Evolutivos")));
    EXPECT_FALSE(s.page(QStringLiteral("Portada")));
    EXPECT_FALSE(s.page(QStringLiteral("Compo")));
}

TEST_F(ContentTest, SegmentsOnlyShowCompoWithTheBodyFigure)
{
    // The composition header is unavailable, so only the chosen segment figure can bring the Compo
    // page in.
    setAvailable(QStringLiteral("TitCC1"), false);
    only(QStringLiteral("|MdSegmentalHomo:1|"));
    const Selection s = select();
    EXPECT_TRUE(s.page(QStringLiteral("Compo")));
    EXPECT_TRUE(s.band(QStringLiteral("MdSegmentalHomo")));
    for (const char* b : {"MdCompo1", "MdCompoBIVA", "MdCompo2", "MdSegmental", "MdMG", "MdAic"})
        EXPECT_FALSE(s.band(QString::fromUtf8(b))) << b;
}

TEST_F(ContentTest, ChosenButUnavailableElementKeepsTheHeading)
{
    // Availability and choice are separate: the entry stays chosen, but its own band MdAic is
    // dropped while the page and the MdCompo2 band remain.
    setAvailable(QStringLiteral("PtAIC"), false);
    only(QStringLiteral("|PtAIC:1|"));
    const Selection s = select();
    EXPECT_TRUE(s.page(QStringLiteral("Compo")));
    EXPECT_TRUE(s.band(QStringLiteral("MdCompo2")));
    EXPECT_FALSE(s.band(QStringLiteral("MdAic")));
}

TEST_F(ContentTest, ReducedCompositionBandsFollowTheRecord)
{
    struct Case
    {
        const char* bio;
        const char* shown;
    };
    // Each record picks one band from each of three groups. AIC:20 gives MD30, AIC:0 with MasaOsea
    // gives MD39, IndiceMuscular alone gives MasterData30, and an empty record MasterData29.
    // IndiceMuscular also swaps Md38 for Md29, and TrFat replaces MasterData33 with the pair
    // MasterData31 and MasterData32.
    const Case cases[] = {
        {"|AIC:0|MasaOsea:2,5|", "MD39,Md38,MasterData33"},
        {"|AIC:20|IndiceMuscular:5|TrFat:3|", "MD30,Md29,MasterData31,MasterData32"},
        {"|IndiceMuscular:5|", "MasterData30,Md29,MasterData33"},
        {"||", "MasterData29,Md38,MasterData33"},
    };
    const QStringList all = {QStringLiteral("MD30"),   QStringLiteral("MasterData30"), QStringLiteral("MD39"),
                             QStringLiteral("MasterData29"), QStringLiteral("Md29"), QStringLiteral("Md38"),
                             QStringLiteral("MasterData31"), QStringLiteral("MasterData32"), QStringLiteral("MasterData33")};
    // The choice is read once; between cases only the record changes.
    only(QStringLiteral("|CbxMCCtarvex:1|"));
    for (const Case& c : cases) {
        bio = QString::fromUtf8(c.bio);
        const Selection s = select();
        EXPECT_TRUE(s.page(QStringLiteral("ModeloCCTarvex")));
        const QStringList shown = QString::fromUtf8(c.shown).split(u',');
        // Goes through all nine bands, so one shown beyond those listed fails as well.
        for (const QString& b : all)
            EXPECT_EQ(s.band(b, false), shown.contains(b)) << c.bio << " " << b.toStdString();
    }
}

TEST_F(ContentTest, PageContinuationAndNeverPrintedPages)
{
    only(QStringLiteral("|CbxFirma:1|TiRiesgo:1|TiViScan:1|CbxMRCV:1|CbxMCCS:1|CbxMCCtarvex:1|"));
    Selection s = select(false);
    EXPECT_TRUE(s.page(QStringLiteral("Firma")));
    EXPECT_TRUE(s.continues.value(QStringLiteral("Firma")));
    EXPECT_TRUE(s.continues.value(QStringLiteral("Riesgo")));
    EXPECT_TRUE(s.continues.value(QStringLiteral("ModeloCCS")));
    // These two do not continue the page before them even though page breaks are off.
    EXPECT_FALSE(s.continues.value(QStringLiteral("ModeloRiesgo")));
    EXPECT_FALSE(s.continues.value(QStringLiteral("ModeloCCTarvex")));
    // Passes whether the page is missing from the selection or present but switched off.
    EXPECT_FALSE(s.pages.contains(QStringLiteral("ViScan")) && s.page(QStringLiteral("ViScan")));
    // With page breaks on, Riesgo and ModeloCCS stop continuing the previous page, while Firma
    // still does.
    s = select(true);
    EXPECT_FALSE(s.continues.value(QStringLiteral("Riesgo")));
    EXPECT_FALSE(s.continues.value(QStringLiteral("ModeloCCS")));
    EXPECT_TRUE(s.continues.value(QStringLiteral("Firma")));
}

} // namespace
