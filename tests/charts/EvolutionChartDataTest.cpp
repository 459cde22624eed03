// The evolution chart's style, the values it gathers from the patient's
// records, its scales and coordinates, its hover zones and the effect of a
// mouse drag.

#include "EvolutionChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace evolution;

TEST(EvolutionChartStyleTest, SeriesColoursAndTitle)
{
    EvolutionChart g;
    g.NombreEstilo = QStringLiteral("Mi estilo");
    // Keys are found whatever their case; the list of series ends at the
    // first missing number, so "Campo_4" is never read.
    g.EstiloEnString = QStringLiteral("|campo_1:Peso|Color_1:$8F0000|Campo_2:Cintura|Color_2:abc|"
                                      "Campo_4:MG|TEXTO_1:Peso corporal|Unidad_1:kg|CbxTipoDeGrafico:4|"
                                      "cbxescalahorizontal:7|CbxEscalaVertical:2|CbxFondoDeReferencia:True|");
    g.CargarEstilo();
    ASSERT_EQ(g.Campos.size(), 2u);
    EXPECT_EQ(g.Campos[0].Campo, QStringLiteral("Peso"));
    EXPECT_EQ(g.Campos[0].Texto, QStringLiteral("Peso corporal"));
    EXPECT_EQ(g.Campos[0].Unidad, QStringLiteral("kg"));
    EXPECT_EQ(g.Campos[0].Color, 0x8F0000); // dark blue: the blue channel is $8F
    EXPECT_EQ(g.Campos[1].Color, 0);        // not a number: black
    EXPECT_EQ(g.TipoDeGrafico, 4);
    EXPECT_EQ(g.EscalaHorizontal, 7);
    EXPECT_EQ(g.EscalaVertical, 2);
    EXPECT_TRUE(g.FondoDeReferencia);
    EXPECT_EQ(g.Titulo, QStringLiteral("Mi estilo")); // no "TxtTitulo": the style's name

    g.EstiloEnString = QStringLiteral("|TxtTitulo:|Campo_1:Peso|Color_1:255|");
    g.CargarEstilo();
    EXPECT_TRUE(g.Titulo.isEmpty()); // present and empty: no title
    EXPECT_EQ(g.TipoDeGrafico, 0);
    EXPECT_FALSE(g.FondoDeReferencia);
    EXPECT_EQ(g.Campos[0].Color, 255);

    // The report's example: a red line chart of "MG" over the last 12 samples.
    g.EstiloEnString = QStringLiteral("|Color_1:255|Unidad_1:%|Texto_1:Masa Grasa|Campo_1:MG|TxtTitulo:|"
                                      "CbxFondoDeReferencia:False|CbxEscalaVertical:0|CbxEscalaHorizontal:7|"
                                      "CbxTipoDeGrafico:0|");
    g.CargarEstilo();
    ASSERT_EQ(g.Campos.size(), 1u);
    EXPECT_EQ(g.Campos[0].Texto, QStringLiteral("Masa Grasa"));
    EXPECT_EQ(g.EscalaHorizontal, 7);
}

class EvolutionChartFillTest : public ::testing::Test
{
protected:
    void SetUp() override { PrepareChart(g); }

    void fill(const QString& estilo)
    {
        g.EstiloEnString = estilo;
        g.CargarEstilo();
        g.Llenar(store);
    }

    EvolutionChart g;
    FakeRecordSource store;
};

TEST_F(EvolutionChartFillTest, DaysNewestFirstWithTheNewestValueOfADay)
{
    store.add(13000001, PatientRecord(At(2025, 3, 1, 8), QStringLiteral("|Peso:80|Cintura:90")));
    store.add(13000002, PatientRecord(At(2025, 3, 1, 18), QStringLiteral("|Peso:79")));
    store.add(13000003, PatientRecord(At(2025, 3, 8, 9), QStringLiteral("|Peso:0|Cintura:0"))); // only zeros
    store.add(13000004, PatientRecord(At(2025, 3, 15, 9), QStringLiteral("|Peso:77,5")));
    store.add(13000005, PatientRecord(At(2025, 3, 20, 9), QStringLiteral("|Peso:70"), QStringLiteral("8")));
    store.add(13999999, PatientRecord(At(2025, 3, 21, 9), QStringLiteral("|Peso:60"))); // outside the range read
    store.add(12000001, PatientRecord(At(2025, 3, 22, 9), QStringLiteral("|Peso:61"))); // not a patient record
    store.add(13000006, PatientRecord(0, QStringLiteral("|Peso:62"))); // no date: adds nothing
    fill(StyleText(0, {{"Peso", "Peso", 255}, {"Cintura", "Cintura", 0xFF0000}}));

    ASSERT_EQ(g.TD.size(), 2u);
    EXPECT_EQ(g.TD[0].Dia, Day(2025, 3, 15));
    EXPECT_EQ(g.TD[0].Valores, (std::vector<double>{77.5, 0}));
    // 80 at 08:00 and 79 at 18:00: the newest record of the day gives 79;
    // the waist comes from the earlier record, the only one holding it.
    EXPECT_EQ(g.TD[1].Dia, Day(2025, 3, 1));
    EXPECT_EQ(g.TD[1].Valores, (std::vector<double>{79, 90}));
    EXPECT_EQ(g.ListaRegistros, QStringLiteral("|13999999|13000004|13000003|13000002|13000001|13000006|"));
    EXPECT_TRUE(g.TD[1].Registros.empty()); // records are kept for type -1 only
}

