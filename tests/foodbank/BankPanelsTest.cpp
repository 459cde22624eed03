// The bank editor's detail panels painted on a recording canvas from a real
// bank file, the edits they make through the editor's write path, the coded
// lists of a situation, the composition ring and the element editor's checks.
#include "EditorBankFixture.h"

#include "diet/BankSchema.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankPanelEdits.h"
#include "foodbank/BankPanelRules.h"
#include "foodbank/BankPanels.h"
#include "platform/canvas/RecordingCanvas.h"
#include "platform/db/Query.h"
#include "support/QStringPrinter.h"
#include "uikit/FramePaint32Page.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BankEditor;

namespace {

// Paints panels from a bank file without a window: tests post rows, paint one panel, then look at
// the texts drawn and at the clickable zones left in the page.
class BankPanelsTest : public ::testing::Test
{
protected:
    // The bank must be loaded before a panel is painted, since the panels read it through the
    // engine in the context. The font size is fixed so that the layout starts from the same size
    // in each test.
    void SetUp() override
    {
        motor.CargarBanco(bank.path);
        ctx.motor = &motor;
        page.FrameFont.setPointSize(10);
    }

    // Writes straight to the bank module and not through the engine's own Post. If the Id exists,
    // columns that are not named keep their values, so a test can change one field of a fixture
    // row. Column names must be plain Latin-1.
    void post(const char* table, const QList<QPair<const char*, QVariant>>& values)
    {
        TVM_Q11::Valores v;
        for (const auto& [k, val] : values)
            v.append({QString::fromLatin1(k), val});
        motor.vm().PostRow(BankSchema::tableByName(QString::fromLatin1(table))->tag, v);
    }

    // Paints the panel of the table for the row on a tall page; its texts.
    QStringList paint(Tabla t, int id, int width = 600)
    {
        // A fresh canvas for each call, so texts of an earlier panel cannot satisfy a check. The
        // 20000 pixel height leaves room for long lists.
        canvas = std::make_unique<RecordingCanvas>(QSize(width, 20000));
        // The lambda holds references to this call's arguments, so it is set again before each
        // PaintPage and is meant to run only inside it.
        page.OnPaint = [&](FramePaint32Page& p) { Panel::PintaPanel(p, ctx, t, id); };
        page.PaintPage(*canvas, Qt::white);
        return canvas->texts();
    }

    // BuscarPorId gives the position of the zone, or -1 if the last painting made none with that
    // id.
    bool hasZone(int id) const { return page.Focos.BuscarPorId(id) >= 0; }

    // n ingredients "Ing<k>" from id 1000 on.
    void ingredients(int n)
    {
        for (int k = 0; k < n; ++k)
            post("Ing", {{"Id", 1000 + k}, {"Nombre", QStringLiteral("Ing%1").arg(k)}});
    }

