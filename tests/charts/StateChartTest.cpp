// The physiological-state chart: its geometry, cut-off rows, cells, marker
// and the three layouts.

#include "BodyChartData.h"
#include "charts/ChartPainter.h"
#include "charts/ChartPrimitives.h"
#include "charts/StateChart.h"
#include "core/ColourValues.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

TEST(StateChartTest, GeometryAndCutOffRows)
{
    const EstadoGeometria g = CalcularGeometriaEstado(469, 286, 25, false, false);
    EXPECT_DOUBLE_EQ(g.G, 0.2 * 468);
    EXPECT_DOUBLE_EQ(g.hdr, 26);
    EXPECT_DOUBLE_EQ(g.cw, (468 - 93.6 - 4.68) / 3);
    EXPECT_DOUBLE_EQ(g.gh, 260 - 26 - 3 * 4.68 - 4.68);
    // y(p) = T + gh - gh p / (FRAlto + 10), rounded.
    const EstadoCortes c = CalcularCortesEstado(g, 12, 20, 25);
    EXPECT_EQ(c.YA, 87);
    EXPECT_EQ(c.YS, 117);
    EXPECT_EQ(c.YB, 166);
    // The report's picture: a narrow label column, the grid grows downwards.
    const EstadoGeometria r = CalcularGeometriaEstado(469, 286, 25, false, true);
    EXPECT_DOUBLE_EQ(r.G, 0.05 * 468);
    EXPECT_GT(r.gh, g.gh);
    // The alternative layout has no label column, band or margin.
    const EstadoGeometria a = CalcularGeometriaEstado(469, 286, 25, true, false);
    EXPECT_EQ(a.G, 0);
    EXPECT_DOUBLE_EQ(a.gh, 260);
}

TEST(StateChartTest, CellsFollowTheCutOffsAndBlendTheirLevels)
{
    FakeChartContext c;
    const EstadoGeometria g = CalcularGeometriaEstado(469, 286, 25, false, false);
    const EstadoCortes k = CalcularCortesEstado(g, 12, 20, 25);
    const QList<EstadoCelda> cells = CeldasEstado(c, g, k, false);
    ASSERT_EQ(cells.size(), 9);
    EXPECT_DOUBLE_EQ(cells[0].rect.bottom(), k.YS - g.m);
    EXPECT_DOUBLE_EQ(cells[3].rect.top(), k.YS);
    EXPECT_DOUBLE_EQ(cells[8].rect.right(), g.G + 3 * g.cw - g.m);
    const TColor red = RgbColour(255, 0, 0), orange = RgbColour(255, 128, 0), green = RgbColour(0, 128, 0);
    EXPECT_EQ(cells[1].colour, MixColor(orange, 50, red));
    EXPECT_EQ(cells[6].colour, MixColor(red, 50, green));
    EXPECT_EQ(cells[4].colour, orange);
    EXPECT_EQ(cells[2].lines, QStringLiteral("Obesidad de|Constitución|Fuerte"));
    EXPECT_EQ(cells[4].hint, QStringLiteral("Masa Grasa: <20 y >12%\rÍndice de Masa Muscular: >8,6 y <16,6"));
    // The name goes to the dictionary with its line feeds.
    EXPECT_TRUE(c.translated.contains(QStringLiteral("Obesidad<13><10>Oculta")));
    // The plain grid: square bottoms, the last column reaching the edge.
    const QList<EstadoCelda> plain = CeldasEstado(c, CalcularGeometriaEstado(469, 286, 25, true, false), k, true);
    EXPECT_DOUBLE_EQ(plain[2].rect.right(), 468);
    EXPECT_DOUBLE_EQ(plain[0].rect.right(), 468.0 / 3 - 5);
}

TEST(StateChartTest, MarkerPlacesTheMuscleIndexInItsLevel)
{
    const EstadoGeometria g = CalcularGeometriaEstado(469, 286, 25, false, false);
    struct Case
    {
        double im, fat;
        double columns; // centre x in column widths from the grid's left
        double y;
    };
    const Case cases[] = {
        {8.6, 17.5, 1, g.T + g.gh / 2},
        {12.6, 0, 1.5, g.T + g.gh},    // the middle of the medium column
        {30, 50, 3, g.T},             // capped at 24 and at FRAlto + 10
        {16.6, 35, 2, g.T},
        {4.3, 35, 0.5, g.T},
    };
    for (const Case& k : cases) {
        const QPointF p = CentroMarcadorEstado(g, 25, k.im, k.fat);
        EXPECT_NEAR(p.x(), g.G + k.columns * g.cw, 1e-9) << k.im;
        EXPECT_NEAR(p.y(), k.y, 1e-9) << k.fat;
    }
    // A "low" index of 8.3 stands in the low column, under its text.
    EXPECT_LT(CentroMarcadorEstado(g, 25, 8.3, 10).x(), g.G + g.cw);
}