TEST_F(EvolutionChartFillTest, AnalyserValuesAndRiskRecords)
{
    const QString serial = QStringLiteral("#MO#MC-180#FW#-12#");
    store.add(13000001, PatientRecord(At(2025, 3, 1, 8),
                                      QStringLiteral("|IndiceMuscular:2|Serial:") + serial + QStringLiteral("|")));
    store.add(13000002, PatientRecord(At(2025, 3, 2, 8), QStringLiteral("|CT_FW:3|Serial:") + serial
                                                             + QStringLiteral("|IndiceMuscular:2|Tabla:riesgos|")));
    fill(StyleText(0, {{"IndiceMuscular", "IM", 1}, {"indicemuscular", "im", 2}, {"CT_FW", "FW", 3}}));
    ASSERT_EQ(g.TD.size(), 2u);
    // The exact name turns the analyser's score code into its index; other
    // letter cases plot the stored value. "CT_" falls back to the raw line
    // (absolute value) only where the record has no item of that name.
    EXPECT_EQ(g.TD[1].Valores, (std::vector<double>{18, 2, 12}));
    EXPECT_EQ(g.TD[0].Valores, (std::vector<double>{18, 2, 3}));

    // Type -1 leaves "Riesgo..." records out and keeps the others' records.
    fill(QStringLiteral("|CbxTipoDeGrafico:-1|Campo_1:IndiceMuscular|"));
    ASSERT_EQ(g.TD.size(), 1u);
    EXPECT_EQ(g.TD[0].Dia, Day(2025, 3, 1));
    ASSERT_EQ(g.TD[0].Registros.size(), 1u);
    EXPECT_EQ(g.TD[0].Registros[0].Id, QStringLiteral("13000001"));
}

TEST_F(EvolutionChartFillTest, ADayHoldsAtMost999Values)
{
    store.add(13000001, PatientRecord(At(2025, 3, 1, 8), QStringLiteral("|Peso:80")));
    g.Campos.assign(1001, {QStringLiteral("Peso"), QString(), 0, QString()});
    g.Llenar(store);
    ASSERT_EQ(g.TD.size(), 1u);
    EXPECT_EQ(g.TD[0].Valores.size(), 999u);
    EXPECT_EQ(g.TD[0].Valores[998], 80);
    g.Escalar(-1);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas); // series past the 999th have no value and draw nothing
    EXPECT_EQ(g.Zonas.size(), 999u);
}

TEST_F(EvolutionChartFillTest, NoPatientOrNoRecordsGivesNothing)
{
    store.add(13000001, PatientRecord(At(2025, 3, 1, 8), QStringLiteral("|Peso:80"), QString()));
    g.IdPaciente.clear();
    fill(StyleText(0, {{"Peso", "Peso", 255}}));
    EXPECT_TRUE(g.TD.empty());
    EXPECT_TRUE(g.ListaRegistros.isEmpty());
    EXPECT_EQ(store.reads, 0);
    // Only a record id is read: other text never reaches the list query.
    g.IdPaciente = QStringLiteral("7|;|Tabla:Riesgo");
    fill(StyleText(0, {{"Peso", "Peso", 255}}));
    EXPECT_TRUE(g.TD.empty());
    EXPECT_EQ(store.reads, 0);
    g.IdPaciente = QStringLiteral("99");
    fill(StyleText(0, {{"Peso", "Peso", 255}}));
    EXPECT_TRUE(g.TD.empty());
    EXPECT_TRUE(g.ListaRegistros.isEmpty());
}

