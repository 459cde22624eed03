// The lower panel's and toolbar's rules without widgets: the list layout and
// hit test, the recipe filter's hint, the card's texts, the recipe colour
// rule, "Ver Receta" enabling, the toolbar overflow and the zoom arrow; the
// distribution chart's fill, scale and hints; the pyramid's frame and click
// list. Painters are checked on the recording canvas.
#include "diet/DistributionChart.h"
#include "diet/LowerPanelRules.h"
#include "diet/ModuleEvaluation.h"
#include "diet/PyramidChart.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "diet/NutrientTestBank.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace LowerPanel;

namespace {
QString same(const QString& s) { return s; }
QString same2(const QString& k, const QString& d) { return d.isEmpty() ? k : d; }
} // namespace

TEST(LowerPanelRulesTest, ListLayoutRowsColumnsAndHitTest)
{
    // Empty list: one row, the bitmap one cell high.
    ListaLayout empty = ListaLayout::Calcula(300, 100, 40, 0);
    EXPECT_EQ(empty.Rows, 1);
    EXPECT_EQ(empty.Bitmap().height(), 40);
    // Six items in three columns: three rows (the last one empty).
    ListaLayout six = ListaLayout::Calcula(3 * 103 - 3, 100, 40, 6);
    EXPECT_EQ(six.Cols, 3);
    EXPECT_EQ(six.Rows, 3);
    EXPECT_EQ(six.Bitmap(), QSize(306, 3 * 43 - 3));
    // A frame narrower than a cell: one column.
    EXPECT_EQ(ListaLayout::Calcula(20, 100, 40, 6).Cols, 1);

    EXPECT_EQ(six.RectDeCelda(4), QRect(103, 43, 100, 40));
    const struct
    {
        int x, y;
        double offset;
        int index;
    } puntos[] = {
        {0, 0, 0, 0},     {101, 5, 0, 0},  // the gap right of cell 0 belongs to it
        {103, 0, 0, 1},   {5, 41, 0, 0},   // the gap below belongs to the cell above
        {5, 43, 0, 3},    {210, 50, 0, 5}, {5, 90, 0, -1}, // row 2 holds no item
        {5, 3, -43, 3},   {400, 5, 0, -1}, // right of the columns
    };
    for (const auto& p : puntos)
        EXPECT_EQ(six.IndiceEnPunto(p.x, p.y, p.offset), p.index) << p.x << "," << p.y;

    EXPECT_EQ(ClampOffset(-500, 100, 300), -200);
    EXPECT_EQ(ClampOffset(20, 100, 300), 0);
    EXPECT_EQ(ClampOffset(-50, 300, 100), 0);
}

TEST(LowerPanelRulesTest, RecipeFilterKindsAndHints)
{
    auto grupo = [](int id) { return id == 7 ? QStringLiteral("Pescados") : QString(); };
    auto palabra = [](int id) { return id == 3 ? QStringLiteral("Horno") : QString(); };
    struct Caso
    {
        FiltroRecetas antes;
        bool hayDias;
        int grupoActivo;
        QString hint;
        FiltroRecetas despues;
    } casos[] = {
        {{true, 0, 0}, true, 0, "del Grupo Actual: Todos los Grupos", {true, 0, 0}},
        {{true, 5, 2}, true, 7, "del Grupo Actual: Pescados", {true, 7, 0}},
        {{false, 7, 0}, true, 0, "del Grupo : Pescados", {false, 7, 0}},
        {{false, 9, 0}, true, 0, "del Grupo : <9>", {false, 9, 0}},
        {{false, 0, 3}, true, 0, "con la Palabra : Horno", {false, 0, 3}},
        {{false, 0, 0}, true, 0, "Todas", {false, 0, 0}},
        // No days: the kind's text alone, the fields kept.
        {{true, 5, 0}, false, 7, "del Grupo Actual", {true, 5, 0}},
    };
    for (auto& c : casos) {
        FiltroRecetas f = c.antes;
        EXPECT_EQ(RecetasOptsHint(f, c.hayDias, c.grupoActivo, grupo, palabra, same), c.hint);
        EXPECT_EQ(f, c.despues) << c.hint.toStdString();
    }
}