TEST(StateChartTest, PaintedLayouts)
{
    auto markers = [](const RecordingCanvas& rc) {
        int n = 0;
        for (const CanvasRecord& r : rc.recordsOf(CanvasRecord::Kind::FillPolygon))
            if (r.rule == Qt::OddEvenFill && r.colour == QColor(0, 0, 127, 64))
                ++n;
        return n;
    };
    {
        FakeChartContext c = BodyChart(QStringLiteral("Estado"));
        RecordingCanvas canvas(c.size);
        ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Estado);
        EXPECT_EQ(markers(canvas), 1);
        // The marker's four parts: two circles and two arms.
        EXPECT_EQ(canvas.recordsOf(CanvasRecord::Kind::FillPolygon).back().polygons.size(), 4);
        EXPECT_TRUE(canvas.findText(QStringLiteral("OBESIDAD")));
        EXPECT_TRUE(canvas.findText(QStringLiteral("MEDIA")));
        // The state text right-aligned on the grid's right edge.
        bool aligned = false;
        for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::Text))
            if (r.text.startsWith(QStringLiteral("Estado: ")))
                aligned = std::abs(r.rect.right() - 468) <= 1;
        EXPECT_TRUE(aligned);
        EXPECT_EQ(canvas.recordsOf(CanvasRecord::Kind::RotatedText).size(), 1u);
        EXPECT_EQ(c.zones.size(), 9u); // the cells' hints
        // Painters paint only: the element and the selected date stay.
        EXPECT_EQ(c.size, QSize(469, 286));
    }
    {
        // Compact: the state text without the marker.
        FakeChartContext c = BodyChart(QStringLiteral("Estado"));
        c.compacto = true;
        RecordingCanvas canvas(c.size);
        PintarGrafico(c, canvas, 0);
        EXPECT_EQ(markers(canvas), 0);
        bool text = false;
        for (const QString& t : canvas.texts())
            text = text || t.startsWith(QStringLiteral("Estado: "));
        EXPECT_TRUE(text);
    }
    {
        // No muscle index: the grid without text or marker.
        FakeChartContext c = BodyChart(QStringLiteral("Estado"), QStringLiteral("|Peso:80|MG:20|"));
        RecordingCanvas canvas(c.size);
        PintarGrafico(c, canvas, 0);
        EXPECT_EQ(markers(canvas), 0);
        EXPECT_EQ(c.zones.size(), 9u);
    }
    {
        // The report's picture leaves the level cards out.
        FakeChartContext c = BodyChart(QStringLiteral("Estado"));
        c.grafico = QStringLiteral("PICTURE57");
        RecordingCanvas canvas(c.size);
        PintarGrafico(c, canvas, 0);
        EXPECT_FALSE(canvas.findText(QStringLiteral("OBESIDAD")));
        EXPECT_EQ(markers(canvas), 1);
    }
    {
        // No patient: blank.
        FakeChartContext c = BodyChart(QStringLiteral("Estado"));
        c.state.Ficha_FechaEnQueNacio = 0;
        RecordingCanvas canvas(c.size);
        PintarGrafico(c, canvas, 0);
        EXPECT_TRUE(canvas.records().empty());
    }
}

TEST(StateChartTest, ComplexionGridShowsOneBlueCell)
{
    const QColor blueFill = ColorToQColor(MixColor(RgbColour(0, 0, 255), 80, 0xFFFFFF));
    for (bool known : {true, false}) {
        FakeChartContext c =
            BodyChart(QStringLiteral("Estado"), known ? SegmentalReading() : QStringLiteral("|Peso:80|MG:20|"));
        c.compacto = true;
        RecordingCanvas canvas(c.size);
        PintarGraficoEstado(c, canvas, EstadoOpciones{true});
        int blue = 0;
        for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::FillPolygon))
            if (r.colour == blueFill)
                ++blue;
        EXPECT_EQ(blue, known ? 1 : 0);
        EXPECT_EQ(c.zones.size(), 9u);
    }
    // The plain alternative grid: nine cells with square bottoms.
    FakeChartContext c = BodyChart(QStringLiteral("Estado"));
    RecordingCanvas canvas(c.size);
    PintarGraficoEstado(c, canvas, EstadoOpciones{true});
    EXPECT_FALSE(canvas.findText(QStringLiteral("OBESIDAD")));
    EXPECT_EQ(c.zones.size(), 9u);
}

TEST(StateChartTest, EstadoOSPaintsNothing)
{
    FakeChartContext c = BodyChart(QStringLiteral("EstadoOS"));
    RecordingCanvas canvas(c.size);
    EXPECT_EQ(PintarGrafico(c, canvas, 0), ChartClass::EstadoOS);
    EXPECT_TRUE(canvas.records().empty());
}

} // namespace
