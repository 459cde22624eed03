// The file page's line charts: scales, the trend range pass and its
// painting, the percentile modes and their curves, the patient's day walk,
// the planned weight, the segment bars and the shipped reference tables.

#include "FakeChartContext.h"

#include "charts/LineChart.h"
#include "charts/LineChartReference.h"
#include "charts/LineChartScale.h"
#include "core/DateText.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One dated measurement held by the fake source. TDateTime counts days with the time of day as the
// fraction, so 0.3 and 0.6 added to a date are two readings of the same day.
struct StoredValue
{
    QString item;
    TDateTime fecha;
    double value;
};

// Records of one patient: BuscaValor answers the newest value of the item in
// the window, as the record facade does.
class FakeSource : public LineChartSource
{
public:
    std::vector<TrendVisit> visits;
    std::vector<StoredValue> values;
    LineChartReferences refs = LineChartReferences::Shipped();

    std::vector<TrendVisit> Tendencias() override { return visits; }
    // Scans the values for the latest one inside the window, both ends included. A later date has
    // to be strictly greater to replace the best so far, so of two equal dates the one stored
    // first wins.
    double BuscaValor(const QString& item, TDateTime desde, TDateTime hasta, TDateTime& fecha) override
    {
        const StoredValue* best = nullptr;
        for (const StoredValue& v : values)
            if (v.item == item && v.fecha >= desde && v.fecha <= hasta && (!best || v.fecha > best->fecha))
                best = &v;
        // Nothing found is reported as date 0 and value 0. A stored value of 0 still sets its
        // date, so fecha is what tells the two apart.
        fecha = best ? best->fecha : 0;
        return best ? best->value : 0;
    }
    const LineChartReferences& Referencias() override { return refs; }
};

// The six values are series 1 to 6 in order: Peso is the first, ACT the fourth, AEC the fifth and
// AF50 the sixth. A 0 stands for a series that was not measured at that visit.
TrendVisit Visit(TDateTime fecha, std::array<double, 6> v)
{
    return {fecha, v};
}

// Builds a chart context whose label holds one Key=value line per setting. The Valor line is added
// only when a value is given, so the percentile, plan and segment charts carry none.
FakeChartContext Chart(const QString& modo, const QString& valor = QString())
{
    FakeChartContext c;
    c.label = QStringList{QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Lineas"), QStringLiteral("Modo=") + modo};
    if (!valor.isEmpty())
        c.label << QStringLiteral("Valor=") + valor;
    // Pixel expectations further down are worked out from this size, for example 177 - 20 - 1 =
    // 156 for the foot of a trend edge.
    c.size = QSize(469, 177);
    return c;
}

// Collects the texts in the order they were recorded, so a test can ask what was written without
// fixing where.
QStringList Texts(const RecordingCanvas& canvas)
{
    QStringList texts;
    for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::Text))
        texts << r.text;
    return texts;
}

} // namespace

TEST(LineChartScale, EmptyRangesPutEveryValueOnTheMargins)
{
    LineChartScale s;
    s.W = 200;
    s.H = 100;
    s.left = 30;
    s.right = 15;
    s.top = 30;
    s.bottom = 20;
    // With equal ends there is no range to divide by, so any x falls on the left margin (30) and
    // any y on the bottom one (100 - 20 = 80), even for values far outside.
    s.xmin = s.xmax = 3;
    s.ymin = s.ymax = 7;
    EXPECT_EQ(s.XAPixel(10), 30);
    EXPECT_EQ(s.YAPixel(-5), 80);
    // Now 200 - 30 - 15 = 155 pixels cover 10 units, 15.5 each, and 100 - 30 - 20 = 50 pixels
    // cover 50 units. Pixels grow downwards, so the largest y lands on the top margin and 25 on 80
    // - 25 = 55.
    s.xmin = 0;
    s.xmax = 10;
    s.ymin = 0;
    s.ymax = 50;
    EXPECT_EQ(s.XAPixel(10), 185);
    EXPECT_EQ(s.XAPixel(5), 108); // 15.5 x 5 + 30 = 107.5 rounds up
    EXPECT_EQ(s.YAPixel(50), 30);
    EXPECT_EQ(s.YAPixel(25), 55);
}

