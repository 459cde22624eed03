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
#include <QString>

#include <map>
#include <vector>

class RecordFacade;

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

struct RellenarOptions
{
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

    bool sectionVisible(const QString& header) const;
    bool available(const QString& element) const { return !unavailable.contains(element); }
};

// The section headers in page order.
const QStringList& SectionHeaders();

// Rebuilds `state` (keeping its `FechaRegistroSel` and `Caja_Saldo`) from
// the facade's current patient and returns the page's decisions.
PatientPageDecisions Rellenar(RecordFacade& facade, PatientPageState& state, const RellenarOptions& options);