    // The bank comes first because the engine is built from its path, and it goes last, so its
    // temporary folder outlives the engine.
    EditorBank bank;
    Motor motor{bank.root.path()};
    Panel::Contexto ctx;
    FramePaint32Page page;
    std::unique_ptr<RecordingCanvas> canvas;
};

// Runs the drawn pieces together, so that a phrase split over several draw calls is still found,
// and its absence can be checked across them.
QString joined(const QStringList& texts) { return texts.join(QString()); }

// Allergen lists stop at 30 names and family lists at 31. Each cap is tested with a list that goes
// past it and one that fills it exactly.
TEST_F(BankPanelsTest, CappedNameListsStopAtTheirCapWithTheRowsLeft)
{
    ingredients(40);
    post("Ale", {{"Id", 1}, {"Nombre", "Gluten"}, {"Oculto", 2}});
    post("Ale", {{"Id", 2}, {"Nombre", "Huevo"}, {"Oculto", 1}});
    post("Ale", {{"Id", 3}, {"Nombre", "Soja"}});
    post("Fam", {{"Id", 1}, {"Nombre", "Cereales"}});
    post("Fam", {{"Id", 2}, {"Nombre", "Legumbres"}});
    // One link over the allergen cap: Ing0 to Ing29 are shown and one is left for the continuation
    // line.
    for (int k = 0; k < 31; ++k)
        post("IngAle", {{"IdIngrediente", 1000 + k}, {"IdAlergenico", 1}});
    // Exactly 30 links: the last name ends in a full stop instead of a comma, and no continuation
    // follows.
    for (int k = 0; k < 30; ++k)
        post("IngAle", {{"IdIngrediente", 1000 + k}, {"IdAlergenico", 2}});
    // 40 links against a cap of 31 leave 9 for the continuation line.
    for (int k = 0; k < 40; ++k)
        post("IngFam", {{"IdIngrediente", 1000 + k}, {"IdFamilia", 1}});
    // Exactly 31 links, so Ing30 closes the list.
    for (int k = 0; k < 31; ++k)
        post("IngFam", {{"IdIngrediente", 1000 + k}, {"IdFamilia", 2}});

    QStringList t = paint(Tabla::Ale, 1);
    EXPECT_TRUE(t.contains("No.")) << "Oculto 2 is not 1";
    EXPECT_TRUE(t.contains("Ing29, "));
    EXPECT_FALSE(t.contains("Ing30, ") || t.contains("Ing30."));
    EXPECT_TRUE(t.contains(QStringLiteral("y 1 ingredientes más...")));
    EXPECT_TRUE(hasZone(5));
    EXPECT_TRUE(hasZone(1));

    // Hidden shows as Sí for the value 1 alone; the allergen before had 2 and showed No.
    t = paint(Tabla::Ale, 2);
    EXPECT_TRUE(t.contains(QStringLiteral("Sí.")));
    EXPECT_TRUE(t.contains("Ing29."));
    EXPECT_FALSE(joined(t).contains(QStringLiteral("más...")));

    t = paint(Tabla::Ale, 3);
    EXPECT_TRUE(t.contains("- - -"));
    EXPECT_TRUE(hasZone(5)) << "the empty list is still the selector's zone";

    t = paint(Tabla::Fam, 1);
    EXPECT_TRUE(t.contains("Ing30, "));
    EXPECT_TRUE(t.contains(QStringLiteral("y 9 ingredientes más...")));
    t = paint(Tabla::Fam, 2);
    EXPECT_TRUE(t.contains("Ing30."));
    EXPECT_FALSE(joined(t).contains(QStringLiteral("más...")));
}

TEST_F(BankPanelsTest, IngredientPanelListsRecipesUpToFifteenAndAllOnRequest)
{
    // Sixteen recipes with Acelgas, on top of the two that the fixture already holds.
    for (int k = 0; k < 16; ++k) {
        post("Rec", {{"Id", 200 + k}, {"Nombre", QStringLiteral("Plato%1").arg(k)}});
        post("RecIng", {{"IdReceta", 200 + k}, {"IdIngrediente", 12}, {"Gramos", 10}});
    }
    // No row exists for equivalence 77 or, below, for family 55. The panel must still show these
    // links, with a placeholder for the name.
    post("IngEqu", {{"IdIngrediente", 12}, {"IdEquivalencia", 77}, {"Gramos", 30}});
    post("Ing", {{"Id", 12}, {"OcultarEnLC", "s"}});
    post("IngFam", {{"IdIngrediente", 12}, {"IdFamilia", 55}});

    QStringList t = paint(Tabla::Ing, 12);
    // Acelgas is used by 101, 102 and the 16 plates: 18 recipes, 15 shown.
    EXPECT_TRUE(t.contains(QStringLiteral("y 3 recetas más...")));
    // Recipe zones count from 1, so +15 is the last recipe shown and +16 must not exist.
    EXPECT_TRUE(hasZone(Panel::ZonaReceta + 15));
    EXPECT_FALSE(hasZone(Panel::ZonaReceta + 16));
    EXPECT_TRUE(hasZone(Panel::ZonaMasRecetas));
    EXPECT_TRUE(t.contains(QStringLiteral("<Equ77> equivale a 30 g. de este ing."))) << "placeholder of a missing id";
    EXPECT_TRUE(t.contains(QStringLiteral("<Fam55>.")));
    EXPECT_TRUE(t.contains(QStringLiteral("No"))) << "OcultarEnLC \"s\" is not exactly S";
    EXPECT_TRUE(hasZone(Panel::ZonaFila + 1));
    EXPECT_TRUE(hasZone(Panel::ZonaAnadir));

    // The context flag lifts the cap: all 18 recipes get a zone and the zone that asks for more
    // goes away.
    ctx.mostrarTodasLasRecetas = true;
    t = paint(Tabla::Ing, 12);
    EXPECT_TRUE(hasZone(Panel::ZonaReceta + 18));
    EXPECT_FALSE(hasZone(Panel::ZonaMasRecetas));
    EXPECT_EQ(Panel::RecetasDeIngrediente(motor, 12).size(), 18);
}

TEST_F(BankPanelsTest, IngredientWithFifteenRecipesHasNoContinuation)
{
    // Fifteen recipes are added for Garbanzos, which Potaje (101) uses as well: 16 in all.
    for (int k = 0; k < 15; ++k) {
        post("Rec", {{"Id", 300 + k}, {"Nombre", QStringLiteral("Otro%1").arg(k)}});
        post("RecIng", {{"IdReceta", 300 + k}, {"IdIngrediente", 11}, {"Gramos", 5}});
    }
    // The pair 101 and 11 is the key of the line, so this post changes the existing row and the
    // count stays at 16.
    post("RecIng", {{"IdReceta", 101}, {"IdIngrediente", 11}, {"Gramos", 0}}); // already there: no new recipe
    EXPECT_EQ(Panel::RecetasDeIngrediente(motor, 11).size(), 16);
    // Taking Garbanzos out of Potaje leaves exactly 15, the most that is shown without a
    // continuation.
    motor.vm().DeleteRow(BankSchema::TagRecIng, 101, 11);
    paint(Tabla::Ing, 11);
    EXPECT_TRUE(hasZone(Panel::ZonaReceta + 15));
    EXPECT_FALSE(hasZone(Panel::ZonaMasRecetas));
}

TEST_F(BankPanelsTest, SummariesTakeOnlyNutrientsMarkedExactlyS)
{
    // The two nutrients differ only in the case of the mark, so a comparison that ignored case
    // would let Lípidos into the summary.
    post("Nut", {{"Id", 1}, {"Totales", "S"}, {"Formato", "0.# g"}});
    post("Nut", {{"Id", 2}, {"Totales", "s"}, {"Formato", "0.# g"}});
    post("Ing", {{"Id", 11}, {"Lipidos", 0}});
    QStringList t = paint(Tabla::Ing, 11);
    EXPECT_TRUE(t.contains(QStringLiteral("10 g de Prótidos, ")));
    EXPECT_FALSE(joined(t).contains(QStringLiteral("de Lípidos"))) << "lower-case s is not in the totals";
    // The panel of Lípidos shows No for its own mark, and the list of names it draws has Prótidos
    // but not Lípidos.
    t = paint(Tabla::Nut, 2);
    EXPECT_TRUE(t.contains(QStringLiteral("No"))) << "the nutrient panel reads the same rule";
    EXPECT_TRUE(t.contains(QStringLiteral("Prótidos, ")));
    EXPECT_FALSE(t.contains(QStringLiteral("Lípidos, ")));
    // Most representative, largest first; Garbanzos now holds 0 and is left out.
    post("Ing", {{"Id", 1000}, {"Nombre", "Aceite"}, {"Lipidos", 99.9}});
    t = paint(Tabla::Nut, 2);
    // Positions in the list of texts give the drawing order: 99,9 g must come before 0,5 g. The
    // amounts use a decimal comma.
    const qsizetype aceite = t.indexOf(QStringLiteral("Aceite (99,9 g), "));
    const qsizetype acelgas = t.indexOf(QStringLiteral("Acelgas (0,5 g), "));
    EXPECT_GE(aceite, 0);
    EXPECT_GT(acelgas, aceite);
    EXPECT_FALSE(joined(t).contains(QStringLiteral("Garbanzos (")));
}

TEST_F(BankPanelsTest, RecipePanelRationColumnsRepetitionAndGroupWarning)
{
    // The base of 200 g equals the two lines posted below, 60 + 140. The last month, 14, is out of
    // range on purpose.
    post("Rec", {{"Id", 400}, {"Nombre", "Guiso"}, {"GramosBase", 200}, {"GrMin", 150}, {"GrMax", 250},
                 {"Repeticion", 1}, {"MesInicial", 3}, {"MesFinal", 14}});
    post("RecIng", {{"IdReceta", 400}, {"IdIngrediente", 11}, {"Gramos", 60}});
    post("RecIng", {{"IdReceta", 400}, {"IdIngrediente", 12}, {"Gramos", 140}});
    // Posting the recipe row through the write path recomputes its base from its lines.
    Panel::LayoutReceta layout;
    // The painter fills this structure with the columns it used, so the test can check them
    // without measuring drawn text.
    ctx.layout = &layout;
    QStringList t = paint(Tabla::Rec, 400);
    // The first column is followed by one for each end of the ration range, 150 g and 250 g.
    ASSERT_EQ(layout.ColumnasIngredientes.size(), 3);
    EXPECT_EQ(layout.ColumnasIngredientes[1].Texto, QStringLiteral("Ración (150 g.)"));
    EXPECT_EQ(layout.ColumnasIngredientes[2].Texto, QStringLiteral("Ración (250 g.)"));
    EXPECT_TRUE(t.contains(QStringLiteral("45 g."))) << "60 g of 200 in a 150 g ration";
    EXPECT_TRUE(t.contains(QStringLiteral("Cada 2 días."))) << "repetition 1 is every 2 days";
    EXPECT_TRUE(t.contains(QStringLiteral("Diciembre"))) << "months clamped to 1..12";
    // The recipe belongs to no group yet. Once the link to group 5 is posted further down, the
    // warning must be gone.
    EXPECT_TRUE(joined(t).contains(QStringLiteral("ATENCIÓN: Una receta no será utilizada")));
    // Lines largest first: 140 g of Acelgas is line 1.
    const QList<Panel::FilaRelacion> lineas = Panel::IngredientesDeReceta(motor, 400);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0].id, 12);

    // Only the named columns change; GrMin stays at 150, so both ends of the range are now equal
    // and share one column. Repetition 0 reads as no limit.
    post("Rec", {{"Id", 400}, {"GrMax", 150}, {"Repeticion", 0}});
    post("RecGru", {{"IdReceta", 400}, {"IdGrupo", 5}});
    t = paint(Tabla::Rec, 400);
    EXPECT_EQ(layout.ColumnasIngredientes.size(), 2) << "GrMin = GrMax: one column";
    EXPECT_TRUE(t.contains(QStringLiteral("Sin límite.")));
    EXPECT_FALSE(joined(t).contains(QStringLiteral("ATENCIÓN")));

    // The supplements view: ration range, notes, composition and summary only.
    ctx.vistaSuplementos = true;
    // Painted with the same recipe as before, so zones that are now missing are missing because of
    // the view and not the data.
    paint(Tabla::Rec, 400);
    EXPECT_TRUE(hasZone(5));
    EXPECT_TRUE(hasZone(16));
    EXPECT_TRUE(hasZone(10));
    EXPECT_FALSE(hasZone(1));
    EXPECT_FALSE(hasZone(8));
    EXPECT_FALSE(hasZone(Panel::ZonaAnadir));
}

