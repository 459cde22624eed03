// The compartments, pie, fat vessel, pentagon, balance, vector and
// somatotype charts: their pure results, their drawing on a recording
// canvas at scale 1 and 2, and pixel probes on a real image.

#include "BodyChartData.h"
#include "charts/ChartPainter.h"
#include "charts/CompartmentsChart.h"
#include "charts/PieCharts.h"
#include "charts/ScatterCharts.h"
#include "charts/SegmentCharts.h"
#include "core/ColourValues.h"
#include "platform/canvas/ImageCanvas.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QPointF OnCircle(const QPointF& c, double t, double r)
{
    const double a = 2 * M_PI * t - M_PI / 2;
    return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
}

TEST(BodyChartsTest, CompartmentValuesAndFills)
{
    const auto cols = ColumnasCompo(QStringLiteral("|Peso:80|MG:20|ACT:45|MasaMuscular:40|MasaOsea:3|"));
    EXPECT_EQ(cols[1].lower, 60);
    EXPECT_EQ(cols[1].upper, 20);
    // The lean fill to 75 %, the fat stacked on it to 100 %.
    EXPECT_DOUBLE_EQ(CompoPorcentaje(cols[1].lower, 80), 75);
    EXPECT_DOUBLE_EQ(CompoPorcentaje(cols[1].lower + cols[1].upper, 80), 100);
    EXPECT_DOUBLE_EQ(CompoPorcentaje(60, 0), 0);
    // Muscle below water: negative proteins, no upper compartment.
    EXPECT_LT(cols[3].upper, 0);
    // No intracellular water: no extracellular water either.
    EXPECT_EQ(cols[4].lower, 0);
    EXPECT_EQ(cols[4].upper, 0);
    EXPECT_TRUE(cols[0].upperLabel.isEmpty());

    FakeChartContext c = BodyChart(QStringLiteral("Compo"), QStringLiteral("|Peso:80|MG:20|ACT:45|MasaMuscular:40|"));
    const TDateTime selected = c.state.FechaRegistroSel;
    RecordingCanvas canvas(c.size);
    ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Compo);
    EXPECT_TRUE(canvas.findText(QStringLiteral("MG")));
    EXPECT_TRUE(canvas.findText(QStringLiteral("20,0 kg")));
    EXPECT_FALSE(canvas.findText(QStringLiteral("Proteínas")));
    EXPECT_FALSE(canvas.findText(QStringLiteral("AIC")));
    EXPECT_EQ(c.state.FechaRegistroSel, selected);
    // The fat zone's extra rectangle is the silhouette's band from 75 to
    // 100 %: the silhouette is 285 - 25 - 80 = 180 pixels high, its feet at
    // y 245, so the band runs from y 65 to 110.
    bool fatZone = false;
    for (const RecordedZone& z : c.zones)
        if (z.rect.left() == 110 && z.rect.top() == 25)
            fatZone = z.extra.top() == 65 && z.extra.bottom() == 110 && z.id == 1;
    EXPECT_TRUE(fatZone);

    // Weight 0: the texts of the compartments above 0 are still written.
    FakeChartContext zero = BodyChart(QStringLiteral("Compo"), QStringLiteral("|MG:20|ACT:45|"));
    RecordingCanvas rc(zero.size);
    PintarGrafico(zero, rc, 0);
    EXPECT_TRUE(rc.findText(QStringLiteral("ACT")));
    EXPECT_TRUE(rc.findText(QStringLiteral("45,0 kg")));
}

