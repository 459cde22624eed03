/*
 * Paints the line-type charts of a patient page: trends over visits, centile curves by age, the
 * planned weight and the body segments. The entry function at the end builds one painter per call,
 * and its paint() sets the margins, draws the frame and picks a chart from the "Modo" label. Each
 * chart first fills in the value range of the shared scale, because the pixel conversions read it,
 * and then draws its curves and the patient's points. The axes come last since they take their
 * range from that same scale. The result tells the caller whether the mode was known and how many
 * patient points the centile charts plotted.
 */
#include "charts/LineChart.h"

#include "charts/ChartContext.h"
#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"
#include "shell/PatientPageState.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Turns day differences into years of age; 19 years come to 6939.75 days.
constexpr double kDiasPorAnyo = 365.25;

// TColor keeps red in its low byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of the
// TColor32 values passed to Argb().
QColor Platform(TColor colour, int alpha = 255)
{
    QColor c = ColorToQColor(colour);
    c.setAlpha(alpha);
    return c;
}

// The top byte is the opacity and red comes before blue: 0x60FF0000 is a red with opacity 96 out
// of 255.
QColor Argb(TColor32 colour)
{
    return Color32ToQColor(colour);
}

// The painter of one call: the context, the canvas and the scale state.
class LinePainter
{
public:
    LinePainter(ChartContext& context, Canvas& canvas, LineChartSource& source)
        : c(context), cv(canvas), src(source)
    {
    }

    LineChartResult paint();

private:
    // Sizes in this class are given in design units and pass through the context's scaling, so
    // marks, margins and fonts grow together.
    int EPC(int n) const { return c.EscalaPixeles(n); }
    // X() and Y() mean something only once the current chart has set xmin, xmax, ymin and ymax in
    // the scale.
    int X(double x) const { return s.XAPixel(x); }
    int Y(double y) const { return s.YAPixel(y); }
    bool vivid() const { return c.ColoresVivos(); }
    const PatientPageState& State() const { return c.State(); }

    // A crisp line that includes both end pixels.
    void line(int x1, int y1, int x2, int y2, const QColor& colour)
    {
        // Restores the caller's antialiasing on every way out, so charts can mix line() with
        // smooth drawing.
        CanvasStateSaver keep(cv);
        cv.setAntialiasing(false);
        // A line with no length is painted as one filled pixel, so a single point still shows.
        if (x1 == x2 && y1 == y2) {
            cv.fillRect(QRectF(x1, y1, 1, 1), colour);
            return;
        }
        QPen pen(colour);
        pen.setWidth(1);
        // The square cap adds half a pixel at each end. From x 2 to 6 the pen runs from 2.5 to 6.5
        // and the caps stretch it to 2 and 7, which covers pixels 2 to 6.
        pen.setCapStyle(Qt::SquareCap);
        cv.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5), pen);
    }
    // The size stays in force for later text and text measurements until it is set again or a
    // state saver restores it. The lower bound of 1 is there because Qt accepts only point sizes
    // above zero.
    void setFontSize(int size)
    {
        QFont font = cv.font();
        font.setPointSize(std::max(1, size));
        cv.setFont(font);
    }
    void textCentredOnRow(double x, double row, const QString& text, const QColor& colour)
    {
        cv.drawText(QPointF(x, row - cv.textHeight() / 2), text, colour);
    }
    // Leaves the small font set, so a caller that goes on to write other text must set its own
    // size, as axes() does. The leading space keeps the number off the end of the curve.
    void curveLabel(int x, int y, int centil, const QColor& colour)
    {
        setFontSize(EPC(6));
        const QString text = u' ' + QString::number(centil);
        cv.drawText(QPointF(x, y - cv.textHeight() / 2), text, colour);
    }
    // A small mark for a reference point that no curve joins.
    void mark(int x, int y, const QColor& colour)
    {
        const int e = EPC(2);
        CanvasStateSaver keep(cv);
        cv.setAntialiasing(true);
        cv.fillEllipse(QRectF(x - e, y - e, 2 * e, 2 * e), colour);
    }

    void frame(bool box);
    void axes(bool trends, bool segments, const QString& modo, int rows);
    bool trends();
    void percentiles(const PercentileMode& mode);
    // The curve painters return the number of curve segments they drew.
    int growthCurve(const QString& column, int centil, const QColor& colour, bool label);
    void bodyFatCurves();
    int muscleCurves(const QString& modo);
    void sinCurvasDeReferencia();
    void legMuscle();
    int pintarPuntosPaciente(const QString& item);
    bool plannedWeight();
    void segments();
    void legendSwatch(int textLeft, const QColor& fill, const QColor& edge);

    ChartContext& c;
    Canvas& cv;
    LineChartSource& src;
    // Shared by all the painters: paint() fills in the size and margins, and the chosen chart
    // fills in the value range and label step.
    LineChartScale s;
    LineChartResult result;
    // Set by trends() and read by paint() for the "Visita n" label; it stays 0 for the other
    // charts.
    int trendRows = 0;
    QColor textColour;
};

void LinePainter::frame(bool box)
{
    const QColor colour = Argb(0x8000007F);
    // These are the plot's edge pixels, and line() paints both ends, so the corners close without
    // a gap.
    const int l = s.left, r = s.W - s.right, t = s.top, b = s.H - s.bottom;
    if (box) {
        line(l, t, l, b, colour);
        line(r, t, r, b, colour);
        line(l, t, r, t, colour);
        line(l, b, r, b, colour);
    } else {
        line(l, t, l, b, colour);
        line(l, b, r, b, colour);
    }
}

