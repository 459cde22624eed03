// The clinical statistics' chart frame on the recording canvas: style text
// reading, value/pixel conversions and range widening, arrows and their
// colours, a zero month breaking its year's line, the pie's row, skipped
// slices and zones, and which zone the mouse is over.

#include "platform/canvas/RecordingCanvas.h"
#include "practice/StatisticsFrame.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using namespace stats;
using Kind = CanvasRecord::Kind;

TFrameGrafico Frame(const QString& style, std::vector<std::vector<double>> rows, int fields)
{
    TFrameGrafico f;
    f.styleText = style;
    f.font = QFont(QStringLiteral("Sans"), 9);
    f.Cds.active = true;
    f.Cds.fieldCount = fields;
    f.Cds.rows = std::move(rows);
    return f;
}

std::vector<CanvasRecord> LinesIn(const RecordingCanvas& c, const QColor& colour)
{
    std::vector<CanvasRecord> out;
    for (const CanvasRecord& r : c.recordsOf(Kind::Line))
        if (r.colour.rgba() == colour.rgba())
            out.push_back(r);
    return out;
}

TEST(StatisticsFrame, StyleTextTakesColonOrEqualsPerLine)
{
    const FrameStyle s = FrameStyle::Read(
        QStringLiteral("Título:Gestión: Visitas\r\nIdEstilo=13\nModo:Año\nIncX:1\nnot an item\nFormatoY:#.##0\nSexo:1"));
    EXPECT_EQ(s.IdEstilo, 13);
    EXPECT_EQ(s.Modo, QStringLiteral("Año"));
    EXPECT_EQ(s.Titulo, QStringLiteral("Gestión: Visitas"));
    EXPECT_EQ(s.IncX, 1.0);
    EXPECT_EQ(s.IncY, 0.0);
    EXPECT_EQ(s.FormatoY, QStringLiteral("#.##0"));
    EXPECT_EQ(s.SexoText, QStringLiteral("1"));
    EXPECT_EQ(FrameStyle::Read(QString()).IdEstilo, 0);
}

TEST(StatisticsFrame, ConversionsAndWidening)
{
    // Yearly totals: the zero base stays on the axis, the top is widened.
    TFrameGrafico f = Frame(QStringLiteral("IdEstilo:11\nModo:Año"), {{2023, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40},
                                                                    {2024, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}},
                            14);
    RecordingCanvas canvas(QSize(600, 400));
    f.Repintar(canvas, 600, 400, true, true);
    EXPECT_EQ(f.vymin, 0.0);
    EXPECT_GT(f.vymax, 100.0);
    EXPECT_LT(f.vxmin, 2023.0);
    EXPECT_GT(f.vxmax, 2024.0);
    // A value and its pixel convert back.
    EXPECT_NEAR(f.PixelXaValor(f.ValorXaPixel(2023.5)), 2023.5, 0.02);
    EXPECT_NEAR(f.PixelYaValor(f.ValorYaPixel(70)), 70, 0.5);
    EXPECT_EQ(f.Zonas.size(), 2u);

    // A single patient with equal values: zero ranges open by 1 on both sides.
    TFrameGrafico g = Frame(QStringLiteral("IdEstilo:21\nModo:Base"), {{12000001, 40, 1, 80, 80}}, 5);
    g.Repintar(canvas, 600, 400, true, true);
    EXPECT_EQ(g.vxmin, 79.0);
    EXPECT_EQ(g.vxmax, 81.0);
    EXPECT_EQ(g.vymin, 39.0);
    EXPECT_EQ(g.vymax, 41.0);
}