// A chart with one series and the days (newest first) given.
EvolutionChart WithDays(const std::vector<std::pair<TDateTime, double>>& days, int type = 0, int horizontalScale = 0,
                          int verticalScale = 0, QSize size = QSize(616, 218))
{
    EvolutionChart g;
    PrepareChart(g, size);
    g.TipoDeGrafico = type;
    g.EscalaHorizontal = horizontalScale;
    g.EscalaVertical = verticalScale;
    g.Campos = {{QStringLiteral("Peso"), QStringLiteral("Peso"), 255, QStringLiteral("kg")}};
    for (const auto& [day, v] : days)
        g.TD.push_back({day, {v}, 0, 0, {}});
    return g;
}

TEST(EvolutionChartScaleTest, ValueAndDateScales)
{
    // Fixed metrics at s = 1: title line 16, margins above 34 and below 19.
    EvolutionChart uno = WithDays({{Day(2025, 3, 1), 70}});
    uno.Escalar(-1);
    EXPECT_DOUBLE_EQ(uno.DiasPorPixel, 0.0183); // a single day spans no time
    EXPECT_DOUBLE_EQ(uno.ScaleMin, 69);
    EXPECT_DOUBLE_EQ(uno.ScaleMax, 72);
    EXPECT_EQ(uno.MargenSuperiorTitulo, 16);
    EXPECT_EQ(uno.MargenSuperiorEnPixels, 34);
    EXPECT_EQ(uno.MargenInferiorEnPixels, 19);
    EXPECT_EQ(uno.MargenIzquierdoEnPixels, 25);
    EXPECT_DOUBLE_EQ(uno.DiaEnUltimoPixel, Day(2025, 3, 1) + 25 * 0.0183);
    EXPECT_TRUE(uno.ReasignarOffsetALinearAlaizquierda);

    EvolutionChart negativos = WithDays({{Day(2025, 3, 2), -3}, {Day(2025, 3, 1), -5}});
    negativos.Escalar(-1);
    EXPECT_DOUBLE_EQ(negativos.ScaleMax, 0); // the highest value never drops below 0

    // "Ultimas 12 muestras" with 5 days: the automatic span.
    std::vector<std::pair<TDateTime, double>> cinco;
    for (int k = 0; k < 5; ++k)
        cinco.push_back({Day(2025, 3, 30) - 7 * k, 80.0 - k});
    EvolutionChart samples = WithDays(cinco, 0, 7);
    samples.Escalar(-1);
    const double width = 616 - 25 - 25 - 25;
    EXPECT_DOUBLE_EQ(samples.DiasPorPixel, 28 / width);
    EvolutionChart tres = WithDays(cinco, 0, 5);
    tres.Escalar(-1);
    EXPECT_DOUBLE_EQ(tres.DiasPorPixel, 14 / width);

    // "Ultimo mes" on 500 pixels: 30.4375 days over 500 - 25 - left margin - 25.
    EvolutionChart mes = WithDays(cinco, 0, 1, 0, QSize(500, 218));
    mes.Escalar(-1);
    EXPECT_DOUBLE_EQ(mes.DiasPorPixel, 30.4375 / (500 - 25 - mes.MargenIzquierdoEnPixels - 25));
    // Panels put the newest day a margin from each panel's right edge.
    EvolutionChart panel = WithDays(cinco, 4);
    panel.Campos.push_back(panel.Campos[0]);
    panel.Escalar(-1);
    EXPECT_DOUBLE_EQ(panel.DiaEnUltimoPixel, Day(2025, 3, 30) + 2 * panel.DiasPorPixel * 25);

    // Vertical choices.
    struct Case
    {
        int verticalScale;
        double min, max;
    };
    for (const Case& k : {Case{1, 0, 80}, Case{2, 0, 120}, Case{3, 0, 180}}) {
        EvolutionChart v = WithDays(cinco, 0, 0, k.verticalScale);
        v.Escalar(-1);
        EXPECT_DOUBLE_EQ(v.ScaleMin, k.min) << k.verticalScale;
        EXPECT_DOUBLE_EQ(v.ScaleMax, k.max) << k.verticalScale;
    }
    // Automatic: about 20 pixels of room under the lowest point.
    EvolutionChart automatica = WithDays(cinco);
    automatica.Escalar(-1);
    EXPECT_NEAR(automatica.ValorAPixel(76), 218 - 19 - 20, 3);
    EXPECT_EQ(automatica.ValorAPixel(80), 34);
    // The change types scale from the largest fall to the largest rise.
    EvolutionChart cambios = WithDays({{Day(2025, 3, 3), 80}, {Day(2025, 3, 2), 75}, {Day(2025, 3, 1), 78}}, 2);
    cambios.Escalar(-1);
    EXPECT_DOUBLE_EQ(cambios.ScaleMin, -3);
    EXPECT_DOUBLE_EQ(cambios.ScaleMax, 5);
    EXPECT_EQ(cambios.MargenSuperiorEnPixels, 16);

    // No day at all: 0 to 100, and the right edge shows today.
    EvolutionChart vacio = WithDays({});
    vacio.Escalar(-1);
    EXPECT_DOUBLE_EQ(vacio.PesoMinimo, 0);
    EXPECT_DOUBLE_EQ(vacio.PesoMaximo, 100);
    EXPECT_DOUBLE_EQ(vacio.DiaEnUltimoPixel, Day(2025, 6, 1));

    // No series: nothing changes.
    EvolutionChart sinSeries = WithDays(cinco);
    sinSeries.Campos.clear();
    sinSeries.ScaleMax = 5;
    sinSeries.Escalar(-1);
    EXPECT_DOUBLE_EQ(sinSeries.ScaleMax, 5);
}

