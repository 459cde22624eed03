// What the evolution chart paints, read from a recording canvas: the bodies
// of the chart types on small fixtures, the date axis, the day labels, the
// legend, the selected day's band and the glow around the hovered zone.

#include "EvolutionChartFixture.h"
#include "core/ColourGeometry.h"
#include "core/ColourValues.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace evolution;

using K = CanvasRecord::Kind;

constexpr TColor Rojo = 0x0000FF;
constexpr TColor Azul = 0xFF0000;

struct DayValues
{
    TDateTime day;
    std::vector<double> valores;
};

EvolutionChart Chart(int type, const std::vector<DayValues>& days, int series = 1, QSize size = QSize(616, 218))
{
    EvolutionChart g;
    PrepareChart(g, size);
    g.TipoDeGrafico = type;
    g.Titulo = QStringLiteral("Evolución");
    const TColor colours[] = {Rojo, Azul, 0x00AA00};
    const char* names[] = {"Peso", "Cintura", "MG"};
    for (int i = 0; i < series; ++i)
        g.Campos.push_back({QString::fromLatin1(names[i]), QString::fromLatin1(names[i]), colours[i],
                            QStringLiteral("kg")});
    for (const DayValues& d : days)
        g.TD.push_back({d.day, d.valores, 0, 0, {}});
    g.Escalar(-1);
    return g;
}

QColor Alpha(TColor c, int a)
{
    QColor q = ColorToQColor(c);
    q.setAlpha(a);
    return q;
}

// The lines drawn in a colour.
std::vector<CanvasRecord> LinesIn(const RecordingCanvas& canvas, const QColor& colour)
{
    std::vector<CanvasRecord> out;
    for (const CanvasRecord& r : canvas.recordsOf(K::Line))
        if (r.colour == colour)
            out.push_back(r);
    return out;
}

std::vector<CanvasRecord> FillsIn(const RecordingCanvas& canvas, const QColor& colour)
{
    std::vector<CanvasRecord> out;
    for (const CanvasRecord& r : canvas.recordsOf(K::FillRect))
        if (r.colour == colour)
            out.push_back(r);
    return out;
}

QColor Band()
{
    QColor c = MixColor(QColor(0, 0, 128), 20, QColor(Qt::black));
    c.setAlpha(64);
    return c;
}

TEST(EvolutionChartPaintTest, LinesJoinOnlyNeighbouringDaysHoldingTheSeries)
{
    // Weights on 1, 8 and 15 March; the waist only on 8 March.
    EvolutionChart g = Chart(0, {{Day(2025, 3, 15), {78, 0}}, {Day(2025, 3, 8), {79, 90}},
                                   {Day(2025, 3, 1), {80, 0}}},
                               2);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    EXPECT_EQ(LinesIn(canvas, Alpha(Rojo, 151)).size(), 2u + 1u); // two joins and the legend key
    EXPECT_EQ(LinesIn(canvas, Alpha(Azul, 151)).size(), 1u);      // the legend key only
    EXPECT_EQ(FillsIn(canvas, Alpha(Rojo, 201)).size(), 3u + 1u);
    EXPECT_EQ(FillsIn(canvas, Alpha(Azul, 201)).size(), 1u + 1u);
    ASSERT_EQ(g.Zonas.size(), 4u);
    // The newest day sits the right margin from the edge; its zone's hint.
    const tTmZonas& z = g.Zonas[0];
    EXPECT_EQ((z.Rect.Left + z.Rect.Right) / 2, 616 - 25);
    EXPECT_EQ(z.Fecha, Day(2025, 3, 15));
    EXPECT_EQ(z.Texto, FormatDateTime(QStringLiteral("d mmm yyyy"), Day(2025, 3, 15)) + QStringLiteral("\r\n78 kg de Peso"));
    // The picture starts with the opaque background and the title is drawn.
    ASSERT_FALSE(canvas.records().empty());
    EXPECT_EQ(canvas.records().front().rect, QRectF(0, 0, 616, 218));
    EXPECT_NE(canvas.findText(QStringLiteral("Evolución")), nullptr);
}