TEST(StatisticsFrame, ArrowColoursFollowTheStyle)
{
    const QColor red = QColor::fromRgba(0x80FF0000), green = QColor::fromRgba(0x80007F00);
    EXPECT_EQ(ColorFlecha(21, 10, 50).rgba(), red.rgba());
    EXPECT_EQ(ColorFlecha(21, 50, 10).rgba(), green.rgba());
    EXPECT_EQ(ColorFlecha(24, 10, 50).rgba(), green.rgba());
    EXPECT_EQ(ColorFlecha(24, 50, 10).rgba(), red.rgba());
    EXPECT_EQ(ColorFlecha(24, 10, 10.8).rgba(), QColor(0, 0, 0, 128).rgba());

    // Two patients: one gains weight (80 -> 90), one stays (70 -> 70).
    TFrameGrafico f = Frame(QStringLiteral("IdEstilo:21\nModo:Base"),
                            {{12000001, 40, 1, 90, 80}, {12000002, 50, 0, 70, 70}}, 5);
    f.services.nombrePaciente = [](qint64 id) { return QStringLiteral("P%1").arg(id); };
    RecordingCanvas canvas(QSize(600, 400));
    f.Repintar(canvas, 600, 400, true, true);
    // The gain: a bar, a shaft and two head strokes in red; the same pattern in the legend.
    EXPECT_EQ(LinesIn(canvas, red).size(), 8u);
    // No change: a bold bar of three black strokes, plus the legend's mark.
    EXPECT_EQ(LinesIn(canvas, QColor(0, 0, 0, 128)).size(), 6u);
    ASSERT_EQ(f.Zonas.size(), 2u);
    EXPECT_EQ(f.Zonas[0].RegId, 12000001);
    EXPECT_EQ(f.Zonas[0].Texto, QStringLiteral("P12000001\r\n40 Años\r\nDe 80,0 a 90,0"));
    EXPECT_GT(f.Zonas[0].Rect.width(), 10);
    EXPECT_EQ(f.Zonas[1].Rect.width(), 11);
}

TEST(StatisticsFrame, AZeroMonthBreaksItsYearsLine)
{
    // January 5, February 0, March 7, April 9: only March-April is joined.
    TFrameGrafico f = Frame(QStringLiteral("IdEstilo:12\nModo:Base\nIncX:1"),
                            {{2024, 5, 0, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 21}}, 14);
    RecordingCanvas canvas(QSize(700, 400));
    f.Repintar(canvas, 700, 400, true, true);
    int joins = 0;
    for (const CanvasRecord& r : canvas.recordsOf(Kind::Line))
        if (r.colour.alpha() == 128 && r.colour.rgb() != QColor(0, 0, 0x7F).rgb())
            ++joins;
    EXPECT_EQ(joins, 1);
    ASSERT_EQ(f.Zonas.size(), 3u);
    EXPECT_TRUE(f.Zonas[0].Texto.startsWith(QStringLiteral("enero 2024\r\n5")));
    // The zero month leaves a range from 0 (zeros included) upwards.
    EXPECT_LE(f.vymin, 0.0);
}