TEST_F(BankPanelsTest, TypologyAndEquivalenceTexts)
{
    // Horas is shown as a number of plates: 1 means no limit, 4 means every 4 plates. Dias is
    // shown in days, where 1 reads as once a day.
    post("Pal", {{"Id", 1}, {"Nombre", "Frito"}, {"Horas", 1}, {"Dias", 1}});
    post("Pal", {{"Id", 2}, {"Nombre", "Guiso"}, {"Horas", 4}, {"Dias", 3}});
    ctx.repeticionesPorTipologia = true;
    QStringList t = paint(Tabla::Pal, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Sin Límite.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Una vez al día.")));
    t = paint(Tabla::Pal, 2);
    EXPECT_TRUE(t.contains(QStringLiteral("Cada 4 platos.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Cada 3 días.")));
    // Without the flag the repetition block is not drawn at all, so the heading of the recipe list
    // becomes the first text of the panel.
    ctx.repeticionesPorTipologia = false;
    t = paint(Tabla::Pal, 2);
    EXPECT_FALSE(hasZone(1));
    EXPECT_EQ(t.value(0), QStringLiteral("RECETAS INCLUIDAS"));

    // Here a lower-case s does count as Sí, unlike OcultarEnLC in the ingredient panel.
    post("Equ", {{"Id", 7}, {"Nombre", "Taza"}, {"Ocultar", "s"}});
    t = paint(Tabla::Equ, 7);
    EXPECT_TRUE(t.contains("- - -")) << "empty plural";
    EXPECT_TRUE(t.contains(QStringLiteral("Sí")));
}

TEST_F(BankPanelsTest, LinkSelectionCarriesIdsAndMarksOnlyRealChanges)
{
    // Two families of one name: the user's choice is the second one.
    post("Fam", {{"Id", 1}, {"Nombre", "Verdura"}});
    post("Fam", {{"Id", 2}, {"Nombre", "Verdura"}});
    // Acelgas starts linked to family 1. As both names are equal, only the ids can tell which
    // family the user picked.
    post("IngFam", {{"IdIngrediente", 12}, {"IdFamilia", 1}});
    // The preparation is not part of the test: the flag must start clear to show what
    // AplicaEnlaces does to it.
    motor.SetModificado(false);
    const Relacion r = Relaciones::FamiliasDeIngrediente();
    QList<CandidatoEnlace> c = CandidatosDeEnlace(motor, r, 12);
    ASSERT_EQ(c.size(), 2);
    EXPECT_TRUE(c[0].enlazado);
    EXPECT_FALSE(c[1].enlazado);

    // Asks to link 1 and unlink 2, which is already the state, so it returns false and leaves the
    // flag alone.
    EXPECT_FALSE(AplicaEnlaces(motor, r, 12, {1}, {2})) << "nothing moved";
    EXPECT_FALSE(motor.Modificado());

    // The same call with the ids exchanged moves the link to the second family, returns true and
    // marks the bank as modified.
    EXPECT_TRUE(AplicaEnlaces(motor, r, 12, {2}, {1}));
    EXPECT_TRUE(motor.Modificado());
    c = CandidatosDeEnlace(motor, r, 12);
    EXPECT_FALSE(c[0].enlazado);
    EXPECT_TRUE(c[1].enlazado);
}

TEST_F(BankPanelsTest, LineEditsGoThroughTheWritePath)
{
    // Equivalence 1 is linked to both ingredients, so a deletion that looked only at the
    // equivalence would also remove the line of Acelgas.
    post("IngEqu", {{"IdIngrediente", 11}, {"IdEquivalencia", 1}, {"Gramos", 30}});
    post("IngEqu", {{"IdIngrediente", 11}, {"IdEquivalencia", 2}, {"Gramos", 40}});
    post("IngEqu", {{"IdIngrediente", 12}, {"IdEquivalencia", 1}, {"Gramos", 50}});
    motor.SetModificado(false);
    EliminaLineaEquivalencia(motor, 11, 1);
    EXPECT_TRUE(motor.Modificado());
    EXPECT_EQ(Panel::EquivalenciasDeIngrediente(motor, 11).size(), 1);
    EXPECT_EQ(Panel::EquivalenciasDeIngrediente(motor, 12).size(), 1) << "the same equivalence elsewhere stays";

    // Adding a line recomputes the recipe: 100 g of Garbanzos (10 g protein) alone.
    post("Rec", {{"Id", 500}, {"Nombre", "Nuevo"}});
    // The 0 stands where an existing line would be named, so the line is added. Nutrients of a
    // recipe are kept per 100 g, so 100 g of Garbanzos alone gives its own value of 10.
    GuardaLineaReceta(motor, 500, 0, 11, 100);
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Rec, 500, "Protidos").toDouble(), 10);
    // The second line brings the total to 12 g of protein in 200 g, which is 6 per 100 g.
    GuardaLineaReceta(motor, 500, 0, 12, 100); // + 100 g at 2 g: 12 / 200
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Rec, 500, "Protidos").toDouble(), 6);
    // With Garbanzos gone only Acelgas is left, so the value falls to its 2 per 100 g.
    EliminaLineaReceta(motor, 500, 11);
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Rec, 500, "Protidos").toDouble(), 2);
}