TEST(EvolutionChartScaleTest, ScaleFactorMultipliesEverySize)
{
    EvolutionChart a = WithDays({{Day(2025, 3, 2), 1200}, {Day(2025, 3, 1), 1000}});
    a.Escalar(-1);
    EvolutionChart b = WithDays({{Day(2025, 3, 2), 1200}, {Day(2025, 3, 1), 1000}}, 0, 0, 0, QSize(3100, 1100));
    b.Scale = 3;
    b.Escalar(-1);
    EXPECT_EQ(b.PixelsDegradado, 3 * a.PixelsDegradado);
    EXPECT_EQ(b.MargenDerechoEnPixels, 3 * a.MargenDerechoEnPixels);
    EXPECT_EQ(b.TamanoFuenteTitulo, 3 * a.TamanoFuenteTitulo);
    EXPECT_EQ(a.MargenIzquierdoEnPixels, 40); // "1.200" at 12 points
    EXPECT_EQ(b.MargenIzquierdoEnPixels, 3 * a.MargenIzquierdoEnPixels);
    EXPECT_NEAR(b.MargenInferiorEnPixels, 3 * a.MargenInferiorEnPixels, 1);
    EXPECT_NEAR(b.MargenSuperiorTitulo, 3 * a.MargenSuperiorTitulo, 1);
}

TEST(EvolutionChartScaleTest, CoordinatesPerTypeRoundHalfToEven)
{
    EvolutionChart g = WithDays({});
    g.ImageSize = QSize(600, 218);
    g.MargenSuperiorEnPixels = 34;
    g.MargenInferiorEnPixels = 19;
    g.ScaleMin = 0;
    g.ScaleMax = 330; // 165 plot pixels: half a pixel per unit
    struct Case
    {
        int type;
        float value;
        int y;
    };
    const Case cases[] = {
        {0, 1, 218 - 19},       // 217.5 rounds to 218
        {0, 3, 216 - 19},       // 216.5 rounds to 216
        {1, 330, 34},           // the top line
        {0, 0, 218 - 19},       // the bottom line
        // 2 and 3 keep room under the plot: 2.5 x 19 = 47.5 -> 48, 1.8 x 19 -> 34, 1.5 x 19 = 28.5 -> 28.
        {2, 0, 218 - 34},
        {2, 330, 218 - (218 - 34 - 48) - 34},
        {3, 0, 218 - 28},
    };
    for (const Case& k : cases) {
        g.TipoDeGrafico = k.type;
        EXPECT_EQ(g.ValorAPixel(k.value), k.y) << k.type << " " << k.value;
    }
    // An empty value range puts every value on the bottom line.
    g.TipoDeGrafico = 0;
    g.ScaleMax = 0;
    EXPECT_EQ(g.ValorAPixel(55), 218 - 19);

    g.DiasPorPixel = 0.5;
    g.DiaEnUltimoPixel = Day(2025, 3, 10);
    EXPECT_EQ(g.DiaAPixel(float(Day(2025, 3, 10))), 600);
    EXPECT_EQ(g.DiaAPixel(float(Day(2025, 3, 1))), 600 - 18);
    EXPECT_EQ(g.DiaAPixelEnPanel(300, 290, 2, float(Day(2025, 3, 1))), 300 + 290 - 9);
    g.DiasPorPixel = 0; // every day at the right edge
    EXPECT_EQ(g.DiaAPixel(float(Day(2020, 1, 1))), 600);
}