void LinePainter::axes(bool trendChart, bool segmentChart, const QString& modo, int rows)
{
    // Needed here because the curve labels may have left a smaller font behind.
    setFontSize(EPC(8));
    const QColor tick = Argb(0x80000000);
    const int base = s.H - s.bottom;
    const bool lms = modo.compare(QStringLiteral("LMS"), Qt::CaseInsensitive) == 0;
    const bool pdo = modo.compare(QStringLiteral("PdoEvo"), Qt::CaseInsensitive) == 0;
    // Rounding inwards keeps ticks to whole values inside the range. A plan of 8 weeks has xmax
    // 8.99, so the last tick is 8; a trend chart without visits has xmax -1 and gets no tick.
    const int first = int(std::ceil(s.xmin));
    const int last = int(std::floor(s.xmax));
    // The segment chart gets no horizontal ticks because segments() writes the body part names
    // there itself.
    for (int i = first; i <= last && !segmentChart; ++i) {
        const int x = X(i);
        line(x, base, x, base + 4, tick);
        // Only the first and last visits are named, aligned towards the inside of the chart so
        // that the texts stay near the frame.
        if (trendChart) {
            const double n = cv.textWidth(QStringLiteral("n"));
            if (i == first)
                cv.drawText(QPointF(x - n, base + 5), QStringLiteral("Visita 1"), textColour);
            if (i == last) {
                const QString text = QStringLiteral("Visita ") + QString::number(rows);
                cv.drawText(QPointF(x + n - cv.textWidth(text), base + 5), text, textColour);
            }
            continue;
        }
        // The leg muscle axis counts decades, so 4 is written as 40. The plan names each week
        // except week 0, and the remaining charts label even values only.
        QString text;
        if (lms)
            text = QString::number(i * 10);
        else if (pdo)
            text = i == 0 ? QString() : c.Tra(QStringLiteral("Sem.")) + QString::number(i);
        else if (i % 2 == 0)
            text = QString::number(i);
        if (!text.isEmpty())
            cv.drawText(QPointF(x - cv.textWidth(text) / 2, base + 5), text, textColour);
    }
    // Trend charts get no value scale here; trends() marks the first value itself when a single
    // series is shown.
    if (trendChart)
        return;
    // The lower bound keeps the remainder below from dividing by zero when a mode gives no step.
    const int step = std::max(1, s.labelStep);
    // Only multiples of the step are labelled: a range of 0 to 100 with step 20 gives 0, 20, 40,
    // 60, 80 and 100.
    for (int v = int(std::ceil(s.ymin)); v <= int(std::floor(s.ymax)); ++v) {
        if (v % step != 0)
            continue;
        const int y = Y(v);
        line(s.left - 4, y, s.left, y, tick);
        const QString text = QString::number(v);
        textCentredOnRow(s.left - 8 - cv.textWidth(text), y, text, textColour);
    }
}