TEST(LowerPanelRulesTest, CardTextsAndIngredientOrder)
{
    EXPECT_EQ(TextoRepeticion(0, same), "Sin limite.");
    EXPECT_EQ(TextoRepeticion(2, same), "Cada 3 días.");
    EXPECT_EQ(TextoRacion(100, 100, same), "100 gramos.");
    EXPECT_EQ(TextoRacion(80, 120, same), "Entre 80 y 120 gramos.");
    EXPECT_EQ(TextoEstacionalidad(3, 9, same), "Entre marzo y septiembre.");
    // A month outside 1..12 is taken to the nearest end.
    EXPECT_EQ(TextoEstacionalidad(0, 14, same), "Entre enero y diciembre.");
    const auto orden = IngredientesOrdenados({{50, 11}, {200, 12}, {5, 13}});
    ASSERT_EQ(orden.size(), 3u);
    EXPECT_EQ(orden[0], std::make_pair(200, 12));
    EXPECT_EQ(orden[1], std::make_pair(50, 11));
    EXPECT_EQ(orden[2], std::make_pair(5, 13));

    // The card's cells on the recording canvas.
    FichaReceta f;
    f.Existe = true;
    f.Repeticion = 2;
    f.GrMin = 80;
    f.GrMax = 120;
    f.IdIngrediente = 44;
    f.Ingredientes = {{200, "Arroz"}, {50, "Tomate"}, {5, "Sal"}};
    RecordingCanvas general(QSize(400, 200));
    PintaCeldaFicha(general, 0, QRect(0, 0, 400, 200), f, same);
    const QStringList t = general.texts();
    EXPECT_TRUE(t.contains("Cada 3 días."));
    EXPECT_TRUE(t.contains("Entre 80 y 120 gramos."));
    EXPECT_TRUE(t.contains("Desconocido (44)."));
    EXPECT_EQ(general.findText("Estacionalidad: ")->colour, QColor(0, 0, 0x80));
    RecordingCanvas ing(QSize(400, 200));
    PintaCeldaFicha(ing, 1, QRect(0, 0, 400, 200), f, same);
    const QString todo = ing.texts().join(u' ');
    EXPECT_LT(todo.indexOf("200"), todo.indexOf("50"));
    EXPECT_LT(todo.indexOf("Tomate"), todo.indexOf("Sal"));
    RecordingCanvas elab(QSize(400, 200));
    PintaCeldaFicha(elab, 2, QRect(0, 0, 400, 200), f, same);
    EXPECT_TRUE(elab.texts().join(u' ').contains("dispone"));
}

TEST(LowerPanelRulesTest, ListCellPaintsNameStripAndHover)
{
    CeldaLista c;
    c.Tipo = tTipo::tlRecetas;
    c.Texto = "Paella";
    c.ColorReceta = 0x00C000;
    c.Protidos = 10;
    c.Glucidos = 20;
    c.Lipidos = 10;
    c.Agua = 60;
    const auto w = SegmentosMacro(c, 100);
    EXPECT_DOUBLE_EQ(w[0], 10);
    EXPECT_DOUBLE_EQ(w[1], 20);
    EXPECT_DOUBLE_EQ(w[3], 0);
    CeldaLista vacia = c;
    vacia.Protidos = vacia.Glucidos = vacia.Lipidos = vacia.Agua = 0;
    EXPECT_EQ(SegmentosMacro(vacia, 100), (std::array<double, 4>{}));

    RecordingCanvas canvas(QSize(200, 100));
    c.Hover = true;
    PintaCeldaLista(canvas, QRect(0, 0, 150, 80), c, 0xFFCBA8);
    EXPECT_TRUE(canvas.texts().join("").contains("Paella"));
    const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillRect);
    ASSERT_GE(fills.size(), 4u);
    EXPECT_EQ(fills[0].colour, ColorToQColor(ColorCeldaLista(c, 0xFFCBA8)));
    const auto strokes = canvas.recordsOf(CanvasRecord::Kind::StrokeRect);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.back().colour, QColor(0, 0, 0x7F, 0x60));
    // A selected cell keeps its hue and darkens.
    CeldaLista sel = c;
    sel.Seleccionada = true;
    EXPECT_LT(ColorToQColor(ColorCeldaLista(sel, 0)).lightness(), ColorToQColor(ColorCeldaLista(c, 0)).lightness());
}