TEST(TrendRange, RangesOffsetsAndSelection)
{
    // The selection is invalid for a name that is no trend series. In "ACT|x" the text after the
    // bar does not stop ACT from being found.
    EXPECT_FALSE(SelectTrendSeries(QStringLiteral("Altura")).valid());
    EXPECT_EQ(SelectTrendSeries(QStringLiteral("ACT|x")).series, std::vector<int>{4});
    EXPECT_TRUE(SelectTrendSeries(QStringLiteral("Mixto")).mixto);

    // One series: 80 -> 76 widened by a tenth at both ends.
    const std::vector<TrendVisit> loss{Visit(1, {80, 0, 0, 0, 0, 0}), Visit(2, {0, 0, 0, 0, 0, 0}),
                                       Visit(3, {76, 0, 0, 0, 0, 0})};
    // The second visit's 0 must be skipped as missing. Counted as a weight it would drag ymin down
    // to about zero.
    TrendRange r = TrendRangePass(loss, SelectTrendSeries(QStringLiteral("Peso")));
    // The first measured value is kept apart from the range because the hover texts give their
    // differences from it.
    EXPECT_DOUBLE_EQ(r.first, 80);
    EXPECT_NEAR(r.ymin, 75.6, 1e-9);
    EXPECT_NEAR(r.ymax, 80.4, 1e-9);

    // A single visit or a stable value: the empty range becomes +/-1, so
    // the value lies inside the plot and is not taken for a missing one.
    for (const auto& visits : {std::vector<TrendVisit>{Visit(1, {70, 0, 0, 0, 0, 0})},
                               std::vector<TrendVisit>{Visit(1, {70, 0, 0, 0, 0, 0}), Visit(2, {70, 0, 0, 0, 0, 0})}}) {
        // 70 becomes 69 to 71, and a tenth of that width of 2 is then added at both ends: 68.8 to
        // 71.2.
        r = TrendRangePass(visits, SelectTrendSeries(QStringLiteral("Peso")));
        EXPECT_NEAR(r.ymin, 68.8, 1e-9);
        EXPECT_NEAR(r.ymax, 71.2, 1e-9);
    }

    // Stacked: each series at least 5 below the one before it where both
    // have a value; offsets only grow; AEC x 10 and AF50 x 5.
    const std::vector<TrendVisit> mixed{Visit(1, {80, 20, 30, 40, 15.3, 6.5}), Visit(2, {70, 25, 30, 42, 16, 6})};
    r = TrendRangePass(mixed, SelectTrendSeries(QStringLiteral("Mixto")));
    // The offsets are optional, so the test has to stop here if one is empty; the lines below
    // dereference them.
    ASSERT_TRUE(r.offset[1] && r.offset[2] && r.offset[3] && r.offset[4] && r.offset[5] && r.offset[6]);
    EXPECT_EQ(*r.offset[1], 0);
    EXPECT_EQ(*r.offset[2], -40); // row 1 sets 20 - 80 + 5 = -55, row 2 grows it to 25 - 70 + 5
    // The larger offset of the two rows stays, because it is the one that keeps the gap of 5 at
    // both visits.
    EXPECT_EQ(*r.offset[3], -25); // 30 - 20 - 40 + 5
    // The loop starts at series 2, since series 1 has none above it. The slack of 0.5 is needed
    // for the last series: at visit 1, 6.5 x 5 - (153 - 115) + 5 = -0.5, which is no whole number.
    for (const TrendVisit& v : mixed)
        for (int j = 2; j <= 6; ++j)
            EXPECT_LE(TrendValue(v, j, true) - *r.offset[size_t(j)] + 5,
                      TrendValue(v, j - 1, true) - *r.offset[size_t(j - 1)] + 0.5) // offsets are rounded
                << "series " << j;

    // No visit with both extracellular water and phase angle: the phase
    // angle keeps no offset and is not drawn.
    const std::vector<TrendVisit> apart{Visit(1, {80, 20, 30, 40, 15, 0}), Visit(2, {80, 20, 30, 40, 0, 6})};
    r = TrendRangePass(apart, SelectTrendSeries(QStringLiteral("Mixto")));
    // Visit 1 has both series 4 and series 5, so that pair can be placed even though visit 2 lacks
    // series 5.
    EXPECT_TRUE(r.offset[5].has_value());
    EXPECT_FALSE(r.offset[6].has_value());
}