// The trend charts: one series, or the six stacked ("Mixto").
bool LinePainter::trends()
{
    const QString valor = c.LabelValue(QStringLiteral("Valor"));
    const TrendSelection sel = SelectTrendSeries(valor);
    // Returning false makes paint() report the mode as unknown and leave out the axes, so only the
    // frame remains.
    if (!sel.valid()) {
        // A definition fault of the page: reported once, not at every paint.
        static QSet<QString> reported;
        // The set is static and keyed by the label's value, so it outlives this painter and
        // repaints stay quiet.
        if (!reported.contains(valor)) {
            reported.insert(valor);
            qWarning().noquote() << QStringLiteral("Gráfico de tendencias: serie desconocida \"%1\" en %2")
                                        .arg(valor, c.ElementName());
        }
        return false;
    }
    const std::vector<TrendVisit> visits = src.Tendencias();
    // Visit r sits at position r - 1, so 5 visits span 0 to 4. The member must be set before
    // paint() calls axes().
    trendRows = int(visits.size());
    const TrendRange range = TrendRangePass(visits, sel);
    s.xmin = 0;
    s.xmax = trendRows - 1;
    s.ymin = range.ymin;
    s.ymax = range.ymax;

    // Weight grey, fat red, muscle green towards red, water blue,
    // extracellular water a darker blue, phase angle magenta.
    static const TColor colours[6] = {0x808080,
                                      0x0000FF,
                                      TColor(MixColor(0x008000, 30, 0x0000FF)),
                                      0xFF8000,
                                      TColor(MixColor(0xFF8000, 30, 0x000000)),
                                      0xFF00FF};
    const QColor page = c.PageColour();
    // One pixel above the bottom frame line, so the areas do not paint over it.
    const int base = s.H - s.bottom - 1;
    const int e = EPC(2);
    for (const int j : sel.series) {
        // Series numbers start at 1: the offsets are indexed by the number itself, while colours
        // and names use j - 1. In the stacked chart a series without an offset has no band and is
        // passed over.
        if (sel.mixto && !range.offset[size_t(j)])
            continue;
        const int offset = sel.mixto ? *range.offset[size_t(j)] : 0;
        const TColor serie = colours[j - 1];
        const QColor fill = MixColor(ColorToQColor(serie), vivid() ? 60 : 80, page);
        const QColor edge = MixColor(ColorToQColor(serie), 30, page);
        const QString name = TrendSeriesNames()[j - 1];
        QString display = src.NombreSerie(name);
        display = c.Tra(display);
        // The area under each run of visits with a value: the trapezoids
        // under its segments, filled as one polygon and outlined with the
        // vertical edge at every visit. A run that follows a missing value
        // starts with a vertical edge; a run of the first visit alone draws
        // nothing.
        QPolygonF run;
        // Kept apart from the run because flush() must know whether a lone point is the first
        // visit.
        bool runFromFirst = false;
        // Closes the current run and empties it. It is called at each missing value and once more
        // after the loop.
        const auto flush = [&] {
            if (run.isEmpty() || (run.size() == 1 && runFromFirst)) {
                run.clear();
                return;
            }
            QPolygonF area = run;
            // Walking back along the base turns the run into a closed outline: 3 visits give 6
            // corners, and a lone visit gives a point and its foot, which is just a vertical edge.
            for (qsizetype i = run.size() - 1; i >= 0; --i)
                area << QPointF(run[i].x(), base);
            CanvasStateSaver keep(cv);
            cv.setAntialiasing(true);
            if (run.size() == 1) {
                cv.strokePolyline(area, QPen(edge), false);
            } else {
                cv.fillPolygon(area, fill, Qt::WindingFill);
                cv.strokePolyline(area, QPen(edge), true);
                // Inner visits only, since the closed outline already draws the edges of the first
                // and last one.
                for (qsizetype i = 1; i + 1 < run.size(); ++i)
                    cv.drawLine(run[i], QPointF(run[i].x(), base), QPen(edge));
            }
            run.clear();
        };
        for (int r = 1; r <= trendRows; ++r) {
            const TrendVisit& visit = visits[size_t(r - 1)];
            double k = TrendValue(visit, j, sel.mixto);
            // Zero means the visit has no value for this series. With values at visits 1, 2 and 4
            // only, the runs are 1 to 2, drawn as an area, and 4 alone, drawn as a vertical edge.
            const bool missing = k == 0;
            // A real value is moved into its band and rounded to two decimals: 72.3456 with offset
            // 40 becomes 32.35.
            if (missing)
                k = s.ymin;
            else
                k = std::round((k - offset) * 100) / 100;
            const QPoint point(X(r - 1), Y(k));
            if (missing) {
                flush();
                continue;
            }
            // Must be noted before the point is added, while the run is still empty.
            if (run.isEmpty())
                runFromFirst = r == 1;
            // The first visit's edge sits one pixel right of the frame.
            run << QPointF(r == 1 ? point.x() + 1 : point.x(), point.y());
            QStringList hint;
            hint << c.Tra(QStringLiteral("Visita")) + u' ' + QString::number(r) + QStringLiteral(" (")
                        + FormatDateTime(Regional::ShortDateFormat, visit.fecha) + u')';
            // The stacked chart plots scaled and shifted values, so the hint undoes both steps,
            // the offset first and then the factor, to show the value in its own unit.
            const double shown = sel.mixto ? (k + offset) / TrendFactor(j, true) : k;
            hint << display + QStringLiteral(" = ") + FormatFloat(QStringLiteral("0.00"), shown);
            if (!sel.mixto)
                hint << c.Tra(QStringLiteral("Diferencia")) + QStringLiteral(" = ")
                            + FormatFloat(QStringLiteral("+0.00;-0.00"), k - range.first);
            // Both corners belong to the rectangle, so the hover zone is 4 * e + 1 pixels wide: 9
            // pixels when e is 2. It is larger than the drawing needs, to be easy to hit.
            c.AgregaZona(QRect(QPoint(point.x() - 2 * e, point.y() - 2 * e), QPoint(point.x() + 2 * e, point.y() + 2 * e)),
                         c.LocalTabOrder(), -1, hint.join(QStringLiteral("\r\n")));
        }
        // A run that reaches the last visit has no missing value after it to close it.
        flush();
    }
    // The reference line marks the first value, the one the "Diferencia" in the hints is measured
    // from. Stacked series share no such level, so they get none.
    if (!sel.mixto) {
        const int y = Y(range.first);
        line(s.left - 4, y, s.left, y, Argb(0x80000000));
        line(s.left, y, s.W - s.right, y, Argb(0x1000007F));
    }
    return true;
}