TEST(EvolutionChartPaintTest, BarLabelsAndChanges)
{
    // 80, then 78,5 nine days later, then a rise of 12,25.
    EvolutionChart g = Chart(1, {{Day(2025, 3, 20), {90.75}}, {Day(2025, 3, 10), {78.5}}, {Day(2025, 3, 1), {80}}});
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    const QStringList texts = canvas.texts();
    for (const char* t : {"80", "78,5", "-1,5", "90,75", "+12"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << t << " in " << texts.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("+12,3")));
    ASSERT_EQ(g.Zonas.size(), 3u);

    // One day of two series: two bars 30 wide, 10 apart, the date under the group.
    EvolutionChart dos = Chart(1, {{Day(2025, 3, 1), {80, 90}}}, 2);
    RecordingCanvas c2(dos.ImageSize);
    dos.Repintar(c2);
    ASSERT_EQ(dos.Zonas.size(), 2u);
    const TRect& a = dos.Zonas[0].Rect;
    const TRect& b = dos.Zonas[1].Rect;
    EXPECT_EQ(a.Right - a.Left, 30);
    EXPECT_EQ(b.Right - b.Left, 30);
    EXPECT_EQ(a.Left - b.Right, 10);
    EXPECT_EQ(dos.TD[0].pxi - a.Right, 10);
    EXPECT_EQ(b.Left - dos.TD[0].pxf, 10);
    EXPECT_NE(c2.findText(FormatDateTime(QStringLiteral("d mmm yyyy"), Day(2025, 3, 1))), nullptr);
    EXPECT_EQ(c2.texts().filter(QRegularExpression(QStringLiteral("^[+-]"))).size(), 0); // no change labels
    // After the rescale the group moved to the left side, once.
    EXPECT_EQ(dos.TD[0].pxf, dos.PixelsDegradado + dos.MargenDerechoEnPixels);
    EXPECT_FALSE(dos.ReasignarOffsetALinearAlaizquierda);
    const int offset = dos.OffsetEnPixels;
    dos.OffsetEnPixels += 40; // a drag back right stays
    dos.Repintar(c2);
    EXPECT_EQ(dos.OffsetEnPixels, offset + 40);
}

TEST(EvolutionChartPaintTest, ChangeBarsStartWithABlockForEverySeries)
{
    EvolutionChart g = Chart(2, {{Day(2025, 3, 20), {79.6, 0}}, {Day(2025, 3, 10), {80, 0}},
                                   {Day(2025, 3, 1), {67.75, 0}}},
                               2);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    const int y0 = g.ValorAPixel(0);
    int bloques = 0;
    for (const tTmZonas& z : g.Zonas)
        if (z.Fecha == Day(2025, 3, 1)) {
            EXPECT_EQ(z.Rect.Top, y0 - 5);
            EXPECT_EQ(z.Rect.Bottom, y0 + 5);
            ++bloques;
        }
    EXPECT_EQ(bloques, 2); // the waist has no value that day and still gets its block
    const CanvasRecord* rises = canvas.findText(QStringLiteral("+12,25"));
    const CanvasRecord* baja = canvas.findText(QStringLiteral("-0,4"));
    ASSERT_NE(rises, nullptr);
    ASSERT_NE(baja, nullptr);
    EXPECT_LT(rises->rect.bottom(), y0); // over the rising bar
    EXPECT_GT(baja->rect.top(), y0);    // under the falling one
    const tTmZonas& change = g.Zonas[0];
    EXPECT_TRUE(change.Texto.contains(QStringLiteral("En 10 días"))) << change.Texto.toStdString();
    EXPECT_TRUE(change.Texto.contains(QStringLiteral("-0,4 kg en Peso"))) << change.Texto.toStdString();
}

// A change drawn against an older day across a day without the series (the
// waist measured on the first and the last day only) is in the scale: every
// bar, its label and its zone stay inside the picture.
TEST(EvolutionChartPaintTest, ChangeBarsAcrossAGapStayInsideThePicture)
{
    EvolutionChart g = Chart(2, {{Day(2025, 3, 20), {79.6, 110}}, {Day(2025, 3, 10), {80, 0}},
                                   {Day(2025, 3, 1), {80.5, 80}}},
                               2);
    EXPECT_DOUBLE_EQ(g.ScaleMax, 30);
    EXPECT_DOUBLE_EQ(g.ScaleMin, -0.5);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    const CanvasRecord* rise = canvas.findText(QStringLiteral("+30"));
    ASSERT_NE(rise, nullptr);
    const QRectF picture(QPointF(0, 0), QSizeF(g.ImageSize));
    EXPECT_TRUE(picture.contains(rise->rect)) << rise->rect.top();
    for (const tTmZonas& z : g.Zonas) {
        EXPECT_GE(z.Rect.Top, 0);
        EXPECT_LE(z.Rect.Bottom, g.ImageSize.height());
    }
}