// A situation keeps its conditions in one text: items stand between dots, and inside an item "~"
// parts the nutrient, the lower and the upper bound.
TEST(SituationCodes, ConditionsAddReplaceDeleteAndRead)
{
    // The first item added to an empty text brings both the leading and the trailing dot.
    EXPECT_EQ(AnadeCondicion(QString(), TextoDeCondicion(12, "10", "20")), QStringLiteral(".N12~10~20."));
    const QString tres = QStringLiteral(".N1~1~2.N2~3~4.N3~5~6.");
    // Items are counted from 1. Deleting the middle one must leave a single dot between its
    // neighbours.
    EXPECT_EQ(EliminaCondicion(tres, 2), QStringLiteral(".N1~1~2.N3~5~6."));
    // The new item is passed without dots, and ItemDeCondiciones also returns an item without
    // them.
    EXPECT_EQ(ReemplazaCondicion(tres, 3, "N9~0~1"), QStringLiteral(".N1~1~2.N2~3~4.N9~0~1."));
    EXPECT_EQ(ItemDeCondiciones(tres, 2), QStringLiteral("N2~3~4"));

    struct Case { const char* text; int n; int id; const char* desde; const char* hasta; };
    // Three spellings of the field separator must read alike. The second item of the first row has
    // a decimal comma, which must not split it. An empty text gives no conditions.
    const Case cases[] = {
        {".N12~10~20.N7~1,5~3.", 2, 12, "10", "20"},
        {".N12\u00A610\u00A620.", 1, 12, "10", "20"},
        {".N12<124>10<124>20.", 1, 12, "10", "20"},
        {"", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QList<CondicionSit> l = LeeCondiciones(QString::fromUtf8(c.text));
        // Stops the test on a wrong count, since the checks below read the first element.
        ASSERT_EQ(l.size(), c.n);
        if (c.n) {
            EXPECT_EQ(l[0].idNutriente, c.id);
            EXPECT_EQ(l[0].desde, QString::fromLatin1(c.desde));
            EXPECT_EQ(l[0].hasta, QString::fromLatin1(c.hasta));
        }
    }
    // The letter before the number tells the kind of element excluded; only ids with the letter
    // asked for are returned.
    EXPECT_EQ(IdsExcluidos(".F12.A3.I1044.", u'A'), QList<int>{3});
    EXPECT_TRUE(IdsExcluidos("F12.", u'F').isEmpty()) << "no leading separator";
}

TEST_F(BankPanelsTest, SituationPanelShowsPercentBoundsAndExclusions)
{
    // Both nutrients are given a format in grams, so the percent sign expected for nutrient 2
    // cannot come from its format.
    post("Nut", {{"Id", 2}, {"Formato", "#,##0.## g"}});
    post("Nut", {{"Id", 1}, {"Formato", "#,##0.## g"}});
    post("Ale", {{"Id", 3}, {"Nombre", "Gluten"}});
    // Recommendations made of spaces only must show as empty. Ingredient 999 has no row and is
    // shown by its id.
    post("Sit", {{"Id", 1}, {"Nombre", "Celiaquía"}, {"Recomendaciones", "   "},
                 {"Condiciones", ".N2~10~20.N1~10~20."}, {"Exclusiones", ".A3.I999."}});
    const QStringList t = paint(Tabla::Sit, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Lípidos entre 10 % y 20 %"))) << "nutrient 2 reads as a share";
    EXPECT_TRUE(t.contains(QStringLiteral("Prótidos entre 10 g y 20 g")));
    EXPECT_TRUE(t.contains(QStringLiteral("Gluten.")));
    EXPECT_TRUE(t.contains(QStringLiteral("(id:999) 1."))) << "missing ingredient";
    EXPECT_EQ(t.count("- - -"), 4) << "recommendations, families, typologies, recipes";
    // The second condition has a row zone of its own, since rows are counted from 1.
    EXPECT_TRUE(hasZone(Panel::ZonaFila + 2));
    EXPECT_TRUE(hasZone(Panel::ZonaAnadir));
}

// Angles are fractions of a full turn. In these cases the ring starts at -0.2 and ends at 0.8, and
// the three values share the turn between them.
TEST(CompositionRing, SegmentsLabelsAndGrey)
{
    // Shares of 10, 30 and 10 are 20, 60 and 20 %, so the borders lie at -0.2, 0, 0.6 and 0.8.
    GeometriaAnillo g = GeometriaDelAnillo(0, 0, 200, 200, 10, 30, 10);
    ASSERT_EQ(g.segmentos.size(), 3);
    EXPECT_DOUBLE_EQ(g.segmentos[0].inicio, -0.2);
    // The borders come from added fractions, so those inside the ring are compared with a small
    // tolerance.
    EXPECT_NEAR(g.segmentos[0].fin, 0, 1e-12);
    EXPECT_NEAR(g.segmentos[1].fin, 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(g.segmentos[2].fin, 0.8);
    EXPECT_EQ(g.segmentos[0].etiqueta, QStringLiteral("20%"));
    EXPECT_EQ(g.segmentos[1].etiqueta, QStringLiteral("60%"));
    EXPECT_EQ(g.tamanoFuente, 25);
    EXPECT_EQ(g.radioInterior, 50);

    // A single value takes the whole turn, from -0.2 to 0.8. Segments of zero stay in the list but
    // carry no label.
    g = GeometriaDelAnillo(0, 0, 200, 200, 0, 0, 7);
    EXPECT_EQ(g.segmentos[2].etiqueta, QStringLiteral("100%"));
    EXPECT_FALSE(g.segmentos[0].conEtiqueta);
    // Middle angle 0.3 on the circle of 65 px around (100, 100).
    EXPECT_NEAR(g.segmentos[2].centroEtiqueta.x(), 100 + 65 * std::sin(2 * M_PI * 0.3), 0.5);

    // The share must be greater than 5 % to get a label. With three zeros there is no share to
    // compute, and the ring is marked grey.
    g = GeometriaDelAnillo(0, 0, 200, 200, 5, 95, 0);
    EXPECT_FALSE(g.segmentos[0].conEtiqueta) << "exactly 5 % has no label";
    EXPECT_TRUE(GeometriaDelAnillo(0, 0, 200, 200, 0, 0, 0).gris);
}

TEST_F(BankPanelsTest, RingZonesAndCollapsedComposition)
{
    // The shares are again 20, 60 and 20 %, all large enough for a label, hence three label zones.
    post("Ing", {{"Id", 11}, {"Protidos", 10}, {"Glucidos", 30}, {"Lipidos", 10}});
    paint(Tabla::Ing, 11);
    int labels = 0;
    // Counts only the zones of the composition that carry a polygon hint; the boolean adds 1 or 0.
    for (const tZona& z : page.Focos.Zonas)
        labels += z.Id == Panel::ZonaComposicion && z.PolHint.has_value();
    EXPECT_EQ(labels, 3);
    const int open = page.PageLength();

    // The first entry collapses the composition section. Its zones must disappear together with
    // its height, or clicks would still hit a ring that is not drawn.
    page.SeccionContraida = {true};
    paint(Tabla::Ing, 11);
    EXPECT_EQ(page.Focos.BuscarPorId(Panel::ZonaComposicion), -1);
    EXPECT_LT(page.PageLength(), open - 150) << "no 200-pixel band when collapsed";
}

// Each check returns the field at fault, or Ninguno if the input is accepted.
TEST(ElementEditorChecks, RefusalsAndAcceptances)
{
    struct Case { const char* what; FalloDeEditor f; CampoEditor campo; };
    // Equal bounds are accepted, reversed ones are not, and a missing nutrient is reported even
    // with good bounds. Numbers may use a point or a comma. A recipe line may hold 0 g, while an
    // equivalence is refused at 0,005 g; 3000 g is too much for both.
    const Case cases[] = {
        {"10 to 5", CompruebaCondicion(3, "10", "5"), CampoEditor::Desde},
        {"5 to 5", CompruebaCondicion(3, "5", "5"), CampoEditor::Ninguno},
        {"no nutrient", CompruebaCondicion(0, "5", "5"), CampoEditor::Nutriente},
        {"decimal point", CompruebaCondicion(3, "1.5", "2,5"), CampoEditor::Ninguno},
        {"0.005 g equivalence", CompruebaEquivalencia(4, "0,005"), CampoEditor::Gramos},
        {"3000 g equivalence", CompruebaEquivalencia(4, "3000"), CampoEditor::Gramos},
        {"0 g line", CompruebaLinea(11, "0"), CampoEditor::Ninguno},
        {"3000 g line", CompruebaLinea(11, "3000"), CampoEditor::Gramos2},
        {"line without ingredient", CompruebaLinea(0, "10"), CampoEditor::Ingrediente},
        {"text as grams", CompruebaLinea(11, "abc"), CampoEditor::Gramos2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.f.campo, c.campo);
    }
    // These nutrients are given in percent whatever unit is passed in. Others keep their own unit,
    // and one without a unit shows question marks.
    for (int id : {2, 3, 4, 7, 8, 9})
        EXPECT_EQ(UnidadDeCondicion(id, QStringLiteral("mg")), QStringLiteral("%"));
    EXPECT_EQ(UnidadDeCondicion(5, QStringLiteral("mg")), QStringLiteral("mg"));
    EXPECT_EQ(UnidadDeCondicion(5, std::nullopt), QStringLiteral("???"));
}

TEST(RecipePhoto, WidePicturesAreScaledIntoSixHundredAsJpeg)
{
    QTemporaryDir dir;
    // Writes the converted picture to disk and returns what the system's file program says about
    // it, so format and size are judged by something other than Qt.
    const auto fileSays = [&](const QImage& img, const QByteArray& original) {
        const QString path = dir.filePath(QStringLiteral("foto.jpg"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(JpegDeFotoReceta(img, original));
        f.close();
        QProcess p;
        p.start(QStringLiteral("file"), {path});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // 1200 pixels are halved to the limit of 600, and the height follows from 800 to 400.
    QImage wide(1200, 800, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    const QString a = fileSays(wide, {});
    EXPECT_TRUE(a.contains(QStringLiteral("JPEG"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("600x400"))) << a.toStdString();

    // Only the width is limited: 500 pixels is below 600, so the height of 900 stays.
    QImage tall(500, 900, QImage::Format_RGB32);
    tall.fill(Qt::yellow);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    tall.save(&b, "JPG");
    // With the original JPEG at hand its bytes are returned as they are, which avoids a second
    // lossy compression.
    EXPECT_EQ(JpegDeFotoReceta(tall, jpeg), jpeg) << "a JPEG not wider than 600 is stored unchanged";
    // Without original bytes the picture is encoded anew but keeps its size.
    EXPECT_TRUE(fileSays(tall, {}).contains(QStringLiteral("500x900")));
    EXPECT_EQ(RutaFotoReceta(42), QStringLiteral("Datos/FotoReceta42.jpg"));
}

} // namespace