// One centile curve of the growth table: a line joins two rows only where
// the table has both neighbouring ages; a row no line reaches is marked.
int LinePainter::growthCurve(const QString& column, int centil, const QColor& colour, bool label)
{
    int segments = 0;
    // The reference tables code men as 1 and women as 2; the other curve painters use the same
    // key.
    const int sexo = State().Ficha_EsMasculino ? 1 : 2;
    struct Pt
    {
        int meses;
        QPoint p;
    };
    std::vector<Pt> points;
    for (const GrowthRow& row : src.Referencias().growth) {
        if (row.tipo != 1 || row.sexo != sexo)
            continue;
        // A row without this column adds no point, so the gap it leaves is judged by the ages of
        // the points on either side.
        const auto it = row.values.constFind(column);
        if (it == row.values.constEnd())
            continue;
        // The table counts months and the axis years: 30 months lie at 2.5. Points keep the
        // table's order, so the joins below rely on rows sorted by age.
        points.push_back({row.meses, QPoint(X(row.meses / 12.0), Y(*it))});
    }
    CanvasStateSaver keep(cv);
    cv.setAntialiasing(true);
    for (size_t i = 0; i < points.size(); ++i) {
        // Besides neighbouring ages, a segment needs its start right of pixel 0 and its end
        // further right than its start.
        const bool joinedBefore = i > 0 && GrowthAgesAdjacent(points[i - 1].meses, points[i].meses)
                                  && points[i - 1].p.x() > 0 && points[i - 1].p.x() < points[i].p.x();
        const bool joinedAfter = i + 1 < points.size() && GrowthAgesAdjacent(points[i].meses, points[i + 1].meses);
        if (joinedBefore) {
            cv.drawLine(points[i - 1].p, points[i].p, QPen(colour));
            ++segments;
        }
        if (!joinedBefore && !joinedAfter)
            mark(points[i].p.x(), points[i].p.y(), colour);
    }
    // The label goes at the last point the table gave, which need not be the right edge of the
    // chart.
    if (label && !points.empty())
        curveLabel(points.back().p.x(), points.back().p.y(), centil, colour);
    return segments;
}

// Said on the chart when its reference table holds no two neighbouring ages:
// the marks are single reference values, not curves.
void LinePainter::sinCurvasDeReferencia()
{
    CanvasStateSaver keep(cv);
    setFontSize(EPC(8));
    const QString text = c.Tra(QStringLiteral("Curvas de referencia no instaladas"));
    // Centres the text in the plot; a text wider than the plot starts just inside the left edge
    // instead of running over the axis.
    const double x = s.left + (s.W - s.right - s.left - cv.textWidth(text)) / 2;
    cv.drawText(QPointF(std::max<double>(s.left + 2, x), s.top + 2), text, QColor(0x80, 0x80, 0x80));
}

void LinePainter::bodyFatCurves()
{
    const int sexo = State().Ficha_EsMasculino ? 1 : 2;
    const int alpha = vivid() ? 196 : 96;
    // Paired by position with kBodyFatCentiles, so a change to that list needs a matching change
    // here.
    static const TColor colours[9] = {0x0000FF, 0x0080FF, 0x008000, 0x008000, 0x008000,
                                      0x0080FF, 0x0000FF, 0x0000FF, 0x000000};
    // Holds pointers into the source's reference table, which must stay in place until the curves
    // are drawn.
    std::vector<const BodyFatRow*> rows;
    for (const BodyFatRow& row : src.Referencias().bodyFat)
        if (row.sexo == sexo)
            rows.push_back(&row);
    // The drawing loop compares each row only with the one before it, so the ages must be in
    // order.
    std::sort(rows.begin(), rows.end(), [](const BodyFatRow* a, const BodyFatRow* b) { return a->edad < b->edad; });
    for (size_t k = 0; k < kBodyFatCentiles.size(); ++k) {
        const QColor colour = Platform(colours[k], alpha);
        const int centil = kBodyFatCentiles[k];
        const bool thick = centil == 25 || centil == 75 || centil == 95;
        {
            CanvasStateSaver keep(cv);
            cv.setAntialiasing(true);
            for (size_t i = 1; i < rows.size(); ++i) {
                // A missing age leaves a gap: with rows for 9, 10 and 12, only 9 to 10 is joined.
                if (rows[i]->edad != rows[i - 1]->edad + 1)
                    continue;
                const QPoint a(X(rows[i - 1]->edad), Y(rows[i - 1]->valores[k]));
                const QPoint b(X(rows[i]->edad), Y(rows[i]->valores[k]));
                cv.drawLine(a, b, QPen(colour));
                // A second line one pixel lower makes the curve thicker.
                if (thick)
                    cv.drawLine(a + QPoint(0, 1), b + QPoint(0, 1), QPen(colour));
            }
        }
        // Labels hang on the row for age 18; a table without that row leaves the curves without
        // numbers.
        for (const BodyFatRow* row : rows)
            if (row->edad == 18)
                curveLabel(X(18), Y(row->valores[k]), centil, colour);
    }
}

int LinePainter::muscleCurves(const QString& modo)
{
    int segments = 0;
    const int sexo = State().Ficha_EsMasculino ? 1 : 2;
    const int alpha = vivid() ? 196 : 96;
    const bool allLabels = modo.compare(QStringLiteral("PPmmepor"), Qt::CaseInsensitive) == 0;
    // Entries stay in table order, so a curve needs the rows of one centile to stand together with
    // rising ages.
    std::vector<const MuscleEntry*> entries;
    for (const MuscleEntry& e : src.Referencias().muscle)
        if (e.sexo == sexo && e.modo.compare(modo, Qt::CaseInsensitive) == 0)
            entries.push_back(&e);
    for (size_t i = 0; i < entries.size(); ++i) {
        const MuscleEntry& e = *entries[i];
        // The outer centiles 2 and 98 are red, the middle one green and the rest orange.
        const QColor colour = Platform(e.centil == 2 || e.centil == 98 ? 0x0000FF
                                       : e.centil == 50               ? 0x008000
                                                                      : 0x0080FF,
                                       alpha);
        const QPoint p(X(e.edad), Y(e.valor));
        // A curve joins consecutive ages of one centile only.
        const auto follows = [](const MuscleEntry& a, const MuscleEntry& b) {
            return a.centil == b.centil && std::lround(b.edad) == std::lround(a.edad) + 1;
        };
        // Segments that end at age 5 or below are not drawn, so the first possible one runs from 5
        // to 6.
        const bool joinedBefore = i > 0 && std::lround(e.edad) > 5 && follows(*entries[i - 1], e);
        const bool joinedAfter = i + 1 < entries.size() && follows(e, *entries[i + 1]);
        if (joinedBefore) {
            CanvasStateSaver keep(cv);
            cv.setAntialiasing(true);
            cv.drawLine(QPoint(X(entries[i - 1]->edad), Y(entries[i - 1]->valor)), p, QPen(colour));
            ++segments;
        }
        if (!joinedBefore && !joinedAfter)
            mark(p.x(), p.y(), colour);
        // Outside the mode that labels everything, only the centiles 2, 50 and 98 get a number, at
        // age 18.
        if (std::lround(e.edad) == 18 && (allLabels || e.centil == 2 || e.centil == 50 || e.centil == 98))
            curveLabel(p.x(), p.y(), e.centil, colour);
    }
    // A count of 0 makes percentiles() show the notice about missing reference curves.
    return segments;
}