TEST(BodyChartsTest, PieSharesByMode)
{
    ChartFrame frame;
    frame.Value[0] = 20;
    frame.Value[1] = 0;
    frame.Sum = 0;
    struct Case
    {
        const char* modo;
        const char* reg;
        double a, b, t;
    };
    const Case cases[] = {
        {"MGS", "|trbfp:30|labfp:20|rabfp:10|llbfp:24|rlbfp:26|", 20, 25, 45},
        {"MMS", "|trpmm:30|lapmm:3|rapmm:3|llpmm:9|rlpmm:9|", 12, 9, 21},
        {"EES", "|lapmm:3|rapmm:0|", 3, 0, 3},
        {"EEI", "|llpmm:9|rlpmm:8|", 9, 8, 17},
        {"", "|", 20, 0, 0}, // the frame's values over its sum
        {"XYZ", "|", 20, 0, 0},
    };
    for (const Case& k : cases) {
        const RepartoPastel r =
            CalcularRepartoPastel(QString::fromLatin1(k.modo), QString::fromLatin1(k.reg), frame);
        EXPECT_DOUBLE_EQ(r.A, k.a) << k.modo;
        EXPECT_DOUBLE_EQ(r.B, k.b) << k.modo;
        EXPECT_DOUBLE_EQ(r.T, k.t) << k.modo;
    }

    // "EES" with the right arm at 0: a whole disc and 100,0 % / 0,0 %.
    FakeChartContext ees = BodyChart(QStringLiteral("Pastel"), QStringLiteral("|lapmm:3|rapmm:0|"));
    ees.label << QStringLiteral("Modo=EES");
    RecordingCanvas rc(ees.size);
    ASSERT_EQ(PintarGrafico(ees, rc, 0), ChartClass::Pastel);
    EXPECT_TRUE(rc.findText(QStringLiteral("100,0%")));
    EXPECT_TRUE(rc.findText(QStringLiteral("0,0%")));

    // No sum: sector A empty, B a whole disc, both shares 0,0 %.
    FakeChartContext none = BodyChart(QStringLiteral("Pastel"), QStringLiteral("|MLG:60|"));
    none.label << QStringLiteral("Campo1=MLG|MLG|Masa Libre de Grasa") << QStringLiteral("Campo2=MG|MG|Masa Grasa");
    RecordingCanvas nc(none.size);
    PintarGrafico(none, nc, 0);
    int zeros = 0;
    for (const QString& t : nc.texts())
        zeros += t == QStringLiteral("0,0%");
    EXPECT_EQ(zeros, 2);
}

TEST(BodyChartsTest, PieSectorColourOnItsBisector)
{
    FakeChartContext c = BodyChart(QStringLiteral("Pastel"), QStringLiteral("|MLG:60|MG:20|"));
    c.label << QStringLiteral("Campo1=MLG|MLG|Masa Libre de Grasa") << QStringLiteral("Campo2=MG|MG|Masa Grasa");
    c.vivos = true;
    ImageCanvas canvas(c.size);
    canvas.clear(Qt::white);
    PintarGrafico(c, canvas, 0);
    const ChartFrame f = ComputeChartFrame(c, 2);
    const double cx = f.Centre.x();
    // B (fat, red) runs from three to six o'clock and is pulled out along
    // its bisector; A (lean, green) fills the rest.
    const QPointF pull = OnCircle(QPointF(0, 0), 0.375, 5);
    const QPoint b = OnCircle(f.Centre + pull, 0.375, 0.5 * cx).toPoint();
    const QPoint a = OnCircle(f.Centre, 0.875, 0.5 * cx).toPoint();
    const QColor pb = canvas.image().pixelColor(b);
    const QColor pa = canvas.image().pixelColor(a);
    EXPECT_GT(pb.red(), 200);
    EXPECT_LT(pb.green(), 200);
    EXPECT_LT(pa.red(), 200);
    EXPECT_GT(pa.green(), pa.red());
}