// Paints three visits of which the middle one has no weight, then checks the hover zones and the
// outline that such a gap leaves behind.
TEST(TrendChart, HoverTextsAreasAndMissingValues)
{
    FakeChartContext c = Chart(QStringLiteral("Tendencias"), QStringLiteral("Peso"));
    FakeSource src;
    const TDateTime d1 = EncodeDate(2024, 3, 1), d2 = EncodeDate(2024, 3, 8), d3 = EncodeDate(2024, 3, 15);
    // The middle visit has another value but a weight of 0. It gets no zone, yet it still counts
    // in the numbering, so the last visit is "Visita 3" and not 2.
    src.visits = {Visit(d1, {80, 0, 0, 0, 0, 0}), Visit(d2, {0, 1, 0, 0, 0, 0}), Visit(d3, {77.6, 0, 0, 0, 0, 0})};
    RecordingCanvas canvas(c.size);
    const LineChartResult result = PintarGraficoLineas(c, canvas, src);
    EXPECT_TRUE(result.modoConocido);

    // Two zones: the visit without a weight has none.
    ASSERT_EQ(c.zones.size(), 2u);
    EXPECT_EQ(c.zones[0].hint, QStringLiteral("Visita 1 (01/03/2024)\r\nPeso = 80,00\r\nDiferencia = +0,00"));
    // The difference is taken from the first visit, 77.6 - 80 = -2.4, and is written with its sign
    // and a decimal comma.
    EXPECT_EQ(c.zones[1].hint, QStringLiteral("Visita 3 (15/03/2024)\r\nPeso = 77,60\r\nDiferencia = -2,40"));
    EXPECT_EQ(c.zones[1].localTabOrder, c.tabOrder);
    EXPECT_EQ(c.zones[1].id, -1);
    EXPECT_EQ(c.zones[1].rect.width(), 2 * 4 + 1); // e = 2 pixels, the square 2e either side

    // After the missing visit only a vertical edge, no area.
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 0);
    const auto outlines = canvas.recordsOf(CanvasRecord::Kind::StrokePolyline);
    // One polyline of two points with the same x is a vertical edge. Its lower end stops one pixel
    // above the bottom margin of 20.
    ASSERT_EQ(outlines.size(), 1u);
    const QPolygonF edge = outlines[0].polygons.value(0);
    ASSERT_EQ(edge.size(), 2);
    EXPECT_EQ(edge[0].x(), edge[1].x());
    EXPECT_EQ(edge[1].y(), c.size.height() - 20 - 1);

    const QStringList texts = Texts(canvas);
    EXPECT_TRUE(texts.contains(QStringLiteral("Visita 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Visita 3")));
}

TEST(TrendChart, StableWeightShowsAndStackedShowsMeasuredValues)
{
    {
        FakeChartContext c = Chart(QStringLiteral("Tendencias"), QStringLiteral("Peso"));
        FakeSource src;
        src.visits = {Visit(10, {70, 0, 0, 0, 0, 0}), Visit(20, {70, 0, 0, 0, 0, 0})};
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        EXPECT_EQ(c.zones.size(), 2u);
        // Two neighbouring visits with values enclose one area. It depends on the widened range,
        // because 70 to 70 alone would be an empty one.
        EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPolygon), 1);
    }
    {
        FakeChartContext c = Chart(QStringLiteral("Tendencias"), QStringLiteral("Mixto"));
        FakeSource src;
        // Series 5 and 6 are plotted scaled and shifted, so 15.3 is drawn from 153 less an offset.
        // The hints must still show 15,30 and 6,50.
        src.visits = {Visit(10, {80, 20, 30, 40, 15.3, 6.5}), Visit(20, {79, 21, 30, 41, 15.1, 6.4})};
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        QStringList hints;
        for (const RecordedZone& z : c.zones)
            hints << z.hint;
        // Joined with a separator, the hints of all the zones can be searched at once without
        // depending on the order of the zones.
        const QString all = hints.join(u'#');
        // Day 10 is 09/01/1900 because TDateTime counts from 30/12/1899.
        EXPECT_TRUE(all.contains(QStringLiteral("Visita 1 (09/01/1900)\r\nAEC = 15,30"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("Visita 1 (09/01/1900)\r\nAF50 = 6,50")));
        EXPECT_TRUE(all.contains(QStringLiteral("Visita 2 (19/01/1900)\r\nAEC = 15,10")));
        // The stacked view compares several series, so its hints leave out the difference line
        // that the single series has.
        for (const QString& h : hints)
            EXPECT_FALSE(h.contains(QStringLiteral("Diferencia")));
    }
}

