#pragma once
// The clinical statistics: counts of visits and controls per month, billing
// and income per month, the first and last value of a measurement per
// patient, and the patients in classes (BMI, body fat, changes). They are
// computed from three extracts of the record store (patients, patient
// records, cash entries) kept in one SQLite cache file under the data root,
// created readable by its owner only, rebuilt on demand or when unreadable.

#include "core/DateTimeTypes.h"
#include "practice/StatisticsFrame.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class TData_Q11;
class TBio;

namespace clinical {

struct PacRow
{
    qint64 id = 0;
    int sexo = 0;
    TDateTime nacimiento = 0;
};
struct HisRow
{
    qint64 id = 0, ref = 0;
    TDateTime fecha = 0;
    double peso = 0, imc = 0, mg = 0, masaMuscular = 0, act = 0;
    QString tabla, texto;
};
struct ApuRow
{
    qint64 id = 0;
    TDateTime fecha = 0;
    double debe = 0, paga = 0;
};

struct Extracts
{
    std::vector<PacRow> pac;
    std::vector<HisRow> his; // ordered by owner, date and id
    std::vector<ApuRow> apu;
    QDateTime fechaDatos;    // when the extracts were taken
    bool loaded = false;
};

// The cache file of a data root.
QString CachePath(const QString& dataRoot);
// Reads the extracts from the cache file; false when it is missing or unreadable.
bool LoadExtracts(const QString& path, Extracts& out);
// What a rebuild reports after each page of records: the extract being
// read ("Pac", "His", "Apu") and the share of all three done (0-100); false
// stops the rebuild.
using ExtractProgress = std::function<bool(const QString& table, int percent)>;
// Reads the extracts from the record store and writes the cache file afresh.
// A stopped rebuild writes nothing and leaves `out` as it was (false).
bool RebuildExtracts(TData_Q11& data, const QString& path, Extracts& out, const ExtractProgress& progress = {});
// The extracts from the cache, rebuilt when asked or when the file cannot be read.
bool CargarDatos(TData_Q11& data, const QString& path, bool refresh, Extracts& out,
                 const ExtractProgress& progress = {});

// ---- the period: "Todo", "Día", "Semana", "Mes", "Trimestre", "Año"

enum Periodo { Todo = 0, Dia, Semana, Mes, Trimestre, Anio };
struct Period
{
    TDateTime first = 0, last = 0; // days; a record counts from the first day up to the day after the last
    bool contains(TDateTime fecha) const { return fecha >= first && fecha < last + 1; }
};
Period PeriodOf(int entry, TDateTime reference);
// The reference day moved one period forward (+1) or back (-1); a year by
// calendar year (29 February goes to 28 February).
TDateTime StepPeriod(int entry, TDateTime reference, int direction);
// "Mes (01/05/2024 .. 31/05/2024)." ; empty for "Todo".
QString PeriodText(int entry, const QString& entryName, const Period& period);

// ---- the computation

struct Request
{
    int estilo = 11;
    Period period{0, 2958465};
    bool ocultarMonoCitas = true;
    TDateTime today = 0;
    const TBio* bio = nullptr;
    bool usarGrasaDir = false; // the sport-nutrition fat cut-offs
    int criterio = 0;
    // Called every few hundred patients with the share done; false stops.
    std::function<bool(int percent)> progress;
};

// The family's table: 11-19 one row per year (year, 12 months, total);
// 21-29 one row per patient (id, age, sex, final, initial); 31-39 two rows
// (sex 1 and 2: the sex, eight classes, total). Inactive for other styles.
// `stopped` is set when the progress callback stopped it.
stats::FrameTable Calcular(const Extracts& ex, const Request& request, bool* stopped = nullptr);
// The classes of a change (styles 33, 34, 36) and of a weight trend (35).
int ClaseCambio(double d);
int ClaseTendencia(double d);

} // namespace clinical