// The patient's values of a record item by age, newest first, one a day.
int LinePainter::pintarPuntosPaciente(const QString& item)
{
    const PatientPageState& st = State();
    const TDateTime nacimiento = st.Ficha_FechaEnQueNacio;
    const TDateTime desde = nacimiento;
    // Starts at the 19th birthday and moves back with each value found, while the lower bound
    // stays at birth.
    TDateTime hasta = nacimiento + 19 * kDiasPorAnyo;
    const int h = EPC(2);
    int plotted = 0;
    // The counter is only a ceiling on the search; normally the loop ends when no value is left.
    for (int guard = 0; guard < 100000; ++guard) {
        TDateTime fecha = 0;
        const double value = src.BuscaValor(item, desde, hasta, fecha);
        // A date beyond the bound also ends the search, since the bound could then fail to move
        // back.
        if (value == 0 || fecha > hasta)
            break;
        const int x = X((fecha - nacimiento) / kDiasPorAnyo);
        const int y = Y(value);
        // Dropping the time of day lets a record match when it falls on the same day as the
        // selected one.
        const bool selected = std::floor(fecha) == std::floor(st.FechaRegistroSel);
        PintaRectanguloDegradado(cv, x - h, y - h, x + h, y + h, selected ? 0x0000FF : 0x808080,
                                 selected ? 0x0000FF : 0x808080, 128, selected ? 0xFF000000 : 0xFFC0C0C0);
        ++plotted;
        // Steps back one day from the value just plotted: after one at 45000.6 the bound is
        // 44999.6, so another at 45000.2 is passed over.
        hasta = fecha - 1;
    }
    return plotted;
}

void LinePainter::percentiles(const PercentileMode& mode)
{
    const bool man = State().Ficha_EsMasculino;
    // The range must be in place before the switch, because every curve painter converts to pixels
    // at once.
    s.xmin = mode.xmin;
    s.xmax = mode.xmax;
    s.ymin = man ? mode.yminMen : mode.yminWomen;
    s.ymax = man ? mode.ymaxMen : mode.ymaxWomen;
    s.labelStep = mode.labelStep;
    const int alpha = vivid() ? 196 : 96;
    switch (mode.kind) {
    case PercentileKind::Growth: {
        static const int centiles[5] = {3, 25, 50, 75, 97};
        static const TColor colours[5] = {0x0000FF, 0x0080FF, 0x008000, 0x0080FF, 0x0000FF};
        // For this column the curves 25 and 75 are drawn without their numbers.
        const bool height = mode.column == QStringLiteral("LA");
        int segments = 0;
        // Column names join the mode's column and the centile, such as "LA50". Segments are added
        // up over all five curves, so one joined pair anywhere is enough to keep the notice away.
        for (int k = 0; k < 5; ++k)
            segments += growthCurve(mode.column + QString::number(centiles[k]), centiles[k],
                                    Platform(colours[k], alpha), !(height && (centiles[k] == 25 || centiles[k] == 75)));
        if (segments == 0)
            sinCurvasDeReferencia();
        break;
    }
    case PercentileKind::BodyFat:
        bodyFatCurves();
        break;
    case PercentileKind::Muscle:
        if (muscleCurves(mode.modo) == 0)
            sinCurvasDeReferencia();
        break;
    // Returns instead of breaking, because legMuscle() plots the patient's points itself, over
    // other ages and on an axis of decades; the common loop below must not run for it.
    case PercentileKind::LegMuscle:
        legMuscle();
        return;
    }
    for (const QString& item : mode.items)
        result.puntosPaciente += pintarPuntosPaciente(item);
}

void LinePainter::legendSwatch(int textLeft, const QColor& fill, const QColor& edge)
{
    // All sizes come from the current font, so the caller must still have the legend's font set.
    // With text at 200, a space of 4 and a height of 15, the swatch spans x 186 to 195 and y 9 to
    // 17.
    const int J = textLeft - int(cv.textWidth(QStringLiteral(" ")));
    const double w = cv.textWidth(QStringLiteral("  "));
    const double h = cv.textHeight();
    const QRectF r(QPointF(J - std::lround(1.2 * w), std::lround(0.6 * h)),
                   QPointF(J - std::lround(0.1 * w), std::lround(1.15 * h)));
    cv.fillRect(r, fill);
    cv.strokeRect(r, QPen(edge));
}