// The mode itself is known, but its series is not, and the result reports that as an unknown mode.
TEST(TrendChart, UnknownSeriesKeepsTheFrameOnly)
{
    FakeChartContext c = Chart(QStringLiteral("Tendencias"), QStringLiteral("Altura"));
    FakeSource src;
    src.visits = {Visit(10, {70, 0, 0, 0, 0, 0})};
    RecordingCanvas canvas(c.size);
    // Painting twice checks that the second pass behaves like the first. Both passes record on the
    // same canvas, so the four frame lines count 2 x 4.
    for (int paint = 0; paint < 2; ++paint)
        EXPECT_FALSE(PintarGraficoLineas(c, canvas, src).modoConocido);
    EXPECT_TRUE(c.zones.empty());
    EXPECT_TRUE(Texts(canvas).isEmpty());
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::Line), 2 * 4);
}

// Checks a sample of the mode table: the age range, a value range for each sex, the label step and
// the record items that supply the patient's values.
TEST(PercentileModes, RangesStepsAndItems)
{
    struct Row
    {
        const char* modo;
        double x0, x1, yMen0, yMen1, yWomen0, yWomen1;
        int step;
        QStringList items;
    };
    // The spelling varies on purpose of the lookup: "ppaltura" here and "PPAltura" in the curve
    // test reach a mode alike. Arm circumference lists two item names.
    const Row rows[] = {
        {"PPPeso", 0, 18, 0, 100, 0, 100, 20, {"Peso"}},
        {"ppaltura", 0, 18, 40, 200, 40, 200, 25, {"Altura"}},
        {"PPpbrazo", 0, 18, 8, 35, 8, 35, 5, {"PerimetroBrazo", "Brazo"}},
        {"PPMasaGrasa", 5, 18, 8, 33, 10, 40, 10, {"PorFat"}},
        {"PPmmepor", 5, 18, 20, 43, 20, 38, 10, {"SMMpor"}},
        {"PPffm", 5, 18, 50, 95, 50, 90, 10, {"MLGRatio"}},
        {"LMS", 2, 9, 60, 120, 60, 120, 20, {"LP"}},
    };
    EXPECT_EQ(PercentileModes().size(), 12u);
    for (const Row& row : rows) {
        const PercentileMode* m = FindPercentileMode(QString::fromLatin1(row.modo));
        // A failed lookup returns null, so the test must stop before the pointer is used.
        ASSERT_NE(m, nullptr) << row.modo;
        EXPECT_EQ(m->xmin, row.x0);
        EXPECT_EQ(m->xmax, row.x1);
        EXPECT_EQ(m->yminMen, row.yMen0);
        EXPECT_EQ(m->ymaxMen, row.yMen1);
        EXPECT_EQ(m->yminWomen, row.yWomen0);
        EXPECT_EQ(m->ymaxWomen, row.yWomen1);
        EXPECT_EQ(m->labelStep, row.step);
        EXPECT_EQ(m->items, row.items);
    }
    // The trend chart is handled apart from the percentile modes, so its name must not be found
    // among them.
    EXPECT_EQ(FindPercentileMode(QStringLiteral("Tendencias")), nullptr);
}