TEST(EvolutionChartPaintTest, ChangeLinesWithOneDaySitOnTheZeroLine)
{
    EvolutionChart g = Chart(3, {{Day(2025, 3, 1), {80, 70}}}, 2);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    ASSERT_EQ(g.Zonas.size(), 2u);
    for (const tTmZonas& z : g.Zonas)
        EXPECT_EQ((z.Rect.Top + z.Rect.Bottom) / 2, g.ValorAPixel(0));
    EXPECT_EQ(LinesIn(canvas, Alpha(Rojo, 151)).size(), 1u); // the legend key only
    EXPECT_TRUE(g.Zonas[0].Texto.endsWith(QStringLiteral("80 kg de Peso")));
}

TEST(EvolutionChartPaintTest, PanelLinesAreCutAtThePanelEdges)
{
    EvolutionChart g = Chart(4, {{Day(2025, 3, 20), {78, 91}}, {Day(2025, 3, 10), {79, 90}},
                                   {Day(2025, 3, 1), {80, 92}}},
                               2);
    // Move the view back so that the newest day leaves each panel on the right.
    g.DiaEnUltimoPixel -= 6;
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    const int panelGap = 15;
    const int P = (616 - panelGap) / 2;
    for (int i = 0; i < 2; ++i) {
        const int left = (P + panelGap) * i;
        const auto lines = LinesIn(canvas, Alpha(i == 0 ? Rojo : Azul, 151));
        int cortadas = 0;
        for (const CanvasRecord& r : lines) {
            if (r.points()[0].y() < 20)
                continue; // the legend key
            for (const QPointF& p : r.points()) {
                EXPECT_GE(p.x(), left);
                EXPECT_LE(p.x(), left + P + 0.5);
            }
            if (r.points()[1].x() == left + P + 0.5)
                ++cortadas;
        }
        EXPECT_EQ(cortadas, 1) << "panel " << i;
    }
}

TEST(EvolutionChartPaintTest, VisitsWithOneDaySit20PixelsLeftOfTheEdge)
{
    EvolutionChart g = Chart(7, {{Day(2025, 3, 1), {80}}});
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    ASSERT_EQ(g.Zonas.size(), 1u);
    EXPECT_EQ((g.Zonas[0].Rect.Left + g.Zonas[0].Rect.Right) / 2, 616 - 20);
}

TEST(EvolutionChartPaintTest, SelectedDayBandInEveryType)
{
    for (int type = 0; type <= 7; ++type) {
        EvolutionChart g = Chart(type, {{Day(2025, 3, 8), {79, 90}}, {Day(2025, 3, 1), {80, 91}}}, 2);
        g.SelectedDay = Day(2025, 3, 8) + 0.99999;
        RecordingCanvas canvas(g.ImageSize);
        g.Repintar(canvas);
        EXPECT_FALSE(FillsIn(canvas, Band()).empty()) << "type " << type;
        EXPECT_FALSE(g.Zonas.empty()) << "type " << type;
        g.SelectedDay = Day(2025, 3, 9);
        RecordingCanvas other(g.ImageSize);
        g.Repintar(other);
        EXPECT_TRUE(FillsIn(other, Band()).empty()) << "type " << type;
    }
}

// The x of the ticks drawn on the date axis.
std::set<int> TickXs(const EvolutionChart& g, const RecordingCanvas& canvas)
{
    const int ya = g.ImageSize.height() + 3 - g.MargenInferiorEnPixels;
    std::set<int> xs;
    for (const CanvasRecord& r : LinesIn(canvas, QColor(0, 0, 0x7F))) {
        const QPolygonF p = r.points();
        if (p[0].x() == p[1].x() && p[0].y() == ya + 0.5)
            xs.insert(int(p[0].x() - 0.5));
    }
    return xs;
}

