#pragma once
// The computations of the file page's line charts, apart from painting:
// the scale of one chart (value to pixel), the trend charts' series,
// offsets and value range, the percentile modes, the planned-weight range
// and the segment bars' values.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The scale state of one chart: the bitmap's size, the margins around the
// plot and the ranges shown.
struct LineChartScale
{
    int W = 0;
    int H = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    double xmin = 0;
    double xmax = 0;
    double ymin = 0;
    double ymax = 0;
    int labelStep = 20;

    // The pixel column of x; every x falls on the left margin when the
    // range is empty.
    int XAPixel(double x) const;
    // The pixel row of y (greater values lie higher); every y falls on the
    // bottom margin when the range is empty.
    int YAPixel(double y) const;
};

// One visit of the trend table, series 1 to 6 in `valores[0..5]`: weight,
// fat mass, muscle mass, total water, extracellular water, phase angle
// (0: the visit has no value).
struct TrendVisit
{
    TDateTime fecha = 0;
    std::array<double, 6> valores{};
};

// The series names in column order ("Peso", "MG", "MasaMuscular", "ACT",
// "AEC", "AF50").
const QStringList& TrendSeriesNames();

// The series a trend chart's `Valor` selects (1 to 6): one series, all six
// for "Mixto", none for any other text.
struct TrendSelection
{
    std::vector<int> series;
    bool mixto = false;
    bool valid() const { return !series.empty(); }
};
TrendSelection SelectTrendSeries(const QString& valor);

// The value of series j (1 to 6) at a visit; in the stacked chart
// extracellular water counts ten times and phase angle five times so that
// they share one axis with the masses.
double TrendValue(const TrendVisit& visit, int j, bool mixto);
// The factor of that multiplication (1, 10 or 5).
double TrendFactor(int j, bool mixto);

// The outcome of the range pass over the visits (in date order).
struct TrendRange
{
    double ymin = 0;
    double ymax = 0;
    double first = 0; // the first value met, 0 when none
    // Offsets of the stacked chart (index 1 to 6); an unset offset leaves
    // its series undrawn.
    std::array<std::optional<int>, 7> offset{};
    bool hasValues = false;
};
// The range pass: offsets that keep every stacked series at least 5 units
// below the one before it where both have a value, then the value range.
// An empty range is widened to +/-1 (a stable value still shows), then the
// range grows by a tenth of itself at both ends.
TrendRange TrendRangePass(const std::vector<TrendVisit>& visits, const TrendSelection& selection);

// The twelve percentile modes of the line charts.
enum class PercentileKind
{
    Growth,
    BodyFat,
    Muscle,
    LegMuscle,
};
struct PercentileMode
{
    QString modo;         // as in the element's `Modo`
    PercentileKind kind = PercentileKind::Growth;
    QString column;       // growth table column prefix ("PP", "LA" ...)
    double xmin = 0;
    double xmax = 0;
    double yminMen = 0;
    double ymaxMen = 0;
    double yminWomen = 0;
    double ymaxWomen = 0;
    int labelStep = 20;
    QStringList items;    // the patient's record items plotted
};
const std::vector<PercentileMode>& PercentileModes();
// The mode of that name (without regard to case); null when none.
const PercentileMode* FindPercentileMode(const QString& modo);

// The planned-weight chart's plan and range (kilograms, before the tenth
// margins and the display units).
struct PlannedWeight
{
    int semanas = 0;
    double pesoInicial = 0;
    std::vector<double> evolucion; // the planned weight at the end of each week
    TDateTime fecha = 0;           // the plan record's date: week 0
    bool perdida() const { return !evolucion.empty() && pesoInicial > evolucion.back(); }
};
// The plan of an objectives-plan record text ("|"-separated items).
PlannedWeight ReadPlannedWeight(const QString& regPlan);
// ymin and ymax of the plan: its start and end weights, widened so that the
// steepest reference rate (1.1 kg a week) fits.
void PlannedWeightRange(const PlannedWeight& plan, double& ymin, double& ymax);
// The reference rate k (0 to 4) in kg a week: 0.5 + 0.15 k, negative for a
// loss plan.
double PlannedWeightRate(int k, bool perdida);
// The rate label: " +0,65 kg./s." or " -1,10 kg./s." (unit format
// translated by the caller).
QString PlannedWeightRateLabel(double rate, const QString& unitFormat);

// A segment bar: the share (0 to 100) of fat (kind 0), muscle (1) or
// water (2) in the segment with the given prefix ("ra", "rl", "tr", "ll",
// "la") of a bio-impedance record text. Water is left out (0) for InBody.
double SegmentValue(const QString& regBio, const QString& prefix, int kind, bool esInBody);
// The segment and kind of the bar at column i (1 to 19), false for the
// columns without a bar (0, 4, 8, 12, 16, 20).
bool SegmentBarAt(int i, QString& prefix, int& kind);