// Follows a patient's records day by day through BuscaValor and checks which of them become points
// on the chart.
TEST(PercentileChart, DayWalkPlotsOneValueADayNewestFirst)
{
    FakeChartContext c = Chart(QStringLiteral("PPPeso"));
    c.state.Ficha_EsMasculino = false;
    c.state.Ficha_FechaEnQueNacio = EncodeDate(2014, 1, 1);
    const TDateTime day = EncodeDate(2024, 2, 1);
    c.state.setFechaRegistroSel(day);
    FakeSource src;
    // Five values give two points. The two readings of the selected day count once, with the later
    // 31 winning over 30, and the one 40 days earlier is the second. The 2034 weight belongs to
    // age 20, beyond the 18 years of the axis, and the height is another item.
    src.values = {{"Peso", day + 0.3, 30}, {"Peso", day + 0.6, 31}, {"Peso", day - 40, 29},
                  {"Peso", EncodeDate(2034, 1, 1), 70}, {"Altura", day, 140}};
    RecordingCanvas canvas(c.size);
    const LineChartResult result = PintarGraficoLineas(c, canvas, src);
    EXPECT_EQ(result.puntosPaciente, 2);

    // The selected day's point is red with a black outline, at the newest value.
    std::vector<CanvasRecord> red;
    // The selected day's square is picked out by its colour, half-transparent red, which the other
    // drawing is not expected to share.
    for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::FillRect))
        if (r.colour == QColor(255, 0, 0, 128))
            red.push_back(r);
    ASSERT_FALSE(red.empty());
    // Rebuilds the chart's own scale from its margins and the weight mode's ranges. With 127
    // pixels for 100 kg, 31 lies at 157 - 39 = 118 and 30 at 119, so a single pixel tells the
    // newest reading from the earlier one. Changing the margins or ranges in the chart means
    // changing them here.
    LineChartScale s;
    s.W = c.size.width();
    s.H = c.size.height();
    s.left = 30, s.right = 15, s.top = 30, s.bottom = 20, s.xmin = 0, s.xmax = 18, s.ymin = 0, s.ymax = 100;
    EXPECT_EQ(red.front().rect.top(), s.YAPixel(31) - 2);

    // A patient without values: nothing plotted.
    FakeSource empty;
    RecordingCanvas other(c.size);
    EXPECT_EQ(PintarGraficoLineas(c, other, empty).puntosPaciente, 0);
}

TEST(PercentileChart, CurveLabelsAndJoinsFollowTheTables)
{
    // A full-grid growth table joins every age; the shipped one (three ages)
    // only marks its points.
    LineChartReferences full;
    for (const int sexo : {1, 2})
        for (const int meses : GrowthAges()) {
            // Both sexes are filled, so the curves do not depend on the sex the context starts
            // with.
            GrowthRow row;
            row.sexo = sexo;
            row.meses = meses;
            for (const char* col : {"LA3", "LA25", "LA50", "LA75", "LA97", "PP3", "PP25", "PP50", "PP75", "PP97"})
                row.values.insert(QString::fromLatin1(col), 50 + meses / 3.0 + QByteArray(col).mid(2).toInt() / 10.0);
            full.growth.push_back(row);
        }
    // Curve labels are told from axis numbers by their leading space. The sort is by text, not by
    // number, which is why "25" comes before "3" in the expected lists.
    const auto labels = [](const RecordingCanvas& canvas) {
        QStringList l;
        for (const QString& t : Texts(canvas))
            if (t.startsWith(u' '))
                l << t.trimmed();
        l.sort();
        return l;
    };
    FakeSource src;
    src.refs = full;
    {
        FakeChartContext c = Chart(QStringLiteral("PPAltura"));
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        // Height names only the outer curves and the median, while weight below names all five.
        EXPECT_EQ(labels(canvas), (QStringList{"3", "50", "97"}));
        // Taken off are 2 axes, 19 age ticks (0 to 18) and 7 value ticks (40 to 190 in steps of
        // 25). What is left is five curves of 38 joins each; the source has no patient values that
        // could add anything.
        EXPECT_EQ(canvas.count(CanvasRecord::Kind::Line) - 2 - 19 - 7, 5 * 38); // axes and ticks aside
        EXPECT_FALSE(Texts(canvas).contains(QStringLiteral("Curvas de referencia no instaladas")));
    }
    {
        FakeChartContext c = Chart(QStringLiteral("PPPeso"));
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        EXPECT_EQ(labels(canvas), (QStringList{"25", "3", "50", "75", "97"}));
    }
    {
        FakeSource shipped;
        FakeChartContext c = Chart(QStringLiteral("PPAltura"));
        c.state.Ficha_EsMasculino = true;
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, shipped);
        // The shipped table has three ages for each sex, so five curves give 15 marks.
        EXPECT_EQ(canvas.count(CanvasRecord::Kind::FillPath), 5 * 3); // a mark per shipped point
        // No two neighbouring ages: the chart says that its curves are not installed.
        EXPECT_TRUE(Texts(canvas).contains(QStringLiteral("Curvas de referencia no instaladas")));
    }
    // The four muscle modes get the same notice from the shipped table, which does not hold enough
    // neighbouring ages to draw their curves.
    for (const char* modo : {"PPmme", "PPmmepor", "PPmmeffm", "PPffm"}) {
        FakeSource shipped;
        FakeChartContext c = Chart(QString::fromLatin1(modo));
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, shipped);
        EXPECT_TRUE(Texts(canvas).contains(QStringLiteral("Curvas de referencia no instaladas"))) << modo;
    }

    // Muscle charts: all seven end labels in "PPmmepor", else 2, 50, 98.
    LineChartReferences muscle;
    // Only rows of sexo 2 are made, which is enough because the contexts below leave the sex at
    // its default. The 50th percentile at 10 years is 20 + 5 + 10 = 35.
    for (const char* modo : {"PPmmepor", "PPmme"})
        for (const int centil : {2, 9, 25, 50, 75, 91, 98})
            for (int edad = 5; edad <= 18; ++edad)
                muscle.muscle.push_back({QString::fromLatin1(modo), 2, centil, double(edad), 20.0 + centil / 10.0 + edad});
    // Replaces the whole reference set, so the growth rows used above are gone from here on.
    src.refs = muscle;
    {
        FakeChartContext c = Chart(QStringLiteral("PPmmepor"));
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        EXPECT_EQ(labels(canvas), (QStringList{"2", "25", "50", "75", "9", "91", "98"}));
    }
    {
        FakeChartContext c = Chart(QStringLiteral("PPmme"));
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        EXPECT_EQ(labels(canvas), (QStringList{"2", "50", "98"}));
        EXPECT_FALSE(Texts(canvas).contains(QStringLiteral("Curvas de referencia no instaladas")));
    }
}