TEST(LowerPanelRulesTest, RecipeColourFallbacks)
{
    const QHash<int, TColor> colores{{1, 0}, {2, 0x3366CC}, {3, 0x112233}};
    EXPECT_EQ(BuscaColorReceta(false, {3}, colores), ColorRecetaPorDefecto);
    EXPECT_EQ(BuscaColorReceta(true, {}, colores), ColorRecetaPorDefecto);  // no family link
    EXPECT_EQ(BuscaColorReceta(true, {9}, colores), ColorRecetaPorDefecto); // family missing
    EXPECT_EQ(BuscaColorReceta(true, {3, 2}, colores), 0x112233);
    EXPECT_EQ(BuscaColorReceta(true, {1, 2}, colores), 0x3366CC);           // the second when the first is 0
    EXPECT_EQ(BuscaColorReceta(true, {1, 1, 1, 1, 2}, colores), 0);         // only four links are tried
}

TEST(LowerPanelRulesTest, VerRecetaEnabling)
{
    TDieta_Q11 d;
    d.Platos.assign(2, std::vector<tPlato>(2));
    d.Platos[0][0].Receta = 5;
    d.Platos[0][0].Grupo = 3;
    d.Platos[0][1].Grupo = 3;
    EXPECT_TRUE(VerRecetaHabilitada(d, 0, 0, false, false, true));
    EXPECT_TRUE(VerRecetaHabilitada(d, 0, 1, true, false, true));
    EXPECT_FALSE(VerRecetaHabilitada(d, 0, 1, false, false, true)); // no recipe
    EXPECT_FALSE(VerRecetaHabilitada(d, -1, 0, false, false, true)); // no active cell
    EXPECT_FALSE(VerRecetaHabilitada(d, 0, 0, false, true, true));   // template
    EXPECT_FALSE(VerRecetaHabilitada(d, 0, 0, false, false, false)); // no privilege
    d.Platos[1][0].Selected = true;
    d.Platos[1][0].DiaLibre = true;
    EXPECT_TRUE(HaySeleccionEnDiaLibre(d));
    EXPECT_FALSE(VerRecetaHabilitada(d, 0, 0, false, false, true)); // a selected free day
    EXPECT_FALSE(VerRecetaHabilitada(TDieta_Q11{}, 0, 0, false, false, true));
}

TEST(LowerPanelRulesTest, ToolbarOverflowAndZoomArrow)
{
    // "Cerrar" at 6, 42 wide; gap 4; five buttons of 42 and a separator.
    const QList<int> anchos{42, 42, 10, 42, 42, 42};
    const int cabe = 6 + 42 + 6 * 4 + 42 * 5 + 10 + 6; // all fit
    DistribucionBarra todo = DistribuyeBarra(cabe, 6, 4, 42, anchos);
    EXPECT_FALSE(todo.RestoVisible);
    EXPECT_TRUE(todo.Resto.isEmpty());
    EXPECT_EQ(todo.Lefts[0], 52);
    EXPECT_EQ(todo.Lefts[2], 52 + 42 + 4 + 42 + 4);
    // One button narrower: the one that no longer fits and the last that
    // still fits go to the menu; "..." takes the latter's place.
    DistribucionBarra menos = DistribuyeBarra(cabe - 42, 6, 4, 42, anchos);
    EXPECT_TRUE(menos.RestoVisible);
    EXPECT_EQ(menos.Resto, (QList<int>{4, 5}));
    EXPECT_EQ(menos.RestoLeft, todo.Lefts[4]);
    EXPECT_EQ(menos.Lefts[4], cabe - 42 + 10);
    // Narrower still: the separator lands in the menu too.
    DistribucionBarra poco = DistribuyeBarra(6 + 42 + 4 + 42 + 4 + 42 + 6, 6, 4, 42, anchos);
    EXPECT_EQ(poco.Resto, (QList<int>{1, 2, 3, 4, 5}));

    EXPECT_EQ(FlechaZoom(380), "_FlechaIzquierda");
    EXPECT_EQ(AnchoTrasZoom(380), 500);
    EXPECT_EQ(FlechaZoom(381), "_FlechaDerecha");
    EXPECT_EQ(AnchoTrasZoom(381), 261);
}