TEST(EvolutionChartPaintTest, DateAxisRulesByDaysPerPixel)
{
    struct Case
    {
        double diasPorPixel;
        std::set<int> diasDelMes; // the days of the month that get a tick; empty: every day
    };
    const Case cases[] = {
        {0.05, {}},
        {0.2, {1, 8, 15, 22}},
        {1.0, {1}},
        {6.0, {0}}, // only the 1st of January
    };
    for (const Case& k : cases) {
        EvolutionChart g = Chart(0, {{Day(2025, 3, 1), {80}}});
        g.DiasPorPixel = k.diasPorPixel;
        g.DiaEnUltimoPixel = Day(2026, 2, 10);
        RecordingCanvas canvas(g.ImageSize);
        g.Repintar(canvas);
        std::set<int> expected;
        for (int d = int(std::ceil(g.DiaEnUltimoPixel)); d >= int(std::floor(g.DiaEnUltimoPixel - 616 * k.diasPorPixel)); --d) {
            const QDate q = ToQDate(d);
            if ((q.day() == 1 && q.month() == 1) || k.diasDelMes.empty() || k.diasDelMes.count(q.day()))
                expected.insert(g.DiaAPixel(float(d)));
        }
        EXPECT_EQ(TickXs(g, canvas), expected) << k.diasPorPixel;
    }

    // A panel's axis goes by the panel's own days per pixel: two panels at
    // 0.3 days per pixel each show 0.6, too many for the 8th, 15th and 22nd.
    {
        EvolutionChart g = Chart(4, {{Day(2025, 3, 1), {80, 90}}}, 2);
        g.DiasPorPixel = 0.3;
        g.DiaEnUltimoPixel = Day(2026, 2, 10);
        RecordingCanvas canvas(g.ImageSize);
        g.Repintar(canvas);
        const int P = (616 - 15) / 2;
        std::set<int> expected;
        for (int d = int(std::ceil(g.DiaEnUltimoPixel)); d >= int(std::floor(g.DiaEnUltimoPixel - 2 * 0.3 * P)); --d)
            if (ToQDate(d).day() == 1)
                expected.insert(g.DiaAPixelEnPanel(0, P, 2, float(d)));
        std::set<int> firstPanel;
        for (int x : TickXs(g, canvas))
            if (x <= P)
                firstPanel.insert(x);
        EXPECT_EQ(firstPanel, expected);
    }

    // 1 January's label: the year in four digits where a year is wide
    // enough, in two below that, none when even " 88" does not fit; then the
    // month rule applies.
    struct YearCase
    {
        double diasPorPixel;
        const char* label;
    };
    for (const YearCase& k : {YearCase{1.0, "2026"}, YearCase{20.0, "26"}, YearCase{30.0, nullptr}}) {
        EvolutionChart g = Chart(0, {{Day(2025, 3, 1), {80}}});
        g.DiasPorPixel = k.diasPorPixel;
        g.DiaEnUltimoPixel = Day(2026, 2, 10);
        RecordingCanvas canvas(g.ImageSize);
        g.Repintar(canvas);
        const int ya = 218 + 3 - g.MargenInferiorEnPixels;
        QStringList axis;
        for (const CanvasRecord& r : canvas.recordsOf(K::Text))
            if (r.rect.top() == ya + 1)
                axis << r.text;
        if (k.label)
            EXPECT_TRUE(axis.contains(QString::fromLatin1(k.label))) << axis.join(QLatin1Char('/')).toStdString();
        else
            EXPECT_TRUE(axis.filter(QRegularExpression(QStringLiteral("^\\d+$"))).isEmpty())
                << axis.join(QLatin1Char('/')).toStdString();
        // The 1st of January's tick is drawn at any density.
        EXPECT_TRUE(TickXs(g, canvas).count(g.DiaAPixel(float(Day(2026, 1, 1))))) << k.diasPorPixel;
    }
}

TEST(EvolutionChartPaintTest, DayLabelsNeverOverlap)
{
    std::vector<DayValues> days;
    for (int k = 0; k < 40; ++k)
        days.push_back({Day(2025, 6, 30) - 2 * k - (k % 3), {80.0 - k * 0.1}});
    EvolutionChart g = Chart(0, days);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    std::vector<QRectF> labels;
    for (const CanvasRecord& r : canvas.recordsOf(K::Text))
        if (r.rect.top() == g.MargenSuperiorTitulo)
            labels.push_back(r.rect);
    ASSERT_GT(labels.size(), 3u);
    EXPECT_LT(labels.size(), days.size()); // crowded days get no label
    for (size_t i = 1; i < labels.size(); ++i)
        EXPECT_LE(labels[i].right(), labels[i - 1].left()) << i;
}

