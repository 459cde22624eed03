#pragma once
// The practice statistics: from a statistic, a period, a grouping and a
// consulting room, one scan of the record store gives a result of one row
// (one column per period, consulting room or category). The scan reads the
// store a page at a time (the store's lock held only while a page is read),
// reports its progress between pages and stops when the caller asks it to
// (Escape) or when a newer computation has started (the cancel token).

#include "core/DateTimeTypes.h"
#include "patients/UnitModBio.h"
#include "platform/dataset/DataSet.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class TData_Q11;

namespace stats {

enum Tipo {
    Ingresos = 0,   // sum of "Paga" of the cash entries
    Facturacion,    // sum of "Debe"
    Visitas,        // distinct (patient, day) pairs of patient records
    Acciones,       // patient records
    EdadPacientes,  // patients per age band
    EstadoImc,      // patients per BMI class of their last BMI
    EstadoMg,       // patients per body-fat class of their last body fat
    CambioPesoKg,   // patients per weight trend
    CambioMgKg,     // patients per body-fat trend
    CambioPesoPorc, // patients per weight change band
    CambioMgPorc,   // patients per body-fat change band
    TipoCount
};
enum Periodo { PeriodoTodo = 0, PeriodoAnio, PeriodoTrimestre, PeriodoMes };
enum Agrupado { PorAnios = 0, PorTrimestres, PorMeses, PorConsulta };

// The selectors' item lists (untranslated).
const QStringList& TipoNames();
const QStringList& PeriodoNames();
const QStringList& AgrupadoNames();

// Statistics 0-3 are sums or counts over time; 4-10 count patients by category.
inline bool IsTimeStatistic(int tipo) { return tipo >= Ingresos && tipo <= Acciones; }

// ---- labels

// The column label of a date: "2024", "2T2024", "05/24". Raises "E901:
// Invalid group" for any other grouping.
QString EtiquetaPeriodo(TDateTime fecha, int agrupado);
// "<=18" ... "<=80" (the first limit not below the age), "Mayor" above 80.
QString EtiquetaEdad(int edad);
// The text of the first cut-off row whose upper value is not below the BMI;
// empty when none.
QString EtiquetaImc(const std::vector<tCorte>& cortes, double imc);
// "Reduce" below -0,8; "Mantiene (±0,8)" up to but not including 0,8; "Aumenta".
QString EtiquetaCambioKg(double cambio);
// The change band of a percentage over the limits -15, -10, -5, 0, 5, 10, 15.
// Raises "E1593: Internal Error" when the fourth limit is not 0.
QString EtiquetaCambioPorcentaje(double cambio);
QString EtiquetaCambioPorcentaje(double cambio, const std::vector<int>& limites);

// The category fields of statistics 4-10, in order; empty for 0-3.
QStringList CategoryFields(int tipo, const std::vector<tCorte>& cortesImc);
// The BMI cut-off rows of a criterion with the trailing rows of upper value 0 removed.
std::vector<tCorte> CortesSinCeros(const std::array<tCorte, 8>& rows);

// ---- periods

// The dates a period covers: from `from`; up to `to` included, or up to
// `to` excluded when `toExclusive` (a year, quarter or month ends at the
// start of the next one, so the whole last day counts).
struct PeriodBounds
{
    TDateTime from = 0, to = 0;
    bool toExclusive = false;
    bool contains(TDateTime fecha) const { return fecha >= from && (toExclusive ? fecha < to : fecha <= to); }
    // The last moment the period holds, for naming its columns.
    TDateTime lastDay() const { return toExclusive ? to - 1.0 / 86400000.0 : to; }
};
// 01/01/1900: a start equal to it means "from the earliest record".
TDateTime FechaBase();
// The bounds of the period holding the reference date ("Todo": from the
// base to now).
PeriodBounds PeriodoBounds(int periodo, TDateTime referencia, TDateTime now);
// The reference date moved one period forward (+1) or back (-1): a year by
// calendar year (29 February goes to 28 February), a quarter three months
// and a month one month (forward to the first day of the next month, back to
// the last day of the previous one).
TDateTime StepPeriodo(int periodo, TDateTime referencia, int direction);
// The text of the chosen period: "" for "Todo", "2024", "2T2024", "05/2024".
QString PeriodoText(int periodo, TDateTime from);

// ---- the consulting room of a patient, looked up once per open window

class CacheConsultas
{
public:
    // The "Consulta" item of the patient's record (0 when there is no such
    // record), kept for the next lookups.
    int ConsultaDelPaciente(TData_Q11& data, qint64 id);
    void clear() { m_rooms.clear(); }
    int size() const { return int(m_rooms.size()); }

private:
    QHash<qint64, int> m_rooms;
};

// ---- the computation

struct Request
{
    int tipo = Visitas;
    int periodo = PeriodoTodo;
    int agrupado = PorAnios;
    int consulta = 0;             // 0 every room
    bool agrupadoEnabled = true;  // the grouping selector is in force
    bool consultaEnabled = false; // the room selector is in force
    PeriodBounds bounds;          // from FechaBase(): from the earliest record
    TDateTime now = 0;            // "today" for the ages and the empty start
    std::vector<tCorte> cortesImc;
    bool usarGrasaDir = false;    // the sport-nutrition fat cut-offs
    // The name of room 0 (records without a room) and of rooms 1..n.
    QStringList roomNames;
};

enum class Stop { None, Escape, Superseded };

struct Result
{
    QStringList fields;
    std::vector<double> values; // one per field
    bool hasRecord = false;     // something was counted (the table has its row)
    bool currency = false;      // the fields hold money (or counts shown as such)
    Stop stopped = Stop::None;
    TDateTime fechaInicial = 0; // the start used (the earliest record for "from the base")
    int scanned = 0;
};

// Cancellation: a computation stops when the token no longer holds the
// number it was started with (a newer one raised it, or the window closed).
struct Control
{
    const std::atomic<int>* token = nullptr;
    int number = 0;
    // Called after every page with the records read and the total; false
    // stops the scan (Escape). The caller may pump events here: no cursor
    // or lock of the store is held.
    std::function<bool(int done, int total)> progress;
    int pageSize = 500;
    bool superseded() const { return token && token->load() != number; }
};

Result CalcularEstadistica(TData_Q11& data, const Request& request, CacheConsultas& cache, const Control& control = {});

// The one-row result table (made afresh): currency fields for statistics
// 0-3, integer fields for 4-10; one record when something was counted.
// The grid shows the fields 10 wide, right-aligned, money as "#,##0.00".
void FillResultTable(dataset::DataSet& cds, const Result& result);

// The title of a computation: the statistic, the period and its text when
// not "Todo", "por" and the grouping when it is in force, "de" and the room
// when it is in force. `tra` translates the small words.
QString Titulo(const QString& tipo, int periodo, const QString& periodoCaption, const QString& periodoText,
               const QString& agrupadoCaption, bool agrupadoEnabled, const QString& consultaCaption,
               bool consultaEnabled, const std::function<QString(const QString&)>& tra);

} // namespace stats