// ---- Distribution chart

TEST(DistributionChartTest, ScaleColumnsGridAndHints)
{
    using namespace DistributionChart;
    Datos uno;
    uno.NutInCca = {0};
    uno.Val = {{100.f}};
    EXPECT_DOUBLE_EQ(XColumna(0, 1, 400), 45);
    const auto [mn1, mx1] = Rango(uno);
    EXPECT_DOUBLE_EQ(mx1 - mn1, 12);
    // Seven equal days: 14.29 % each, the range widened to 8.29..20.29.
    Datos siete;
    siete.NutInCca = {0};
    siete.Val = {std::vector<float>(7, float(100.0 / 7))};
    const auto [mn, mx] = Rango(siete);
    EXPECT_NEAR(mn, 8.2857, 1e-3);
    EXPECT_NEAR(mx, 20.2857, 1e-3);
    EXPECT_EQ(LineasGrid(mn, mx), (std::vector<int>{10, 15, 20}));
    EXPECT_EQ(LineasGrid(0, 60).size(), 13u);
    EXPECT_DOUBLE_EQ(YValor(mn, mn, mx, 121), 5 + 100 - 5);
    // A Wednesday start: the second day is a Thursday.
    const TDateTime miercoles = EncodeDateTime(2026, 12, 16, 0, 0, 0, 0);
    ASSERT_EQ(DayOfTheWeek(miercoles), 3);
    EXPECT_EQ(TextoPunto(1, miercoles, 100.0 / 7, "Calcio", same), "Día 2: Jueves\r\n14,29% de Calcio");
    EXPECT_EQ(TextoPunto(0, 0, 50, "Calcio", same), "Día 1\r\n50,00% de Calcio");

    // Painting: one zone per point, the labels that fit.
    tArrayCCa cca(1);
    cca[0].Nut.Nombre = "Calcio";
    RecordingCanvas canvas(QSize(400, 150));
    tFocos focos;
    Pintar(canvas, siete, cca, miercoles, 1, focos, Qt::white, same);
    EXPECT_EQ(focos.Count(), 7);
    EXPECT_EQ(focos.Zonas[1].Id, 1);
    EXPECT_TRUE(focos.Zonas[1].Tx.startsWith("Día 2: Jueves"));
    const QStringList t = canvas.texts();
    EXPECT_TRUE(t.contains("Día 7"));
    EXPECT_TRUE(t.contains("10% ") && t.contains("15% ") && t.contains("20% "));
    // Without series only the background.
    RecordingCanvas vacio(QSize(400, 150));
    Pintar(vacio, Datos{}, cca, 0, -1, focos, Qt::white, same);
    EXPECT_EQ(focos.Count(), 0);
    EXPECT_EQ(vacio.texts().size(), 0);
}

