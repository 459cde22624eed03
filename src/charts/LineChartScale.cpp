/*
 * Does the arithmetic of the line charts without painting: value to pixel, stacking and range of
 * the trends, settings of the percentile charts, the planned-weight range and the segment shares.
 * For a trend, the selection gives series numbers, and the range pass turns the visits into
 * offsets and bounds. Series are numbered from 1 while the arrays start at 0, and a value of 0
 * means missing throughout the trend code. The functions keep no state besides constant lists
 * built on first use.
 */
#include "charts/LineChartScale.h"

#include "core/NumberText.h"
#include "core/RecordText.h"

#include <algorithm>
#include <cmath>

// With W 400, left 40, right 10 and a range of 0 to 18, x = 9 gives 350 / 18 * 9 + 40 = 215.
// Nothing is clamped: an x outside the range lands outside the plot.
int LineChartScale::XAPixel(double x) const
{
    const double factor = SafeDiv(double(W - left - right), xmax - xmin);
    return int(std::lround(factor * (x - xmin) + left));
}

// Rows count downwards, so the height is subtracted from the bottom edge. With H 300, top 20,
// bottom 30 and a range of 0 to 100, y = 40 gives 270 - 2.5 * 40 = 170.
int LineChartScale::YAPixel(double y) const
{
    const double factor = SafeDiv(double(H - bottom - top), ymax - ymin);
    return int(std::lround((H - bottom) - factor * (y - ymin)));
}

// The position is the series number minus one, and must match the order of `TrendVisit::valores`.
const QStringList& TrendSeriesNames()
{
    static const QStringList names{QStringLiteral("Peso"), QStringLiteral("MG"),  QStringLiteral("MasaMuscular"),
                                   QStringLiteral("ACT"),  QStringLiteral("AEC"), QStringLiteral("AF50")};
    return names;
}

// The name is compared with case. An unknown one leaves `series` empty, which `valid` reports.
TrendSelection SelectTrendSeries(const QString& valor)
{
    TrendSelection s;
    const QString name = PipeItem(valor, 1);
    if (name == QStringLiteral("Mixto")) {
        s.mixto = true;
        s.series = {1, 2, 3, 4, 5, 6};
        return s;
    }
    const int index = int(TrendSeriesNames().indexOf(name));
    if (index >= 0)
        s.series = {index + 1};
    return s;
}

double TrendFactor(int j, bool mixto)
{
    if (!mixto)
        return 1;
    if (j == 5)
        return 10;
    if (j == 6)
        return 5;
    return 1;
}

double TrendValue(const TrendVisit& visit, int j, bool mixto)
{
    // The range pass asks for series j - 1, which is 0 for the first series; answering 0 makes
    // that read as "no value".
    if (j < 1 || j > 6)
        return 0;
    return visit.valores[size_t(j - 1)] * TrendFactor(j, mixto);
}

// Series must come in rising order, because an offset builds on that of the series before. A
// series that shares no visit with its predecessor gets no offset, and then neither do the ones
// after it.
TrendRange TrendRangePass(const std::vector<TrendVisit>& visits, const TrendSelection& selection)
{
    TrendRange r;
    double ymin = 999;
    double ymax = 0;
    if (selection.mixto)
        r.offset[1] = 0;
    for (const int j : selection.series) {
        for (const TrendVisit& visit : visits) {
            double k = TrendValue(visit, j, selection.mixto);
            const double n = TrendValue(visit, j - 1, selection.mixto);
            // Taken before any offset. It serves as the range when nothing could be placed, as in
            // a stacked chart whose visits have no weight.
            if (r.first == 0)
                r.first = k;
            if (k == 0)
                continue;
            if (selection.mixto) {
                if (j > 1 && n != 0 && r.offset[size_t(j - 1)]) {
                    const int previous = *r.offset[size_t(j - 1)];
                    // An offset is subtracted from the value and is raised whenever a visit brings
                    // the two curves too close. Weight 70 and fat 20 give 20 - 70 + 0 + 5 = -45,
                    // so fat shows at 65. A later visit with 69 and 22 would show 67, so the
                    // offset becomes -42 and fat shows at 64.
                    if (!r.offset[size_t(j)] || n - previous < k - *r.offset[size_t(j)] + 5)
                        r.offset[size_t(j)] = int(std::lround(k - n + previous + 5));
                }
                if (!r.offset[size_t(j)])
                    continue;
                k -= *r.offset[size_t(j)];
            }
            ymax = std::max(ymax, k);
            ymin = std::min(ymin, k);
            r.hasValues = true;
        }
    }
    if (!r.hasValues) {
        ymin = r.first;
        ymax = r.first;
    }
    // An empty range would put every value on the lower bound, where it
    // reads as missing: a stable value is shown in the middle instead.
    if (ymax - ymin <= 0) {
        ymin -= 1;
        ymax += 1;
    }
    // A stable 70 arrives here as 69 to 71 and leaves as 68.8 to 71.2.
    const double d = ymax - ymin;
    r.ymax = ymax + 0.1 * d;
    r.ymin = ymin - 0.1 * d;
    return r;
}