TEST(BodyChartsTest, FatVesselCases)
{
    FakeChartContext c;
    struct Case
    {
        double peso, mg;
        int low, healthy;
        TColor status;
        double upper, lowerPct;
        const char* upperLine;
    };
    const Case cases[] = {
        {100, 25, 15, 25, 255, 0, 100, "  Dentro del Rango de Masa"}, // MG = Max is within the range
        {100, 10, 15, 25, 0x8000, 5, 100.0 * 10 / 15, "5 kg de Masa Grasa menos"},
        {100, 30, 15, 25, 128, 5, 100.0 * 25 / 30, "5 kg de Masa Grasa"},
    };
    for (const Case& k : cases) {
        const VasoGrasa v = CalcularVasoGrasa(c, k.peso, k.mg, 15, k.low, k.healthy);
        ASSERT_TRUE(v.pintar);
        EXPECT_EQ(v.status, k.status) << k.mg;
        EXPECT_NEAR(v.upper, k.upper, 1e-9) << k.mg;
        EXPECT_NEAR(v.lowerPct, k.lowerPct, 1e-9) << k.mg;
        EXPECT_EQ(v.upperText[0], QString::fromUtf8(k.upperLine));
    }
    EXPECT_FALSE(CalcularVasoGrasa(c, 0, 10, 15, 15, 25).pintar);
    EXPECT_FALSE(CalcularVasoGrasa(c, 80, 0, 15, 15, 25).pintar);
    // The texts go through the dictionary.
    EXPECT_TRUE(c.translated.contains(QStringLiteral("Dentro del Rango de Masa")));

    FakeChartContext page = BodyChart(QStringLiteral("GrasaIdeal"));
    RecordingCanvas canvas(page.size);
    ASSERT_EQ(PintarGrafico(page, canvas, 0), ChartClass::GrasaIdeal);
    EXPECT_FALSE(canvas.recordsOf(CanvasRecord::Kind::FillPolygon).empty()); // the mouth
    EXPECT_GT(canvas.recordsOf(CanvasRecord::Kind::Line).size(), 50u);    // the filling
}

// The vessel classes the fat percentage the sections class, by the table the
// installation's option chooses: a woman of 41 with 33 % typed (her fat mass,
// 22.61 kg of 68.5 kg, gives 33.007 %) is within the range of the general
// table, as "Saludable" says everywhere, and above the sport table's.
TEST(BodyChartsTest, FatVesselFollowsTheFatClassOfThePercentage)
{
    for (const bool sport : {false, true}) {
        SCOPED_TRACE(sport ? "sport-nutrition cut-offs" : "general cut-offs");
        FakeChartContext page = BodyChart(QStringLiteral("GrasaIdeal"), QStringLiteral("|Peso:68,5|MG:22,61|PorFAT:33|"),
                                          false);
        page.state.Ficha_FechaEnQueNacio = 30834; // 1 June 1984: 41 at the record
        page.settings.usarGrasaDir = sport;
        RecordingCanvas canvas(page.size);
        ASSERT_EQ(PintarGrafico(page, canvas, 0), ChartClass::GrasaIdeal);
        QStringList texts;
        for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::Text))
            texts << r.text;
        const QString clase = Bio().TextoGrasa(sport, 33, false, 41);
        EXPECT_EQ(clase, sport ? QStringLiteral("Alto") : QStringLiteral("Saludable"));
        EXPECT_EQ(texts.contains(QStringLiteral("  Dentro del Rango de Masa")), clase == u"Saludable") << texts.join(u'/').toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("   en Exceso")), clase == u"Alto") << texts.join(u'/').toStdString();
        for (const QString& t : texts)
            EXPECT_FALSE(t.startsWith(QStringLiteral("0 kg"))) << t.toStdString();
    }
}