TEST(DistributionChartTest, FillLeavesTheModuleRowsAlone)
{
    NutrientTestBank bank;
    TVM_Q11& vm = *bank.vm;
    bank.recipe(1000001, TVM_Q11::Valores{{"Calcio", 60.0}, {"kcalorias", 100.0}});
    vm.Dieta.Comidas = {cAlmuerzo_Q11};
    vm.Dieta.Platos.assign(3, std::vector<tPlato>(1));
    const double gramos[] = {100, 300, 0};
    for (int i = 0; i < 3; ++i) {
        vm.Dieta.Platos[size_t(i)][0].Receta = gramos[i] > 0 ? 1000001 : 0;
        vm.Dieta.Platos[size_t(i)][0].Gramos = int(gramos[i]);
    }
    vm.CcaAdd(20, -1, 0, 5000);
    vm.CcaAdd(1, -1, 0, 5000);
    vm.Calcula(tafTodo, 0);
    const tArrayCCa antes = vm.CCA;
    const DistributionChart::Datos d =
        DistributionChart::Llenar(vm.Dieta, vm.CCA, vm.matrizNutrientes(), opcionesDeEvaluacion(vm), 3);
    EXPECT_EQ(vm.CCA, antes); // deep compare: the whole-diet figures stay
    ASSERT_EQ(d.Val.size(), 2u);
    EXPECT_NEAR(d.Val[0][0], 25, 1e-4);
    EXPECT_NEAR(d.Val[0][1], 75, 1e-4);
    EXPECT_NEAR(d.Val[0][2], 0, 1e-4);
    // A nutrient without intake draws at 0.
    vm.Dieta.Platos.assign(3, std::vector<tPlato>(1));
    const DistributionChart::Datos cero =
        DistributionChart::Llenar(vm.Dieta, vm.CCA, vm.matrizNutrientes(), opcionesDeEvaluacion(vm), 3);
    EXPECT_EQ(cero.Val[0], (std::vector<float>{0, 0, 0}));
}

// ---- Pyramid

TEST(PyramidChartTest, FrameZonesAndClickList)
{
    using namespace PyramidChart;
    // Wide and low: the height limits it and the block is centred.
    const Geometria g = Calcula(1400, 500);
    EXPECT_EQ(g.A, 245);
    EXPECT_EQ(g.h, 245);
    EXPECT_EQ(g.e, int(std::lround(std::sqrt(245.0 * 245 + 122.0 * 122))));
    EXPECT_EQ(g.s, int(std::lround(1160 - g.e / 0.7)) / 2);
    EXPECT_GT(g.s, 0);
    EXPECT_EQ(g.v, 0);
    // Tall: the width limits it and it is centred vertically.
    const Geometria t = Calcula(600, 900);
    EXPECT_EQ(t.s, 0);
    EXPECT_EQ(t.e, 252);
    EXPECT_GT(t.v, 0);

    std::array<double, 7> shares{40, 20, 10, 10, 10, 5, 5};
    RecordingCanvas canvas(QSize(1000, 700));
    tFocos zonas;
    Pintar(canvas, shares, zonas, Qt::white, QFont(), same2);
    EXPECT_EQ(zonas.Count(), 7);
    EXPECT_TRUE(canvas.texts().contains("40%"));
    EXPECT_TRUE(canvas.texts().contains("Otros"));
    EXPECT_TRUE(canvas.texts().contains("Pan, Cereales, Arroz, Pasta y Patatas"));
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 6);
    // The base band's label lies inside the base band.
    const QRect z1 = zonas.Zonas[zonas.BuscarPorId(1)].r;
    const auto [b, top] = AlturasBanda(Calcula(1000, 700), 0);
    EXPECT_GT(z1.center().y(), Calcula(1000, 700).y0 - top);
    EXPECT_LT(z1.center().y(), Calcula(1000, 700).y0 - b);

    std::vector<tPirDes> des{{1, "Pan", 1, 250}, {2, "Arroz", 1, 1500}, {3, "Sal", 7, 5}, {4, "Nada", 1, 0}};
    EXPECT_EQ(TextoNivel(des, 1, same2), "1.500 g. de Arroz\n250 g. de Pan\n\n1.750 g. en TOTAL");
    EXPECT_EQ(TextoNivel(des, 7, same2), "5 g. de Sal\n\n5 g. en TOTAL");
    EXPECT_EQ(TextoNivel(des, 0, same2), "");
    EXPECT_TRUE(AvisoSinNiveles({0, 0, 0, 0, 0, 0, 99.5}));
    EXPECT_FALSE(AvisoSinNiveles({1, 0, 0, 0, 0, 0, 99}));
}
