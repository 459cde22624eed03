#pragma once
// Rebuilding the file page's current patient state (`Rellenar`): for the
// patient in `Registros` and the selected date, the latest record of each
// measured kind, the sections the page shows, which chart elements keep their
// place, one control-value thermometer per measured parameter, and the rows
// of the exercise plan. Headless: the page applies the decisions to its
// elements and lays them out afterwards.

#include "patients/ExerciseCatalogue.h"
#include "shell/PatientPageState.h"

#include <QSet>
#include <QStringList>
#include <QString>

#include <map>
#include <vector>

class RecordFacade;
namespace dataset {
class DataSet;
}

// One control-value thermometer (`PtValor` + n), placed with the bounds of
// the weight-by-BMI element right after the control-values header.
struct ControlValueElement
{
    int n = 0;              // 1, 2, ...: name "PtValor" + n, tab order header + n
    QString paramId;        // the control parameter's record id ("17...")
    QString valor;          // the measured value as stored
    QString titulo;         // the parameter's "Nombre"
    QString helpKeyword;    // id "|" value "|" the parameter's record text
    QString name() const { return QStringLiteral("PtValor") + QString::number(n); }
};

// One row of the trend dataset (`CdsTendencias`): one bio-impedance
// reading per day, newest first.
struct TrendRow
{
    TDateTime Fecha = 0;
    double Peso = 0;
    double MG = 0;
    double MasaMuscular = 0;
    double ACT = 0;
    double AEC = 0;
    double AF50 = 0; // phase angle of the analyser's raw line, always positive
};

// The trend rows from the bio-impedance records of `registros`, walked in its
// own order: readings without a weight and further readings of a day already
// taken are passed over.
std::vector<TrendRow> LlenarTendencias(const dataset::DataSet& registros);

// The data sheets that become 48 x 48 icon buttons in compact mode.
const QStringList& CompactModeSheets();

struct RellenarOptions
{
    bool mantenerOffset = false;          // keep the page's and the history's scroll offsets
    bool modoCompacto = false;            // the page is in compact mode
    bool privilegioS = false;             // the user sees agenda and patients only
    bool usarMasaMuscularTotal = false;   // the practice's wording of the lean mass
    TranslateWithDefault tra;             // null: texts as they are
    ExerciseCatalogue* catalogue = nullptr; // refreshed without forcing when the plan loads
};

struct PatientPageDecisions
{
    std::map<QString, bool> sections; // section header name -> visible
    QSet<QString> unavailable;        // elements that give up their place (cursor crNo)
    std::vector<ControlValueElement> controlValues;
    std::vector<ExercisePlanRow> exerciseRows;
    QString trendMuscleTitle;         // "Título" of `PtTenMasaMuscular`
    std::vector<TrendRow> trends;     // `CdsTendencias`, rebuilt on every refill
    QStringList iconSheets;           // data sheets to show as icon buttons (compact mode)
    bool resetOffsets = false;        // scroll the page and the history panel back to the top

    bool sectionVisible(const QString& header) const;
    bool available(const QString& element) const { return !unavailable.contains(element); }
};

// The section headers in page order.
const QStringList& SectionHeaders();

// Rebuilds `state` (keeping its `FechaRegistroSel` and `Caja_Saldo`) from
// the facade's current patient and returns the page's decisions.
PatientPageDecisions Rellenar(RecordFacade& facade, PatientPageState& state, const RellenarOptions& options);

// The sex ("Sexo" "1": a man) and the birth date (its day) of a patient card.
struct SexoYNacimiento
{
    bool esMasculino = false;
    TDateTime fechaNacimiento = 0;
};
SexoYNacimiento SexoYNacimientoDeFicha(const QString& ficha);
// Those of the facade's current patient, read from the stored card.
SexoYNacimiento SexoYNacimientoDelPacienteActual(RecordFacade& facade);