// Checks the leg-muscle reference for each sex, whose line differs in colour and in opacity as
// well as in its legend text.
TEST(PercentileChart, LegMuscleLineAlphaAndLegend)
{
    for (const bool man : {true, false}) {
        FakeChartContext c = Chart(QStringLiteral("LMS"));
        c.vivos = true;
        c.state.Ficha_EsMasculino = man;
        FakeSource src;
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        int reference = 0;
        // Counting by exact colour and alpha keeps axes and ticks out of the count. Seven lines
        // join eight points, half of the 16 shipped for both sexes.
        for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::Line))
            if (r.colour == (man ? QColor(0, 0, 255, 96) : QColor(255, 0, 0, 196)))
                ++reference;
        EXPECT_EQ(reference, 7) << man;
        EXPECT_TRUE(Texts(canvas).contains(man ? QStringLiteral("Hombres") : QStringLiteral("Mujeres")));
        // The axis of this mode runs from 2 to 9 in tens of years, so its last label reads 90. The
        // value labels go in steps of 20 from 60 and cannot produce that text.
        EXPECT_TRUE(Texts(canvas).contains(QStringLiteral("90")));
    }
}

TEST(PlannedWeight, RangeRatesAndLabels)
{
    // The weekly weights are separated by "~" and start with the end of week 1; the starting
    // weight is a field of its own.
    PlannedWeight plan = ReadPlannedWeight(
        QStringLiteral("|SemanasPlan:10|PesoInicial:80|EvolucionPlan:79.5~79~78.5~78~77.5~77~76.5~76~75.5~75|"));
    ASSERT_EQ(plan.evolucion.size(), 10u);
    EXPECT_TRUE(plan.perdida());
    double ymin = 0, ymax = 0;
    PlannedWeightRange(plan, ymin, ymax);
    // For a loss the starting weight is the top. The bottom is not the last planned weight, 75,
    // but 80 - 10 x 1.1 = 69, which leaves room for the steepest reference rate.
    EXPECT_DOUBLE_EQ(ymin, 69);
    EXPECT_DOUBLE_EQ(ymax, 80);
    // Turning the same plan into a gain swaps the roles: the starting weight becomes the bottom
    // and the top lies above the last planned weight.
    plan.pesoInicial = 60;
    plan.evolucion = {61, 62};
    PlannedWeightRange(plan, ymin, ymax);
    EXPECT_DOUBLE_EQ(ymin, 60);
    EXPECT_DOUBLE_EQ(ymax, 62.2);

    EXPECT_DOUBLE_EQ(PlannedWeightRate(4, true), -1.1);
    // The quoted points in the mask are literal text, while "0.00" asks for two decimals. The
    // label adds a leading space and the sign, and writes a decimal comma.
    EXPECT_EQ(PlannedWeightRateLabel(0.65, QStringLiteral("0.00 kg\".\"/s\".\"")), QStringLiteral(" +0,65 kg./s."));
    EXPECT_EQ(PlannedWeightRateLabel(-1.1, QStringLiteral("0.00 kg\".\"/s\".\"")), QStringLiteral(" -1,10 kg./s."));
}