// The initialisers follow the field order of `PercentileMode`: x range, men's y range, women's y
// range, label step, items. For "PPMasaGrasa" that is 8 to 33 for men and 10 to 40 for women. The
// column prefix is empty for the kinds not drawn from the growth table.
const std::vector<PercentileMode>& PercentileModes()
{
    using K = PercentileKind;
    static const std::vector<PercentileMode> modes{
        {QStringLiteral("PPPeso"), K::Growth, QStringLiteral("PP"), 0, 18, 0, 100, 0, 100, 20, {QStringLiteral("Peso")}},
        {QStringLiteral("PPAltura"), K::Growth, QStringLiteral("LA"), 0, 18, 40, 200, 40, 200, 25,
         {QStringLiteral("Altura")}},
        {QStringLiteral("PPimc"), K::Growth, QStringLiteral("BMI"), 0, 18, 10, 30, 10, 30, 5, {QStringLiteral("IMC")}},
        {QStringLiteral("PPpbrazo"), K::Growth, QStringLiteral("PB"), 0, 18, 8, 35, 8, 35, 5,
         {QStringLiteral("PerimetroBrazo"), QStringLiteral("Brazo")}},
        {QStringLiteral("PPpTri"), K::Growth, QStringLiteral("PT"), 0, 18, 3, 33, 3, 33, 5,
         {QStringLiteral("PliegueTriceps")}},
        {QStringLiteral("PPpSub"), K::Growth, QStringLiteral("PS"), 0, 18, 0, 28, 0, 28, 5,
         {QStringLiteral("PliegueSubescapular")}},
        {QStringLiteral("PPMasaGrasa"), K::BodyFat, QString(), 5, 18, 8, 33, 10, 40, 10, {QStringLiteral("PorFat")}},
        {QStringLiteral("PPmme"), K::Muscle, QString(), 5, 18, 0, 35, 0, 25, 10, {QStringLiteral("SMM")}},
        {QStringLiteral("PPmmepor"), K::Muscle, QString(), 5, 18, 20, 43, 20, 38, 10, {QStringLiteral("SMMpor")}},
        {QStringLiteral("PPmmeffm"), K::Muscle, QString(), 5, 18, 25, 50, 25, 50, 10, {QStringLiteral("SMMFFMpor")}},
        {QStringLiteral("PPffm"), K::Muscle, QString(), 5, 18, 50, 95, 50, 90, 10, {QStringLiteral("MLGRatio")}},
        {QStringLiteral("LMS"), K::LegMuscle, QString(), 2, 9, 60, 120, 60, 120, 20, {QStringLiteral("LP")}},
    };
    return modes;
}

