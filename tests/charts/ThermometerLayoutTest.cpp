// The thermometer's two layouts read back from a recording canvas (segment
// ends, needle, drag markers, hot zones) and from a few pixels of an image.

#include "FakeChartContext.h"
#include "ScaleFixture.h"
#include "charts/ChartPainter.h"
#include "charts/Thermometer.h"
#include "core/ColourGeometry.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

// A man of 30 with 20 % fat on a scale 0..40.
FakeChartContext FatElement(bool compact)
{
    FakeChartContext c;
    c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=%MG")};
    c.state = PatientOf(true, 30);
    c.state.RegBioimpedancia = QStringLiteral("|Peso:70|MG:14|");
    c.compacto = compact;
    return c;
}

// The fills of the canvas whose colour is the zone colour blended as the bar does.
std::vector<CanvasRecord> FillsOf(const RecordingCanvas& canvas, const QColor& colour)
{
    std::vector<CanvasRecord> out;
    for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::FillPolygon))
        if (r.colour.rgb() == colour.rgb())
            out.push_back(r);
    return out;
}

TEST(ThermometerLayoutTest, CompactBarSegmentsValueBoxAndHotZones)
{
    FakeChartContext c = FatElement(true);
    RecordingCanvas canvas(c.size);
    ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Termometro);

    const int width = 469, height = 92;
    const int box = int(RoundHalfEven(1.1 * height));
    const int x = width - box - 10;
    // The value box: grey blended 80 % towards the page, from the box's left to the right edge.
    const auto boxes = FillsOf(canvas, ColorToQColor(MixColor(ScaleColour::Grey, 80, 0xFFFFFF)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].rect.left(), width - box, 0.5);
    EXPECT_NEAR(boxes[0].rect.right(), width, 0.5);
    EXPECT_TRUE(canvas.findText(QStringLiteral("20 %")));

    // The healthy zone runs from px(7) to px(19) on [0, X].
    const auto green = FillsOf(canvas, ColorToQColor(MixColor(ScaleColour::Green, 80, 0xFFFFFF)));
    ASSERT_EQ(green.size(), 1u);
    EXPECT_NEAR(green[0].rect.left(), RoundHalfEven(x * 7 / 40.0), 1.01);
    EXPECT_NEAR(green[0].rect.right(), RoundHalfEven(x * 19 / 40.0), 1.01);
    // The obesity zone reaches the bar's end.
    const auto red = FillsOf(canvas, ColorToQColor(MixColor(ScaleColour::Red, 80, 0xFFFFFF)));
    ASSERT_EQ(red.size(), 1u);
    EXPECT_NEAR(red[0].rect.right(), x, 0.5);

    // One hot zone per hinted zone, with the element's tab order and id -1.
    ASSERT_EQ(c.zones.size(), 4u);
    EXPECT_EQ(c.zones[1].hint.section(u'\r', 0, 0), QStringLiteral("Saludable"));
    EXPECT_EQ(c.zones[1].localTabOrder, 7);
    EXPECT_EQ(c.zones[1].id, -1);

    // The status line in the title band, right-aligned.
    const CanvasRecord* status = canvas.findText(QStringLiteral("Estado: Alto"));
    ASSERT_TRUE(status);
    EXPECT_NEAR(status->rect.right(), width, 1);
    EXPECT_LT(status->rect.top(), c.topMargin);

    // Progress marks up to the value (20 on 0..40: about half the bar).
    const auto marks = FillsOf(canvas, ColorToQColor(MixColor(0xFFFFFF, 70, 0)));
    ASSERT_FALSE(marks.empty());
    EXPECT_LE(marks.back().rect.left(), x / 2.0 + 3);
    EXPECT_GT(marks.back().rect.left(), x / 2.0 - 6);
}

TEST(ThermometerLayoutTest, ClassicTubeNeedleTicksAndDroppedEdgeLabel)
{
    FakeChartContext c = FatElement(false);
    RecordingCanvas canvas(c.size);
    PintarGrafico(c, canvas, 0);

    const int leftPad = 10, x = 469 - 15 - 10, top = c.topMargin;
    auto px = [&](double v) { return leftPad + x * v / 40.0; };
    // The needle: black at alpha 64, from round(px(Value)) + 2 to + 3.
    const int xv = int(RoundHalfEven(px(20)));
    bool needle = false;
    for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::FillRect))
        if (r.colour == QColor(0, 0, 0, 64) && qFuzzyCompare(r.rect.left(), xv + 2.0) && qFuzzyCompare(r.rect.right(), xv + 3.0))
            needle = true;
    EXPECT_TRUE(needle);

    // Ticks every 5 from 0 to 40.
    auto tickLines = [](const RecordingCanvas& rc) {
        int n = 0;
        for (const CanvasRecord& r : rc.recordsOf(CanvasRecord::Kind::Line))
            if (r.colour == QColor(0, 0, 0, 128))
                ++n;
        return n;
    };
    EXPECT_EQ(tickLines(canvas), 9);
    EXPECT_TRUE(canvas.findText(QStringLiteral("35")));

    // Hot zones over the tube rows, grown by 2 pixels.
    ASSERT_EQ(c.zones.size(), 4u);
    EXPECT_EQ(c.zones[0].rect.left(), -2);
    EXPECT_EQ(c.zones[0].rect.top(), top + 18 - 2);
    EXPECT_EQ(c.zones[0].rect.bottom(), top + 22 + 20 + 2);
    EXPECT_EQ(c.zones[3].rect.right(), leftPad + x + 2);
    EXPECT_TRUE(canvas.findText(QStringLiteral("Estado: Alto")));

    // Heart rate of 180: ticks every 10 from 80 to 180; the label "180"
    // would cross the right edge and is dropped, its line is not.
    FakeChartContext ppm = FatElement(false);
    ppm.label = {QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=PPM")};
    ppm.state.RegPlanDeEjercicios = QStringLiteral("|FCM:180|");
    RecordingCanvas ppmCanvas(ppm.size);
    PintarGrafico(ppm, ppmCanvas, 0);
    EXPECT_EQ(tickLines(ppmCanvas), 11);
    EXPECT_TRUE(ppmCanvas.findText(QStringLiteral("170")));
    EXPECT_FALSE(ppmCanvas.findText(QStringLiteral("180")));
}