TEST(PlannedWeight, ChartSkipsRateLabelsNearThePlanEndAndKeepsOneWeightADay)
{
    FakeChartContext c = Chart(QStringLiteral("PdoEvo"));
    c.size = QSize(547, 350);
    const TDateTime start = EncodeDate(2024, 1, 1);
    // A plan whose end lies on the 0.5 kg/week reference: that label is left out.
    c.state.RegPlanDeObjetivos = QStringLiteral("|SemanasPlan:4|PesoInicial:80|EvolucionPlan:79.5~79~78.5~78|Fecha:")
                                 + QString::number(start) + u'|';
    FakeSource src;
    // The first two readings fall on the same day and the third a week later, so they make two
    // measured points.
    src.values = {{"Peso", start + 7.2, 79.4}, {"Peso", start + 7.6, 79.2}, {"Peso", start + 14.5, 78.9}};
    RecordingCanvas canvas(c.size);
    PintarGraficoLineas(c, canvas, src);
    const QStringList texts = Texts(canvas);
    // At 0.5 kg a week the reference ends at 80 - 4 x 0.5 = 78, right where the plan's own "78,00
    // kg" is written. The 1.1 kg line ends at 75.6, far enough away to keep its label.
    EXPECT_FALSE(texts.contains(QStringLiteral(" -0,50 kg./s.")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" -1,10 kg./s.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("78,00 kg")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Sem.4")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Sem.0")));
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::StrokePath), 2 + 1); // two measured days and the legend's circle

    // Without weeks: the bare frame.
    c.state.RegPlanDeObjetivos = QStringLiteral("|SemanasPlan:4|PesoInicial:80|");
    RecordingCanvas bare(c.size);
    PintarGraficoLineas(c, bare, src);
    EXPECT_TRUE(Texts(bare).isEmpty());
    EXPECT_EQ(bare.count(CanvasRecord::Kind::Line), 2);
}