// The pointer leads into the static list, so it stays valid and must not be deleted.
const PercentileMode* FindPercentileMode(const QString& modo)
{
    for (const PercentileMode& m : PercentileModes())
        if (m.modo.compare(modo, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

PlannedWeight ReadPlannedWeight(const QString& regPlan)
{
    PlannedWeight p;
    p.semanas = int(GetRegImporte(regPlan, QStringLiteral("SemanasPlan")));
    p.pesoInicial = GetRegImporte(regPlan, QStringLiteral("PesoInicial"));
    p.fecha = GetRegImporte(regPlan, QStringLiteral("Fecha"));
    QString evolucion = GetRegStr(regPlan, QStringLiteral("EvolucionPlan"));
    // The weekly weights are nested in a "|"-separated record and so use "~" between themselves;
    // they are converted here so that the pipe helpers can split them.
    evolucion.replace(u'~', u'|');
    const int n = evolucion.isEmpty() ? 0 : PipeCount(evolucion);
    // Empty items are stored too, so that entry i - 1 remains week i even after a gap.
    for (int i = 1; i <= n; ++i)
        p.evolucion.push_back(PipeItemFloat(evolucion, i));
    // A trailing separator leaves an empty last item, which is no week.
    while (!p.evolucion.empty() && PipeItem(evolucion, int(p.evolucion.size())).trimmed().isEmpty())
        p.evolucion.pop_back();
    return p;
}

// The 1.1 is `PlannedWeightRate` at k = 4, so the two must change together. A plan from 80 to 76
// in 10 weekly entries gives min(76, 80 - 11) = 69 to 80. Equal start and end weights count as a
// gain, as in `perdida`.
void PlannedWeightRange(const PlannedWeight& plan, double& ymin, double& ymax)
{
    if (plan.evolucion.empty()) {
        ymin = ymax = plan.pesoInicial;
        return;
    }
    const double last = plan.evolucion.back();
    const double n = double(plan.evolucion.size());
    if (plan.pesoInicial > last) {
        ymin = last;
        ymax = plan.pesoInicial;
        ymin = std::min(ymin, plan.pesoInicial - 1.1 * n);
    } else {
        ymin = plan.pesoInicial;
        ymax = last;
        ymax = std::max(ymax, plan.pesoInicial + 1.1 * n);
    }
}

double PlannedWeightRate(int k, bool perdida)
{
    const double rate = 0.5 + 0.15 * k;
    return perdida ? -rate : rate;
}

QString PlannedWeightRateLabel(double rate, const QString& unitFormat)
{
    // The sign is literal text in the two sections, the second being for negative rates.
    // `unitFormat` goes into both, so it must not contain a semicolon itself.
    return FormatFloat(QStringLiteral(" +") + unitFormat + QStringLiteral("; -") + unitFormat, rate);
}

// Columns come in groups of four, the multiples of 4 being gaps. Column 7 gives 7 / 4 = 1, "rl",
// and 7 % 4 - 1 = 2, water. On false, `prefix` and `kind` are left untouched.
bool SegmentBarAt(int i, QString& prefix, int& kind)
{
    static const char* const prefixes[] = {"ra", "rl", "tr", "ll", "la"};
    if (i < 1 || i > 19 || i % 4 == 0)
        return false;
    prefix = QString::fromLatin1(prefixes[i / 4]);
    kind = i % 4 - 1;
    return true;
}

// Shares are taken of fat plus fat-free mass: fat 2 and fat-free 8 give 20 for kind 0 and 100 *
// 0.7386 * 0.8 = 59.09 for kind 2.
double SegmentValue(const QString& regBio, const QString& prefix, int kind, bool esInBody)
{
    const double f = GetRegImporte(regBio, prefix + QStringLiteral("fat"));
    const double m = GetRegImporte(regBio, prefix + QStringLiteral("ffm"));
    switch (kind) {
    case 0: {
        const double k = 100 * SafeDiv(f, f + m);
        // When the masses yield no share, the record's own "bfp" item is returned as it stands,
        // without scaling.
        return k != 0 ? k : GetRegImporte(regBio, prefix + QStringLiteral("bfp"));
    }
    case 1:
        return 100 * SafeDiv(GetRegImporte(regBio, prefix + QStringLiteral("pmm")), f + m);
    case 2:
        return esInBody ? 0 : 100 * 0.7386 * SafeDiv(m, f + m);
    default:
        return 0;
    }
}