TEST(EvolutionChartZonesTest, LookupOverlapAndEdges)
{
    EvolutionChart g;
    g.Zonas_Add({20, 20, 10, 10}, 0, 1, QStringLiteral("a")); // normalised to (10, 10)-(20, 20)
    g.Zonas_Add({15, 15, 30, 30}, 0, 2, QStringLiteral("b"));
    EXPECT_EQ(g.Zonas[0].Rect, (TRect{10, 10, 20, 20}));
    EXPECT_EQ(g.Zonas_FindByXY(17, 17), 1); // the last added wins
    EXPECT_EQ(g.Zonas_FindByXY(10, 10), 0);
    EXPECT_EQ(g.Zonas_FindByXY(30, 30), 1); // right and bottom edges are inside
    EXPECT_EQ(g.Zonas_FindByXY(31, 30), -1);
    g.ZonaBajoElRaton = 0;
    EXPECT_EQ(g.Zonas_FindByXY(17, 17), 0); // the mouse already in the other one keeps it
    EXPECT_EQ(g.Zonas_FindByXY(25, 25), 1);
    EXPECT_TRUE(g.ZonaBajoElRatonDentroDelRango());
    g.ZonaBajoElRaton = 2;
    EXPECT_FALSE(g.ZonaBajoElRatonDentroDelRango());
    EXPECT_EQ(g.Zonas_FindByXY(12, 12), 0);
}

TEST(EvolutionChartDragTest, ThresholdCursorAndEffect)
{
    EXPECT_FALSE(IsDrag(100, 105));
    EXPECT_FALSE(IsDrag(100, 95));
    EXPECT_TRUE(IsDrag(100, 106));
    EXPECT_TRUE(IsDrag(100, 94));

    using C = DragCursor;
    // Height 218 with a 19-pixel date strip: below 199 is the strip.
    struct CursorCase
    {
        int type, y;
        C cursor;
    };
    for (const CursorCase& k : {CursorCase{0, 100, C::Scroll}, CursorCase{0, 200, C::Split},
                                CursorCase{3, 100, C::Scroll}, CursorCase{4, 100, C::Scroll},
                                CursorCase{5, 100, C::Scroll}, CursorCase{-1, 100, C::Scroll},
                                CursorCase{1, 100, C::Split}, CursorCase{2, 10, C::Split},
                                CursorCase{6, 100, C::Split}, CursorCase{7, 100, C::Split}})
        EXPECT_EQ(DragCursorAt(k.type, k.y, 218, 19), k.cursor) << k.type << " " << k.y;

    const EvolutionView v{0.5, 1000.0, -20};
    struct EffectCase
    {
        C cursor;
        int type, fromX, x;
        EvolutionView after;
    };
    const EffectCase cases[] = {
        {C::Split, 1, 100, 130, {0.5, 1000, 10}},        // the bars follow the mouse
        {C::Split, 2, 100, 90, {0.5, 1000, -30}},
        {C::Split, 0, 100, 160, {0.5 * 1.2, 1000, -20}}, // right: more days
        {C::Split, 6, 100, 70, {0.5 * 0.9, 1000, -20}},
        {C::Scroll, 0, 100, 110, {0.5, 995, -20}},      // the axis follows the mouse
        {C::Scroll, -1, 100, 90, {0.5, 1005, -20}},
        {C::Scroll, 4, 100, 110, {0.5, 985, -20}},      // three panels compress the axis
        {C::Scroll, 5, 100, 110, {0.5, 1000, -10}},
        {C::Scroll, 1, 100, 110, {0.5, 1000, -20}},     // not a sizing type: nothing
    };
    for (const EffectCase& k : cases) {
        const EvolutionView r = ApplyDrag(v, k.cursor, k.type, 3, k.fromX, k.x, 600);
        EXPECT_DOUBLE_EQ(r.DiasPorPixel, k.after.DiasPorPixel) << k.type;
        EXPECT_DOUBLE_EQ(r.DiaEnUltimoPixel, k.after.DiaEnUltimoPixel) << k.type;
        EXPECT_EQ(r.OffsetEnPixels, k.after.OffsetEnPixels) << k.type;
    }
    // A zoom step of more than half the image to the left would make the
    // days per pixel 0 or negative; steps right grow it without end. Both
    // stop at one minute and at one year per pixel.
    EXPECT_DOUBLE_EQ(ApplyDrag(v, C::Split, 0, 1, 400, 0, 600).DiasPorPixel, MinDaysPerPixel);
    EvolutionView lejos = v;
    for (int k = 0; k < 100; ++k)
        lejos = ApplyDrag(lejos, C::Split, 7, 1, 0, 300, 600);
    EXPECT_DOUBLE_EQ(lejos.DiasPorPixel, MaxDaysPerPixel);
}

} // namespace