void LinePainter::legMuscle()
{
    const PatientPageState& st = State();
    const bool man = st.Ficha_EsMasculino;
    const TColor colour = man ? 0xFF0000 : 0x0000FF;
    // Only the women's curve changes with the vivid setting; the men's keeps the same opacity.
    const int alpha = man ? 96 : (vivid() ? 196 : 96);
    // This local name hides the line() method for the rest of the function.
    std::vector<QPoint> line;
    for (const LegMusclePoint& p : src.Referencias().legMuscle)
        if (p.sexo == (man ? 1 : 2))
            line.push_back(QPoint(X(p.decada), Y(p.valor)));
    {
        CanvasStateSaver keep(cv);
        cv.setAntialiasing(true);
        for (size_t i = 1; i < line.size(); ++i)
            cv.drawLine(line[i - 1], line[i], QPen(Platform(colour, alpha)));
    }

    // The patient's values between 20 and 90 years, newest first.
    const TDateTime nacimiento = st.Ficha_FechaEnQueNacio;
    // Here the lower bound is the 20th birthday, so younger records are never asked for.
    const TDateTime desde = nacimiento + 20 * kDiasPorAnyo;
    TDateTime hasta = nacimiento + 90 * kDiasPorAnyo;
    const int h = EPC(3);
    for (int guard = 0; guard < 100000; ++guard) {
        TDateTime fecha = 0;
        const double value = src.BuscaValor(QStringLiteral("LP"), desde, hasta, fecha);
        if (value == 0 || fecha > hasta)
            break;
        // Years are divided by 10 to match the table's decades: an age of 45 lies at 4.5.
        const int x = X((fecha - nacimiento) / kDiasPorAnyo / 10);
        const int y = Y(value);
        const bool selected = std::floor(fecha) == std::floor(st.FechaRegistroSel);
        PintaRectanguloDegradado(cv, x - h, y - h, x + h, y + h, 0x808080, 0x808080, 128,
                                 selected ? 0xFF000000 : 0);
        ++result.puntosPaciente;
        hasta = fecha - 1;
    }

    // Legend.
    setFontSize(EPC(8));
    const QString text = c.Tra(man ? QStringLiteral("Hombres") : QStringLiteral("Mujeres"));
    // Rounding the width up keeps the text from passing the right edge.
    const int left = s.W - int(std::ceil(cv.textWidth(text)));
    cv.drawText(QPointF(left, std::lround(0.4 * cv.textHeight())), text, textColour);
    legendSwatch(left, Platform(colour, vivid() ? 150 : 50), Platform(colour, vivid() ? 200 : 100));
}