TEST(StatisticsFrame, PieTakesTheRowOfItsSexAndSkipsTinySlices)
{
    // Rows: sex 1 (men) and sex 2 (women); fields: sex, eight classes, total.
    const std::vector<std::vector<double>> rows = {{1, 10, 0, 0, 0, 0, 0, 0, 0, 10}, {2, 1, 500, 0, 0, 0, 0, 0, 0, 501}};
    for (const auto& [sexo, zoneCount, slices] : {std::tuple{QStringLiteral("1"), 8, 1}, {QStringLiteral("2"), 8, 1},
                                                  {QString(), 8, 1}}) {
        TFrameGrafico f = Frame(QStringLiteral("IdEstilo:34\nModo:Pastel\nSexo:") + sexo, rows, 10);
        RecordingCanvas canvas(QSize(500, 500));
        f.Repintar(canvas, 500, 500, true, true);
        EXPECT_EQ(int(f.Zonas.size()), zoneCount);
        EXPECT_EQ(canvas.count(Kind::FillPolygon), slices) << sexo.toStdString();
        // Men: class 1 holds everything; women: class 1 (0,2 %) is skipped, class 2 the whole ring.
        const int full = sexo == QLatin1String("1") ? 0 : 1;
        EXPECT_GT(f.Zonas[size_t(full)].AngFin, 0.9) << sexo.toStdString();
        EXPECT_EQ(f.Zonas[size_t(1 - full)].AngFin, 0.0) << sexo.toStdString();
    }
    // A total of 0 draws no slice but keeps the legend.
    TFrameGrafico f = Frame(QStringLiteral("IdEstilo:34\nModo:Pastel\nSexo:1"), {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 10);
    RecordingCanvas canvas(QSize(500, 500));
    f.Repintar(canvas, 500, 500, true, true);
    EXPECT_EQ(canvas.count(Kind::FillPolygon), 0);
    EXPECT_EQ(f.Zonas.size(), 8u);
}

TEST(StatisticsFrame, ZonePriority)
{
    TFrameGrafico f = Frame(QStringLiteral("IdEstilo:35\nModo:Pastel\nSexo:1"), {{1, 5, 5, 0, 10}}, 5);
    RecordingCanvas canvas(QSize(500, 500));
    f.Repintar(canvas, 500, 500, true, true);
    ASSERT_EQ(f.Zonas.size(), 3u);
    // A point inside the right half of the ring belongs to the first slice.
    const QPointF inRing = FramePuntoPolar(f.lCentro, 0.6 * f.lRadExt, 0.25);
    EXPECT_EQ(f.ZonaEnPunto(int(inRing.x()), int(inRing.y())), 0);
    const QPointF other = FramePuntoPolar(f.lCentro, 0.6 * f.lRadExt, 0.75);
    EXPECT_EQ(f.ZonaEnPunto(int(other.x()), int(other.y())), 1);
    // The legend entry itself.
    const QRect legend = f.Zonas[1].Rect;
    EXPECT_EQ(f.ZonaEnPunto(legend.center().x(), legend.center().y()), 1);
    // Far from everything: none.
    EXPECT_EQ(f.ZonaEnPunto(2, 490), -1);

    // Overlapping rectangles: the highest index wins, but a hovered zone stays.
    TFrameGrafico g;
    g.AgregaZona(QRect(0, 0, 20, 20), 1, QStringLiteral("a"));
    g.AgregaZona(QRect(10, 10, 20, 20), 2, QStringLiteral("b"));
    EXPECT_EQ(g.ZonaEnPunto(15, 15), 1);
    g.ZonaBajoElRaton = 0;
    EXPECT_EQ(g.ZonaEnPunto(15, 15), 0);
    EXPECT_FALSE(g.MouseMove(15, 15));
    EXPECT_TRUE(g.MouseMove(25, 25));
    EXPECT_EQ(g.ZonaBajoElRaton, 1);
    EXPECT_FALSE(g.PuntoEnPorcion(0, 0, 0, 0));
}

TEST(StatisticsFrame, OverlappingXLabelsKeepTheRightOne)
{
    // A narrow chart of twelve months: some names cannot all fit.
    TFrameGrafico f = Frame(QStringLiteral("IdEstilo:12\nModo:Base\nIncX:1"),
                            {{2024, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 78}}, 14);
    RecordingCanvas canvas(QSize(160, 300));
    f.Repintar(canvas, 160, 300, true, true);
    QStringList drawn;
    for (const CanvasRecord& r : canvas.recordsOf(Kind::Text))
        drawn << r.text;
    EXPECT_TRUE(drawn.contains(QStringLiteral("dic")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("nov")));
    // The left-out labels keep a faint tick.
    EXPECT_FALSE(LinesIn(canvas, QColor::fromRgba(0x1000007F)).empty());
}

TEST(StatisticsFrame, InactiveTableDrawsOnlyTheBackground)
{
    TFrameGrafico f;
    f.styleText = QStringLiteral("IdEstilo:21\nModo:Base");
    RecordingCanvas canvas(QSize(300, 200));
    f.Repintar(canvas, 300, 200, true, true);
    EXPECT_EQ(canvas.records().size(), canvas.recordsOf(Kind::Clear).size());
}

} // namespace