// The oldest day sits near the chart's left edge: its label would start
// under the left margin and its fading edge and show cut ("ul." for
// "28 jul."). Every label shown is whole ("d mmm") and clear of the margin;
// one without room is left out.
TEST(EvolutionChartPaintTest, DayLabelsAreWholeInsideTheChart)
{
    std::vector<DayValues> days;
    for (int k = 0; k < 6; ++k)
        days.push_back({Day(2025, 12, 15) - 28 * k, {80.0 - k, 30.0 - k}});
    const QRegularExpression whole(QStringLiteral("^\\d{1,2} \\S+$"));
    for (int type : {0, 3, 4, 7}) {
        EvolutionChart g = Chart(type, days, 2);
        // The scale of a narrower chart: the oldest day 20 pixels from the left.
        g.DiasPorPixel = (g.DiaEnUltimoPixel - days.back().day) / (g.ImageSize.width() - 20);
        RecordingCanvas canvas(g.ImageSize);
        g.Repintar(canvas);
        int shown = 0;
        for (const CanvasRecord& r : canvas.recordsOf(K::Text)) {
            if (r.rect.top() != g.MargenSuperiorTitulo)
                continue;
            ++shown;
            EXPECT_TRUE(whole.match(r.text).hasMatch()) << type << " " << r.text.toStdString();
            EXPECT_GE(r.rect.left(), g.MargenIzquierdoEnPixels + g.PixelsDegradado)
                << type << " " << r.text.toStdString();
        }
        EXPECT_GT(shown, 2) << type;
    }
}

TEST(EvolutionChartPaintTest, LegendStopsAtALongTitle)
{
    EvolutionChart g = Chart(0, {{Day(2025, 3, 1), {80, 90, 20}}}, 3);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    for (const char* n : {"Peso", "Cintura", "MG"})
        EXPECT_NE(canvas.findText(QString::fromLatin1(n)), nullptr) << n;

    // Types 0, 3, 4 and 5 list the series from the last one: the first
    // series is the first to be left out.
    g.Titulo = QString(52, QLatin1Char('T'));
    RecordingCanvas largo(g.ImageSize);
    g.Repintar(largo);
    EXPECT_NE(largo.findText(QStringLiteral("MG")), nullptr);
    EXPECT_EQ(largo.findText(QStringLiteral("Peso")), nullptr);
    // Bar types list them from the first.
    g.TipoDeGrafico = 1;
    RecordingCanvas placed(g.ImageSize);
    g.Repintar(placed);
    EXPECT_NE(placed.findText(QStringLiteral("Peso")), nullptr);
    EXPECT_EQ(placed.findText(QStringLiteral("MG")), nullptr);
}

TEST(EvolutionChartPaintTest, NoSeriesClearsThePreviousPicture)
{
    EvolutionChart g = Chart(0, {{Day(2025, 3, 1), {80}}});
    g.Campos.clear();
    g.Titulo = QStringLiteral("Sin datos");
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    ASSERT_FALSE(canvas.records().empty());
    EXPECT_EQ(canvas.records().front().kind, K::FillRect);
    EXPECT_EQ(canvas.records().front().rect, QRectF(0, 0, 616, 218));
    EXPECT_EQ(canvas.records().front().colour, QColor(Qt::white));
    EXPECT_EQ(canvas.texts(), QStringList{QStringLiteral("Sin datos")});
    EXPECT_TRUE(g.Zonas.empty());
}

TEST(EvolutionChartPaintTest, ReservedTypeDrawsOnlyBackgroundAndTitle)
{
    EvolutionChart g = Chart(-1, {{Day(2025, 3, 1), {80}}});
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    EXPECT_TRUE(g.Zonas.empty());
    EXPECT_EQ(canvas.texts(), QStringList{QStringLiteral("Evolución")});
}

TEST(EvolutionChartPaintTest, HostPictureShowsBehindAndAtTheFadingEdge)
{
    EvolutionChart g = Chart(0, {{Day(2025, 3, 1), {80}}});
    g.HostImage = QImage(QSize(700, 300), QImage::Format_ARGB32_Premultiplied);
    g.HostImage.fill(QColor(0, 160, 0));
    g.HostOrigin = QPoint(10, 5);
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    const auto images = canvas.recordsOf(K::Image);
    ASSERT_FALSE(images.empty());
    // The host's picture drawn with the chart's corner at its (10, 5).
    EXPECT_EQ(images.front().rect.topLeft(), QPointF(-10, -5));
    // The right fading strip: one column of the host's picture per pixel of
    // the strip, more opaque towards the edge.
    int strip = 0;
    qreal previous = 0;
    for (const CanvasRecord& r : images) {
        if (r.rect.width() != 1 || r.rect.left() < 616 - 25)
            continue;
        EXPECT_EQ(r.source, QRectF(r.rect.left() + 10, 5, 1, 218));
        EXPECT_GT(r.opacity, previous);
        previous = r.opacity;
        ++strip;
    }
    EXPECT_EQ(strip, 25);
    EXPECT_DOUBLE_EQ(previous, 1.0);
}