TEST(ThermometerLayoutTest, DragChartsAlwaysUseTheClassicLayoutAndStoreTheirMarkers)
{
    struct Case
    {
        const char* escala;
        int value, objective;
    };
    for (const Case& k : {Case{"Imc", 0, 2}, Case{"%MG", 1, 3}}) {
        FakeChartContext c = FatElement(true); // the page is in compact mode
        c.label = {QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=") + QString::fromUtf8(k.escala),
                   QStringLiteral("IncluirObjetivo=Si"), QStringLiteral("PintarZonas=Si")};
        c.state.RegPlanDeObjetivos = QStringLiteral("|Peso:70|PesoDeseado:65|Altura:175|PorFatObj:15|");
        c.altura = 175;
        RecordingCanvas canvas(c.size);
        ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Termometro);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.marks.Pdo_Zona[i].isNull(), i != k.value && i != k.objective) << k.escala << " " << i;
        EXPECT_GT(c.marks.Pdo_UnidadesPorPixel[k.value], 0);
        EXPECT_TRUE(canvas.texts().filter(QStringLiteral("Objetivo")).size() == 1) << k.escala;
        // The value marker sits under the value: 70 kg or 20 %.
        const QRect m = c.marks.Pdo_Zona[k.value];
        EXPECT_EQ(m.width(), 11);
    }

    // Without "PintarZonas" the compact page keeps its compact layout and stores nothing.
    FakeChartContext c = FatElement(true);
    c.label << QStringLiteral("IncluirObjetivo=Si");
    c.state.RegPlanDeObjetivos = QStringLiteral("|PorFatObj:15|");
    RecordingCanvas canvas(c.size);
    PintarGrafico(c, canvas, 0);
    for (const QRect& r : c.marks.Pdo_Zona)
        EXPECT_TRUE(r.isNull());
    EXPECT_TRUE(canvas.findText(QStringLiteral("15 %")));
}

TEST(ThermometerLayoutTest, AZoneBelowMinGetsNoSegment)
{
    // A reference range starting below the scale: the first zone ends left
    // of Min. The next zone starts at 0 in the compact layout and at LeftPad
    // plus the first zone's (negative) pixel end in the classic layout.
    for (bool compact : {true, false}) {
        FakeChartContext c;
        c.compacto = compact;
        c.label = {QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=17000003")};
        c.helpKeyword = QStringLiteral("17000003|95|Id:17000003|EscMin:50|EscMax:150|RefMin:40|RefMax:110|Formato:0|Unidad:mg/dl|");
        RecordingCanvas canvas(c.size);
        PintarGrafico(c, canvas, 0);
        ASSERT_EQ(c.zones.size(), 2u) << compact;
        EXPECT_TRUE(c.zones[0].hint.startsWith(QStringLiteral("Referencia"))) << compact;
        const int x = 469 - 15 - 10;
        const int expectedLeft = compact ? 0 : 10 + int(RoundHalfEven(x * (40 - 50) / 100.0)) - 2;
        EXPECT_EQ(c.zones[0].rect.left(), expectedLeft) << compact;
    }
}

TEST(ThermometerLayoutTest, NothingIsDrawnWithoutAMeasurement)
{
    for (const char* escala : {"%MG", "Imc", "Desconocida", "AF50"}) {
        FakeChartContext c = FatElement(true);
        c.state.RegBioimpedancia.clear();
        c.label = {QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=") + QString::fromUtf8(escala)};
        RecordingCanvas canvas(c.size);
        PintarGrafico(c, canvas, 0);
        EXPECT_TRUE(canvas.records().empty()) << escala;
        EXPECT_TRUE(c.zones.empty());
    }
}

TEST(ThermometerLayoutTest, ZoneColoursFollowTheVividSetting)
{
    for (bool vivid : {false, true}) {
        FakeChartContext c = FatElement(true);
        c.vivos = vivid;
        ImageCanvas canvas(c.size);
        canvas.clear(Qt::white);
        PintarGrafico(c, canvas, 0);
        const QImage image = canvas.image();
        const int x = 469 - 101 - 10;
        // Inside the healthy (green) and obesity (red) zones, below the
        // labels and above the progress marks.
        const int greenX = int((7 + 19) / 2.0 / 40 * x);
        const int redX = x - 6;
        for (const auto& [px, colour] : {std::pair{greenX, ScaleColour::Green}, std::pair{redX, ScaleColour::Red}}) {
            const QColor expected = ColorToQColor(MixColor(colour, vivid ? 60 : 80, 0xFFFFFF));
            const QColor got = image.pixelColor(px, 60);
            EXPECT_NEAR(got.red(), expected.red(), 2) << vivid << " x " << px;
            EXPECT_NEAR(got.green(), expected.green(), 2) << vivid << " x " << px;
            EXPECT_NEAR(got.blue(), expected.blue(), 2) << vivid << " x " << px;
        }
    }
}

} // namespace
