#pragma once
// The reference tables of the file page's percentile charts, read from the
// CSV files of data/reference (built into the program as resources): growth
// centiles by age in months, the children's body-fat centiles, the
// children's skeletal-muscle centiles and the adults' leg-muscle index line.
// A table holds only what its file ships; the charts draw nothing else.

#include <QHash>
#include <QString>

#include <array>
#include <vector>

// One row of the growth table (`RefPR`): the values of its columns ("PP3",
// "LA50", "BMI97" ...); a column the source has no value for is absent.
struct GrowthRow
{
    int tipo = 1; // 1 the reference; 2 a smoothed copy
    int sexo = 1; // 1 boys, 2 girls
    int meses = 0;
    QHash<QString, double> values;
};

// The body-fat centiles of one age: the columns of kBodyFatCentiles.
struct BodyFatRow
{
    int sexo = 1;
    int edad = 0;
    std::array<double, 9> valores{};
};
inline constexpr std::array<int, 9> kBodyFatCentiles{2, 9, 25, 50, 75, 85, 91, 95, 98};

// One point of a skeletal-muscle centile curve of the chart `modo`
// ("PPmme", "PPmmepor", "PPmmeffm", "PPffm").
struct MuscleEntry
{
    QString modo;
    int sexo = 1;
    int centil = 50;
    double edad = 0;
    double valor = 0;
};

// One point of the leg-muscle index line: the age in decades.
struct LegMusclePoint
{
    int sexo = 1;
    double decada = 0;
    double valor = 0;
};

struct LineChartReferences
{
    std::vector<GrowthRow> growth;
    std::vector<BodyFatRow> bodyFat;
    std::vector<MuscleEntry> muscle; // in file order: by centile, then age
    std::vector<LegMusclePoint> legMuscle;

    // The tables built into the program, read once.
    static const LineChartReferences& Shipped();
    // Tables from the texts of the four CSV files. Lines starting with "#"
    // are comments, the first other line is the header; a malformed line is
    // passed over.
    static LineChartReferences FromCsv(const QString& growth, const QString& bodyFat, const QString& muscle,
                                       const QString& legMuscle);
};

// The 39 ages of the growth table in months: 0, 3, 6, 9, 12, then every 6
// months up to 216.
const std::vector<int>& GrowthAges();
// Whether two ages follow each other on that grid (a curve joins them).
bool GrowthAgesAdjacent(int mesesA, int mesesB);