// Checks the segment percentages first, then the bar positions, then what is actually written for
// analysers of both kinds.
TEST(SegmentChart, BarsAndLegend)
{
    const QString reg = QStringLiteral("|rafat:1.2|raffm:3.6|rapmm:2.4|trfat:0|trffm:0|trbfp:100|llfat:0|llffm:5|");
    // The whole of a segment is its fat plus its lean mass, here 1.2 + 3.6 = 4.8 for the right
    // arm's record. Fat is 1.2 / 4.8 = 25%.
    EXPECT_DOUBLE_EQ(SegmentValue(reg, QStringLiteral("ra"), 0, false), 25);
    // Lean mass is 75% of the segment, and water is taken as 0.7386 of that: 55.395%.
    EXPECT_NEAR(SegmentValue(reg, QStringLiteral("ra"), 2, false), 55.395, 1e-9);
    // Muscle has its own field, 2.4 / 4.8 = 50%.
    EXPECT_DOUBLE_EQ(SegmentValue(reg, QStringLiteral("ra"), 1, false), 50);
    // For an InBody record the water share is 0, which removes its bar from the chart.
    EXPECT_DOUBLE_EQ(SegmentValue(reg, QStringLiteral("ra"), 2, true), 0);
    // Both masses of this segment are 0, so there is no total to divide by and the stored trbfp
    // has to supply the result.
    EXPECT_DOUBLE_EQ(SegmentValue(reg, QStringLiteral("tr"), 0, false), 100); // analyser's own percentage

    QString prefix;
    int kind = 0;
    // Position 8 holds no bar. The return value says so, and prefix and kind are to be read only
    // after a true one.
    EXPECT_FALSE(SegmentBarAt(8, prefix, kind));
    ASSERT_TRUE(SegmentBarAt(11, prefix, kind));
    EXPECT_EQ(prefix, QStringLiteral("tr"));
    EXPECT_EQ(kind, 2);

    for (const bool inBody : {false, true}) {
        FakeChartContext c = Chart(QStringLiteral("seg"));
        c.state.RegBioimpedancia = reg;
        c.state.EsInBody = inBody;
        FakeSource src;
        RecordingCanvas canvas(c.size);
        PintarGraficoLineas(c, canvas, src);
        const QStringList texts = Texts(canvas);
        EXPECT_TRUE(texts.contains(QStringLiteral("25%")));
        // The bar text is rounded to a whole percentage, so 55.395 appears as 55%. It goes
        // together with the water legend.
        EXPECT_EQ(texts.contains(QStringLiteral("55%")), !inBody);
        EXPECT_FALSE(texts.contains(QStringLiteral("100%")));  // 100 or more: no bar
        // The record with llfat 0 and llffm 5 gives a fat share of 0%, which is not written
        // either.
        EXPECT_FALSE(texts.contains(QStringLiteral("0%")));
        EXPECT_EQ(texts.contains(QStringLiteral("Agua")), !inBody);
        EXPECT_TRUE(texts.contains(QStringLiteral("Masa Grasa")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Tronco")));
    }
}

TEST(ReferenceTables, ShippedValuesMatchTheirSources)
{
    const LineChartReferences& r = LineChartReferences::Shipped();
    // Returns -1 for a missing row or column, a value no table entry has, so a gap fails the
    // comparison rather than passing as 0.
    const auto growth = [&](int sexo, int meses, const char* col) {
        for (const GrowthRow& row : r.growth)
            if (row.tipo == 1 && row.sexo == sexo && row.meses == meses)
                return row.values.value(QString::fromLatin1(col), -1);
        return -1.0;
    };
    // Growth table at birth, 5 and 18 years (3rd / 50th / 97th); 25th and
    // 75th are the means.
    EXPECT_DOUBLE_EQ(growth(1, 0, "PP50"), 3.51);   // boys, weight, birth
    EXPECT_DOUBLE_EQ(growth(2, 0, "PP50"), 3.32);   // girls, weight, birth
    EXPECT_DOUBLE_EQ(growth(1, 60, "LA97"), 117.2); // boys, height, 5 years
    EXPECT_DOUBLE_EQ(growth(2, 216, "PT3"), 10.2);  // girls, triceps, 18 years
    EXPECT_DOUBLE_EQ(growth(1, 216, "PS97"), 26.95);
    EXPECT_DOUBLE_EQ(growth(2, 60, "BMI25"), (13.19 + 16.23) / 2);
    EXPECT_DOUBLE_EQ(growth(1, 0, "PB75"), (11.05 + 12.94) / 2);
    // Two sexes at three ages: 0, 60 and 216 months.
    EXPECT_EQ(r.growth.size(), 6u);

    // Body fat: boys 5 years, girls 18 years.
    ASSERT_EQ(r.bodyFat.size(), 28u);
    EXPECT_EQ(r.bodyFat.front().valores, (std::array<double, 9>{12.2, 13.1, 14.2, 15.6, 17.4, 18.6, 19.8, 21.4, 23.6}));
    EXPECT_EQ(r.bodyFat.back().edad, 18);
    EXPECT_EQ(r.bodyFat.back().valores[8], 37.2);

    // Muscle: 50th of boys' appendicular muscle at 11, girls' FFM 98th at 18.
    const auto muscle = [&](const char* modo, int sexo, int centil, double edad) {
        for (const MuscleEntry& e : r.muscle)
            if (e.modo == QLatin1String(modo) && e.sexo == sexo && e.centil == centil && e.edad == edad)
                return e.valor;
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(muscle("PPmme", 1, 50, 11), 12.17);
    EXPECT_DOUBLE_EQ(muscle("PPffm", 2, 98, 18), 85.83);
    EXPECT_DOUBLE_EQ(muscle("PPmmepor", 2, 2, 18), 26.31);
    EXPECT_DOUBLE_EQ(muscle("PPmmeffm", 1, 50, 5), 32.09);

    // Leg-muscle lines: men 101 at 20 years, women 80 at 90.
    ASSERT_EQ(r.legMuscle.size(), 16u);
    EXPECT_EQ(r.legMuscle.front().valor, 101);
    EXPECT_EQ(r.legMuscle.back().valor, 80);
}