TEST(BodyChartsTest, PentagonScoresAndColours)
{
    const QString reg = QStringLiteral("|trfat:25|trffm:75|lafat:1|laffm:3|llfat:22,4|llffm:77,6|"
                                       "rlfat:27,6|rlffm:72,4|rafat:1|raffm:3|");
    FakeChartContext c = BodyChart(QStringLiteral("Pentagono"), reg);
    c.label << QStringLiteral("Modo=DMG");
    ChartFrame f = ComputeChartFrame(c, 2);
    auto d = CalcularPentagono(c, f, 200, 150, 100);
    ASSERT_TRUE(d);
    const char* scores[5] = {"0", "0", "-3", "+3", "0"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->segments[i].score, QString::fromLatin1(scores[i])) << i;
    // Fat: high is red, low green.
    EXPECT_EQ(d->segments[0].colour, d->middle);
    EXPECT_EQ(d->segments[2].colour, d->low);
    EXPECT_EQ(d->segments[3].colour, d->high);
    EXPECT_EQ(d->high, MixColor(0xFFFFFF, 30, 255));
    EXPECT_EQ(d->segments[2].weightText, QStringLiteral("22,4 kg"));
    EXPECT_EQ(ColorPuntuacion(QStringLiteral("+1"), 1, 2, 3), 2u);
    EXPECT_EQ(ColorPuntuacion(QStringLiteral("-1"), 1, 2, 3), 2u);
    EXPECT_EQ(ColorPuntuacion(QStringLiteral("+2"), 1, 2, 3), 1u);
    EXPECT_EQ(ColorPuntuacion(QStringLiteral("N.C."), 1, 2, 3), 1u);

    // The analyser's own scores when its line holds "#ST#".
    c.state.SerialBioimpedancia = QStringLiteral("#ST#-2#Sl#1#SL#0#SR#3#Sr#-1#");
    d = CalcularPentagono(c, f, 200, 150, 100);
    const char* st[5] = {"-2", "+1", "0", "+3", "-1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->segments[i].score, QString::fromLatin1(st[i])) << i;

    // No trunk fat mass but a fat percentage: not classed.
    FakeChartContext nc = BodyChart(QStringLiteral("Pentagono"), QStringLiteral("|trffm:30|trbfp:20|"));
    nc.label << QStringLiteral("Modo=DMG");
    d = CalcularPentagono(nc, f, 200, 150, 100);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->segments[0].score, QStringLiteral("N.C."));
    EXPECT_EQ(d->segments[0].colour, d->high);

    // Without "trffm": nothing at all, not even the legend.
    FakeChartContext empty = BodyChart(QStringLiteral("Pentagono"), QStringLiteral("|trfat:10|"));
    empty.label << QStringLiteral("Modo=DMG");
    RecordingCanvas rc(empty.size);
    PintarGrafico(empty, rc, 0);
    EXPECT_TRUE(rc.records().empty());

    // Painted: legend, figure and five badges.
    RecordingCanvas canvas(c.size);
    PintarGrafico(c, canvas, 0);
    EXPECT_TRUE(canvas.findText(QStringLiteral("Media")));
    EXPECT_TRUE(canvas.findText(QStringLiteral("Pierna I.")));
    EXPECT_EQ(canvas.recordsOf(CanvasRecord::Kind::FillPolygon).size(), 5u + 5u);
}

TEST(BodyChartsTest, BalanceBeams)
{
    FakeChartContext c;
    const VigaBalance v = CalcularViga(c, 0.34);
    EXPECT_EQ(v.tilt, 3);
    EXPECT_EQ(v.diffText, QStringLiteral("+0,3"));
    EXPECT_TRUE(v.heavierRight);
    EXPECT_EQ(CalcularViga(c, 5).tilt, 10);
    EXPECT_EQ(CalcularViga(c, -5).tilt, -10);
    const VigaBalance level = CalcularViga(c, 0);
    EXPECT_EQ(level.tilt, 0);
    EXPECT_TRUE(level.diffText.isEmpty());
    c.factor = 2;
    EXPECT_EQ(CalcularViga(c, 5).tilt, 20);

    // Painted: "+0,3" in bold under "Brazo I." (the right-hand label).
    FakeChartContext page = BodyChart(
        QStringLiteral("Balance"), QStringLiteral("|trffm:30|laffm:3,34|raffm:3|llffm:9|rlffm:9|"));
    page.label << QStringLiteral("Modo=BMM");
    RecordingCanvas canvas(page.size);
    ASSERT_EQ(PintarGrafico(page, canvas, 0), ChartClass::Balance);
    const CanvasRecord* diff = canvas.findText(QStringLiteral("+0,3"));
    const CanvasRecord* label = canvas.findText(QStringLiteral("Brazo I."));
    ASSERT_TRUE(diff && label);
    EXPECT_TRUE(diff->font.bold());
    EXPECT_NEAR(diff->rect.center().x(), label->rect.center().x(), 1);
    EXPECT_GT(diff->rect.top(), label->rect.top());
    // Equal legs: one difference text only.
    int diffs = 0;
    for (const QString& t : canvas.texts())
        diffs += t.startsWith(u'+');
    EXPECT_EQ(diffs, 1);
}