// The planned-weight chart; false when the plan has no weeks (the chart
// keeps its bare frame).
bool LinePainter::plannedWeight()
{
    const PatientPageState& st = State();
    const PlannedWeight plan = ReadPlannedWeight(st.RegPlanDeObjetivos);
    s.labelStep = 1;
    s.xmin = 0;
    // The 0.99 leaves almost a week of room for the labels after the last point without adding a
    // tick for another week.
    s.xmax = plan.semanas + 0.99;
    setFontSize(EPC(8));
    // Without weeks there is no last weight to place and no value range, so the function must
    // leave before either is used.
    const int n = int(plan.evolucion.size());
    if (n == 0)
        return false;
    double ymin = 0, ymax = 0;
    PlannedWeightRange(plan, ymin, ymax);

    // The weights measured since the plan began, newest first, one a day.
    struct Measured
    {
        TDateTime dia;
        double peso;
    };
    std::vector<Measured> measured;
    // A plan without a date gives 0 here and skips the search; the plan itself is still drawn.
    const TDateTime inicio = std::floor(plan.fecha);
    if (inicio > 0) {
        // The search covers the weeks of the plan only: 8 weeks end 56 days after the start.
        TDateTime hasta = inicio + 7.0 * n;
        for (int guard = 0; guard < 100000; ++guard) {
            TDateTime fecha = 0;
            const double peso = src.BuscaValor(QStringLiteral("Peso"), inicio, hasta, fecha);
            if (!(peso > 0))
                break;
            const TDateTime dia = std::floor(fecha);
            measured.push_back({dia, peso});
            // Measured weights widen the range, so a patient far off the plan still fits in the
            // chart.
            ymin = std::min(ymin, peso);
            ymax = std::max(ymax, peso);
            hasta = dia - 1;
        }
    }
    // A tenth of the span is left free above and below: weights from 70 to 80 give a scale from 69
    // to 81. The margin is worked out before the conversion to the displayed unit.
    const double d = ymax - ymin;
    s.ymin = src.PesoParaMostrar(ymin - 0.1 * d);
    s.ymax = src.PesoParaMostrar(ymax + 0.1 * d);

    const int r = EPC(4);
    const bool perdida = plan.perdida();
    const double last = src.PesoParaMostrar(plan.evolucion.back());
    const int bandCentre = Y(last);
    const double inicial = src.PesoParaMostrar(plan.pesoInicial);

    CanvasStateSaver keep(cv);
    // Reference rates.
    const QColor orange = Argb(0x60FF8000);
    for (int k = 0; k <= 4; ++k) {
        // The weekly rate goes through the same conversion as a weight, so adding it up is right
        // only while that conversion is a plain factor with no constant part.
        const double rate = src.PesoParaMostrar(PlannedWeightRate(k, perdida));
        double previous = inicial;
        for (int j = 1; j <= n; ++j) {
            const double value = previous + rate;
            const int x = X(j), y = Y(value);
            line(X(j - 1), Y(previous), x, y, orange);
            line(x, y - r, x, y + r, orange);
            // The label is left out when the line ends within 2 * r pixels of the plan's last
            // weight, where it would run into that weight's own text.
            if (j == n && (y < bandCentre - 2 * r || y > bandCentre + 2 * r)) {
                const QString label = PlannedWeightRateLabel(PlannedWeightRate(k, perdida),
                                                             c.Tra(QStringLiteral("0.00 kg\".\"/s\".\"")));
                cv.setAntialiasing(true);
                textCentredOnRow(x + cv.textWidth(QStringLiteral("i")), y, label, Argb(0xFFFF8000));
            }
            previous = value;
        }
    }
    // The plan.
    const QColor red = Argb(0x60FF0000);
    double previous = inicial;
    const QString unit = c.Tra(QStringLiteral("kg"));
    // Entry j - 1 of the plan is the weight at the end of week j; week 0 is the starting weight.
    for (int j = 1; j <= n; ++j) {
        const double value = src.PesoParaMostrar(plan.evolucion[size_t(j - 1)]);
        const int x = X(j), y = Y(value);
        line(X(j - 1), Y(previous), x, y, red);
        // Drawn again one pixel lower, and the square below one pixel down and right, to make the
        // plan stand out from the reference lines.
        line(X(j - 1), Y(previous) + 1, x, y + 1, red);
        cv.setAntialiasing(false);
        cv.strokeRect(QRectF(x - r + 0.5, y - r + 0.5, 2 * r + 1, 2 * r + 1), QPen(red));
        cv.strokeRect(QRectF(x - r + 1.5, y - r + 1.5, 2 * r + 1, 2 * r + 1), QPen(red));
        cv.setAntialiasing(true);
        textCentredOnRow(x + r + EPC(6), y,
                         FormatFloat(QStringLiteral("0.00"), plan.evolucion[size_t(j - 1)]) + u' ' + unit,
                         QColor(0, 0, 0, 164));
        previous = value;
    }
    // The measured weights, oldest first.
    const QColor blue = Argb(0x600000FF);
    // The measured line starts at the plan's initial weight in week 0, whatever the first
    // measurement was.
    QPoint from(X(0), Y(inicial));
    // The search collected the weights newest first, so the walk runs backwards to join them in
    // time order.
    for (auto it = measured.rbegin(); it != measured.rend(); ++it) {
        // Days become weeks: a weight taken 10 days after the start lies at about 1.43.
        const QPoint to(X((it->dia - inicio) / 7.0), Y(src.PesoParaMostrar(it->peso)));
        line(from.x(), from.y(), to.x(), to.y(), blue);
        cv.setAntialiasing(true);
        cv.strokeEllipse(QRectF(to.x() - r, to.y() - r, 2 * r, 2 * r), QPen(blue));
        from = to;
    }

    // Legend at the top right, entries right to left.
    const double t = std::lround(0.4 * cv.textHeight());
    const QString sep = QStringLiteral("    ");
    double right = s.W;
    const QColor light = Palette().ColorFondo.isValid() ? Palette().ColorFondo : QColor(Qt::white);
    // Writes a text that ends at "right", moves "right" beyond a gap, and returns the spot one
    // space left of the text where its marker ends. After drawing the marker the caller sets
    // "right" again, so the next entry clears the marker too.
    const auto entry = [&](const QString& text, const QColor& colour) {
        const double left = right - cv.textWidth(text);
        cv.drawText(QPointF(left, t), text, colour);
        right = left - cv.textWidth(sep);
        return left - cv.textWidth(QStringLiteral(" "));
    };
    // "Plan": a square marker.
    double m = entry(c.Tra(QStringLiteral("Plan")), MixColor(QColor(Qt::red), 30, light));
    cv.setAntialiasing(false);
    const QColor planMark = Argb(0xC4FF0000);
    cv.strokeRect(QRectF(m - 2 * r + 0.5, std::lround(1.5 * t) + 0.5, 2 * r, 2 * r), QPen(planMark));
    cv.strokeRect(QRectF(m - 2 * r + 1.5, std::lround(1.5 * t) + 1.5, 2 * r, 2 * r), QPen(planMark));
    right = m - 2 * r - cv.textWidth(sep);
    // "Referencias": a line with a tick.
    m = entry(c.Tra(QStringLiteral("Referencias")), ColorToQColor(0x0080FF));
    const QColor refMark = Argb(0xC4FF8000);
    // The line runs through the middle of the tick, which is 2 * r high.
    const int row = int(std::lround(1.6 * t + r));
    line(int(m - 2 * r), row, int(m), row, refMark);
    line(int(m - r), int(std::lround(1.6 * t)), int(m - r), int(std::lround(1.6 * t + 2 * r)), refMark);
    right = m - 2 * r - cv.textWidth(sep);
    // "Peso Real": a circle.
    m = entry(c.Tra(QStringLiteral("Peso Real")), MixColor(QColor(Qt::blue), 30, light));
    cv.setAntialiasing(true);
    cv.strokeEllipse(QRectF(m - 2 * r, 1.5 * t, 2 * r, 2 * r), QPen(Argb(0x8E0000FF)));
    return true;
}

