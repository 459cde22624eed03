#pragma once
// The exercise catalogue: records of kind 27 (one per exercise: "Nombre",
// "Consumo" in kcal per minute for 100 kg of body weight, "Grupo"), seeded
// from the built-in list of 105 exercises, and the rows of a patient's
// exercise plan with the energy each row spends.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class RecordFacade;

// Translation with a default text (the dictionary's own when the key is new).
using TranslateWithDefault = std::function<QString(const QString& key, const QString& defaultText)>;

constexpr qint64 FirstExerciseId = 27000000;

struct Exercise
{
    qint64 Id = 0;
    QString Nombre; // at most 50 characters
    double Consumo = 0;
    QString Grupo; // at most 29 characters
};

// The built-in list: "number|name|consumption with a decimal comma|group".
const QStringList& TxtEjerciciosBase();
// The records of the built-in list, in list order: (id, record text).
QList<QPair<QString, QString>> BuiltInExerciseRecords();

class ExerciseCatalogue
{
public:
    explicit ExerciseCatalogue(RecordFacade& facade);

    // Fills the rows when empty, or always when forced. The built-in
    // exercises are written when the first of them (27001000) is missing;
    // only those missing are written, so the practice's own changes to the
    // others stay.
    void LlenarEjerciciosABS_TRV(bool forzarRefresh);
    const std::vector<Exercise>& rows() const { return m_rows; }
    const Exercise* find(qint64 id) const;
    // How many times the store was read (a fill without forcing on filled
    // rows reads nothing).
    int storeReads() const { return m_storeReads; }

private:
    RecordFacade& m_facade;
    std::vector<Exercise> m_rows;
    bool m_filled = false;
    int m_storeReads = 0;
};

// One row of a patient's exercise plan (`CdsEje_`).
struct ExercisePlanRow
{
    qint64 IdEje = 0;
    QString Ejercicio; // the catalogue's name
    int Minutos = 0;
    QString Dias; // at most 7 characters: day initials and "-"
    QString EjercicioTraslate;
    double Consumo = 0;
    // kcal each time the exercise is done for the plan weight in kg.
    double Kcal(double pesoKg) const { return Consumo * Minutos * pesoKg / 100 + 0.0001; }
};

// The plan weight: item "Peso" of the plan record, 0 when missing.
double PesoDelPlan(const QString& regPlanDeEjercicios);
// The rows of the plan's item "Detalles" (triples of exercise id, minutes and
// days separated by "<126>"); an id of at most 26999999 gets the kind prefix.
// `consumo` of each row comes from the catalogue when the exercise is in it.
std::vector<ExercisePlanRow> FilasDelPlanDeEjercicios(const QString& detalles, const ExerciseCatalogue& catalogue,
                                                      const TranslateWithDefault& tra);
// The days field as shown: a number n (not 0) is first the first n day
// initials; then every character but "-" becomes the translated initial of
// its position.
QString DiasDelPlan(const QString& dias, const QString& letrasTraducidas);