TEST(BodyChartsTest, PentagonMarksStayBetweenTheTitleAndTheBottomMargin)
{
    // The file page's size and the report's (369 x 207), where the trunk's
    // mark used to reach up over the title.
    for (const QSize size : {QSize(469, 286), QSize(369, 207)}) {
        FakeChartContext c = BodyChart(QStringLiteral("Pentagono"));
        c.label << QStringLiteral("Modo=DMM");
        c.size = size;
        RecordingCanvas canvas(c.size);
        ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Pentagono);
        const ChartFrame f = ComputeChartFrame(c, 2);
        const auto polygons = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        ASSERT_GE(polygons.size(), 5u) << "the figure and the five marks";
        for (const CanvasRecord& r : polygons) {
            EXPECT_GE(r.rect.top(), f.TopMargin - 1) << size.width();
            EXPECT_LE(r.rect.bottom(), f.Height - f.BottomMargin + 1) << size.width();
        }
        EXPECT_TRUE(canvas.findText(QStringLiteral("Tronco")));
    }
}

TEST(BodyChartsTest, HeavierBeamEndHangsLower)
{
    FakeChartContext c = BodyChart(QStringLiteral("Balance"),
                                   QStringLiteral("|trffm:30|laffm:4|raffm:3|llffm:9|rlffm:9|"));
    ImageCanvas canvas(c.size);
    canvas.clear(Qt::white);
    PintarGrafico(c, canvas, 0);
    const ChartFrame f = ComputeChartFrame(c, 2);
    const int x = int(std::lround(CentroFiguraSegmentos(c, f).x()));
    // The topmost beam pixel in a column near each end of the upper beam.
    // The beam is a light green; the figure and the texts are grey or black.
    auto topBeam = [&](int column) {
        for (int y = 0; y < c.size.height(); ++y) {
            const QColor p = canvas.image().pixelColor(column, y);
            if (p.green() - p.red() > 15)
                return y;
        }
        return -1;
    };
    const int left = topBeam(x - 70), right = topBeam(x + 70);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_GT(right, left + 10); // the left arm, drawn on the right, is heavier
}

TEST(BodyChartsTest, VectorChartPoint)
{
    PatientPageState s;
    s.RegBioimpedancia = QStringLiteral("|Altura:170|");
    struct Case
    {
        const char* serial;
        int rh, xh;
    };
    const Case cases[] = {
        {"#RF#500#XF#55#", 294, 32},
        {"#RA#500#XA#-55#", 294, 32}, // no "RF": the other pair, absolute reactance
        {"#RF#1200#XF#55#", 706, 32},
    };
    for (const Case& k : cases) {
        s.SerialBioimpedancia = QString::fromLatin1(k.serial);
        const auto p = BivaPuntoPaciente(s);
        ASSERT_TRUE(p) << k.serial;
        EXPECT_EQ(*p, QPoint(k.rh, k.xh)) << k.serial;
    }
    s.RegBioimpedancia.clear();
    EXPECT_FALSE(BivaPuntoPaciente(s));

    EXPECT_EQ(BivaCentroReferencia(true), QPointF(300, 30));
    EXPECT_EQ(BivaCentroReferencia(false), QPointF(374, 33.5));
    // The transform shears by the height over the centre, stretches and
    // moves the whole ellipse up by 3 % of the centre's height.
    const QPointF centre(200, 100);
    EXPECT_EQ(BivaTransformar(centre, centre, true), QPointF(200, 97));
    const QPointF above = BivaTransformar(QPointF(200, 80), centre, true);
    EXPECT_NEAR(above.x(), 200 + 20 * 0.45 * 0.94, 1e-9);
    EXPECT_NEAR(above.y(), -20 * 1.06 + 97, 1e-9);
    EXPECT_NEAR(BivaTransformar(QPointF(210, 100), centre, false).x(), 200 + 10 * 1.13, 1e-9);

    // Drawn: the patient's point in dark blue at alpha 64 over what the
    // chart has there; beyond 600 ohm/m on the box's right edge.
    for (const char* serial : {"#RF#500#XF#55#", "#RF#1200#XF#55#"}) {
        QImage images[2];
        for (int with = 0; with < 2; ++with) {
            FakeChartContext c = BodyChart(QStringLiteral("Biva"));
            c.state.SerialBioimpedancia = with ? QString::fromLatin1(serial) : QString();
            ImageCanvas canvas(c.size);
            canvas.clear(Qt::white);
            ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Biva);
            images[with] = canvas.image();
        }
        const int plotW = 469 - 40, plotH = 286 - 35 - 20;
        const int rh = QLatin1String(serial) == QLatin1String("#RF#500#XF#55#") ? 294 : 600;
        const QPoint at(20 + int(std::lround(plotW * rh / 600.0)), 35 + plotH - int(std::lround(plotH * 32 / 60.0)));
        const QColor before = images[0].pixelColor(at), after = images[1].pixelColor(at);
        EXPECT_NEAR(after.red(), before.red() * 191 / 255.0, 2) << serial;
        EXPECT_NEAR(after.blue(), (before.blue() * 191 + 127 * 64) / 255.0, 2) << serial;
    }
}