TEST(EvolutionChartPaintTest, GlowAroundTheHoveredZoneOnly)
{
    EvolutionChart g = Chart(0, {{Day(2025, 3, 1), {80}}});
    RecordingCanvas canvas(g.ImageSize);
    g.Repintar(canvas);
    EXPECT_EQ(g.ZonaBajoElRaton, -1); // right after a rescale
    for (int a : {85, 65, 45, 25})
        EXPECT_TRUE(LinesIn(canvas, Alpha(Colors::clNavy, a)).empty()) << a;
    g.ZonaBajoElRaton = 0;
    RecordingCanvas hover(g.ImageSize);
    g.Repintar(hover);
    const TRect r = g.Zonas[0].Rect;
    for (int i = 4; i <= 7; ++i) {
        const auto lines = LinesIn(hover, Alpha(Colors::clNavy, 165 - 20 * i));
        ASSERT_EQ(lines.size(), 4u) << i;
        EXPECT_EQ(lines[0].points()[0], QPointF(r.Left - i + 0.5, r.Top - i + 0.5));
    }
}

TEST(EvolutionChartPaintTest, ScaleThreeOnAReportImage)
{
    EvolutionChart g;
    PrepareChart(g, QSize(3100, 1100));
    g.Scale = 3;
    g.Campos = {{QStringLiteral("Peso"), QStringLiteral("Peso"), Rojo, QStringLiteral("kg")}};
    g.TD = {{Day(2025, 3, 8), {79}, 0, 0, {}}, {Day(2025, 3, 1), {80}, 0, 0, {}}};
    g.Escalar(-1);
    RecordingCanvas canvas(QSize(3100, 1100));
    g.Repintar(canvas);
    ASSERT_EQ(g.Zonas.size(), 2u);
    EXPECT_EQ(g.Zonas[0].Rect.Right - g.Zonas[0].Rect.Left, 30); // 10 x s
    EXPECT_EQ((g.Zonas[0].Rect.Left + g.Zonas[0].Rect.Right) / 2, 3100 - 75);
}

TEST(EvolutionChartPaintTest, ValuesAlongTheAxisOnlyWhenAskedAndWithinThePlot)
{
    const std::vector<DayValues> days = {{Day(2025, 5, 20), {66}}, {Day(2025, 4, 20), {68.4}}, {Day(2025, 3, 20), {71}}};
    // The texts left of the value axis line (none without the values), read as numbers.
    const auto axisValues = [](EvolutionChart& g, int type, std::vector<QRectF>* rects = nullptr) {
        RecordingCanvas canvas(g.ImageSize);
        g.Repintar(canvas);
        std::vector<double> values;
        for (const CanvasRecord& r : canvas.recordsOf(K::Text))
            if (r.rect.right() < g.MargenIzquierdoEnPixels) {
                bool number = false;
                const double v = QString(r.text).remove(u'.').replace(u',', u'.').toDouble(&number);
                EXPECT_TRUE(number) << r.text.toStdString() << " type " << type;
                values.push_back(v);
                if (rects)
                    rects->push_back(r.rect);
            }
        return values;
    };
    for (int type : {0, 4}) {
        EvolutionChart bare = Chart(type, days);
        EXPECT_TRUE(axisValues(bare, type).empty()) << "the file page's chart keeps a bare axis";
        EvolutionChart g = Chart(type, days);
        g.ValoresEnEje = true;
        std::vector<QRectF> rects;
        const std::vector<double> values = axisValues(g, type, &rects);
        ASSERT_GE(values.size(), 2u) << type;
        const double step = values[0] - values[1];
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_GE(values[i], g.ScaleMin) << type;
            EXPECT_LE(values[i], g.ScaleMax) << type;
            EXPECT_DOUBLE_EQ(std::fmod(values[i], step), 0) << "round values, one step apart";
            // Each sits on its value's height, inside the plot.
            EXPECT_NEAR(rects[i].center().y(), g.ValorAPixel(float(values[i])), 1) << type;
            EXPECT_GE(rects[i].top(), g.MargenSuperiorTitulo);
            EXPECT_LE(rects[i].bottom(), g.ImageSize.height() - g.MargenInferiorEnPixels);
        }
    }
}

} // namespace