void LinePainter::segments()
{
    const PatientPageState& st = State();
    s.xmin = 0;
    // The 21 positions hold five groups of four, one per body part; the bars sit at the positions
    // SegmentBarAt() accepts.
    s.xmax = 20;
    s.ymin = 0;
    s.ymax = 100;
    s.labelStep = 20;
    static const TColor kinds[3] = {0x0000FF, 0x0080FF, 0xFF0000}; // fat, muscle, water
    static const char* const names[5] = {"Brazo Derecho", "Pierna Derecha", "Tronco", "Pierna Izquierda",
                                         "Brazo Izquierdo"};
    setFontSize(EPC(8));

    // Legend: water, muscle, fat from right to left (fat only for InBody).
    const QString items[3] = {QStringLiteral("Agua"), src.NombreMasaMuscular(), QStringLiteral("Masa Grasa")};
    const TColor itemColours[3] = {0xFF0000, 0x0080FF, 0x0000FF};
    double right = s.W;
    for (int j = 0; j < 3; ++j) {
        // InBody records show fat alone, so the legend drops water and muscle.
        if (st.EsInBody && j != 2)
            continue;
        const QString text = c.Tra(items[j]);
        const int left = int(std::lround(right - cv.textWidth(text)));
        cv.drawText(QPointF(left, std::lround(0.4 * cv.textHeight())), text, textColour);
        legendSwatch(left, Platform(itemColours[j], vivid() ? 150 : 50), Platform(itemColours[j], vivid() ? 200 : 100));
        // The next entry ends four spaces left of this one's swatch.
        right = left - cv.textWidth(QStringLiteral(" ")) - std::lround(1.2 * cv.textWidth(QStringLiteral("  ")))
                - cv.textWidth(QStringLiteral("    "));
    }

    for (int i = 0; i <= 20; ++i) {
        const int x = X(i);
        QString prefix;
        int kind = 0;
        if (SegmentBarAt(i, prefix, kind)) {
            const double k = SegmentValue(st.RegBioimpedancia, prefix, kind, st.EsInBody);
            // Values of 0 or less, or of 100 and more, draw neither a bar nor a label.
            if (k > 0 && k < 100) {
                // Bars are 0.8 positions wide, so the one at 3 runs from 2.6 to 3.4 and leaves a
                // gap to its neighbour.
                const QRectF bar(QPointF(X(i - 0.4), Y(k)), QPointF(X(i + 0.4), Y(0)));
                cv.fillRect(bar, Platform(kinds[kind], vivid() ? 140 : 40));
                cv.strokeRect(bar, QPen(Platform(kinds[kind], vivid() ? 200 : 100)));
                const QString label = FormatFloat(QStringLiteral("0%"), k);
                cv.drawText(QPointF(x - 0.45 * cv.textWidth(label), bar.top() - cv.textHeight()), label, textColour);
            }
        }
        // Positions 2, 6, 10, 14 and 18 are the middles of the groups, and i / 4 turns them into
        // names 0 to 4.
        if (i % 4 == 2) {
            const QString name = c.Tra(QString::fromUtf8(names[i / 4]));
            cv.drawText(QPointF(x - cv.textWidth(name) / 2, s.H - s.bottom + 5), name, textColour);
        }
    }
}

LineChartResult LinePainter::paint()
{
    const QSize size = c.Size();
    s.W = size.width();
    s.H = size.height();
    s.left = EPC(30);
    s.right = EPC(15);
    s.top = EPC(30);
    s.bottom = EPC(20);
    // Must be set before any chart runs, since legends and labels use it.
    textColour = c.ColorTexto();
    const QString modo = c.LabelValue(QStringLiteral("Modo"));
    const bool trendChart = modo.compare(QStringLiteral("Tendencias"), Qt::CaseInsensitive) == 0;
    // Drawn before the mode is resolved, so an unknown mode or an empty plan still shows its
    // frame.
    frame(trendChart);

    bool drawAxes = true;
    bool segmentChart = false;
    if (trendChart) {
        // A known trend mode with an unknown series counts as unknown in the result.
        result.modoConocido = trends();
        drawAxes = result.modoConocido;
    } else if (const PercentileMode* mode = FindPercentileMode(modo)) {
        result.modoConocido = true;
        percentiles(*mode);
    } else if (modo.compare(QStringLiteral("seg"), Qt::CaseInsensitive) == 0) {
        result.modoConocido = true;
        segmentChart = true;
        segments();
    } else if (modo.compare(QStringLiteral("PdoEvo"), Qt::CaseInsensitive) == 0) {
        result.modoConocido = true;
        // An empty plan drops the axes but still counts as a known mode.
        drawAxes = plannedWeight();
    } else {
        drawAxes = false;
    }
    // The axes need the range that the chosen chart has just set, so they cannot be drawn earlier.
    if (drawAxes)
        axes(trendChart, segmentChart, modo, trendRows);
    return result;
}

} // namespace

LineChartResult PintarGraficoLineas(ChartContext& context, Canvas& canvas, LineChartSource& source)
{
    // The painter changes the font and antialiasing along the way; this gives the canvas back to
    // the caller as it was.
    CanvasStateSaver keep(canvas);
    LinePainter painter(context, canvas, source);
    return painter.paint();
}