TEST(BodyChartsTest, SomatochartPoint)
{
    EXPECT_EQ(SomatotipoPunto(3, 5, 2), QPointF(-1, 5));
    EXPECT_EQ(SomatotipoPunto(0, 0, 0), QPointF(0, 0));
    FakeChartContext c = BodyChart(QStringLiteral("Somatotipo"));
    c.state.RegAntropometria = QStringLiteral("|Endomorfia:3|Mesomorfia:5|Ectomorfia:2|");
    RecordingCanvas canvas(c.size);
    ASSERT_EQ(PintarGrafico(c, canvas, 0), ChartClass::Somatotipo);
    const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPath);
    ASSERT_FALSE(fills.empty());
    const CanvasRecord& dot = fills.back();
    EXPECT_EQ(dot.colour, QColor(0, 0, 127, 64));
    const int x0 = 30, plotW = 469 - 30 - 10, y0 = 35, plotH = 286 - 35 - 20;
    EXPECT_NEAR(dot.rect.center().x(), x0 + std::lround(plotW * 5 / 12.0), 0.5);
    EXPECT_NEAR(dot.rect.center().y(), y0 + plotH - std::lround(plotH * 17 / 28.0), 0.5);
    EXPECT_TRUE(canvas.findText(QStringLiteral("+6")));
    EXPECT_TRUE(canvas.findText(QStringLiteral("Mesomorfismo")));
}

// Every shape of a chart at twice the scale (element twice as large, title
// band twice as high) lies at twice the coordinates, within the rounding
// of a pixel. (The pie pulls its sector out by 5 pixels at every scale.)
TEST(BodyChartsTest, ScaleTwoDoublesEveryShape)
{
    struct Case
    {
        const char* clase;
        const char* modo;
    };
    const Case cases[] = {{"Estado", ""},    {"CSINBODY", ""}, {"Compo", ""},     {"Balance", "BMM"},
                          {"Biva", ""},      {"Somatotipo", ""}, {"Distribución Segmental", ""}};
    for (const Case& k : cases) {
        std::vector<QPolygonF> shapes[2];
        for (int factor : {1, 2}) {
            FakeChartContext c = BodyChart(QString::fromUtf8(k.clase));
            c.state.SerialBioimpedancia = QStringLiteral("#RF#500#XF#55#");
            c.label << QStringLiteral("Modo=") + QString::fromLatin1(k.modo) << QStringLiteral("Segmento=La");
            c.factor = factor;
            c.size = QSize(469 * factor, 286 * factor);
            c.topMargin = 25 * factor;
            RecordingCanvas canvas(c.size);
            PintarGrafico(c, canvas, 0);
            for (const CanvasRecord& r : canvas.records())
                if (r.kind == CanvasRecord::Kind::FillPolygon || r.kind == CanvasRecord::Kind::FillPath)
                    shapes[factor - 1].push_back(r.points());
        }
        ASSERT_EQ(shapes[0].size(), shapes[1].size()) << k.clase;
        ASSERT_FALSE(shapes[0].empty()) << k.clase;
        for (std::size_t i = 0; i < shapes[0].size(); ++i) {
            const QRectF a = shapes[0][i].boundingRect(), b = shapes[1][i].boundingRect();
            EXPECT_NEAR(b.left(), 2 * a.left(), 2.5) << k.clase << " shape " << i;
            EXPECT_NEAR(b.top(), 2 * a.top(), 2.5) << k.clase << " shape " << i;
            EXPECT_NEAR(b.width(), 2 * a.width(), 2.5) << k.clase << " shape " << i;
            EXPECT_NEAR(b.height(), 2 * a.height(), 2.5) << k.clase << " shape " << i;
        }
    }
}

} // namespace
