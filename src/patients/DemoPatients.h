#pragma once
// The demo patients of a demo data root: a few fictitious adults and one
// child, each with some months of visits written as the record editor writes
// them (weight checks, body-composition readings from an analyser line,
// anthropometry, control values, risk, calorimetry, abdominal readings,
// paediatric percentiles, an objectives plan, an exercise plan) and a notes
// file. Seeding is idempotent: a patient whose card already exists is left
// alone, and so is every other record of the practice.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class DataFolderFilesHook;
class RecordFacade;

namespace DemoPatients {

// What a demo patient's file carries.
enum Content : unsigned {
    WeightChecks = 1u << 0,
    BodyComposition = 1u << 1,   // whole-body analyser readings
    Segmental = 1u << 2,         // segmental analyser readings (with BodyComposition)
    Anthropometry = 1u << 3,
    Somatotype = 1u << 4,        // skinfolds and diameters (with Anthropometry)
    ControlValues = 1u << 5,
    Risk = 1u << 6,
    Calorimetry = 1u << 7,
    AbdominalScan = 1u << 8,
    Percentiles = 1u << 9,
    ObjectivesPlan = 1u << 10,
    ExercisePlan = 1u << 11,
    Notes = 1u << 12,
};

struct DemoPatient
{
    QString id;          // the patient card's id
    QString nombre;
    QString apellidos;
    bool hombre = false;
    TDateTime nacimiento = 0;
    double altura = 0;   // cm
    unsigned content = 0;
};

// The demo patients for a root seeded on `hoy` (the child's birth date
// follows the day, so that the child stays a child). The first one is the
// patient of the demo diet and has the fullest file.
std::vector<DemoPatient> Patients(TDateTime hoy);

// The control-value parameters the demo uses (kind 17): their names.
QStringList ControlParameterNames();

// Writes every demo patient whose card the store lacks, with its visits up to
// a few days before `hoy`, and the control-value parameters and exercise
// catalogue they need when missing. `files` writes the notes files (none:
// no notes). Returns the ids of the patients written.
QStringList Seed(RecordFacade& facade, DataFolderFilesHook* files, TDateTime hoy);

} // namespace DemoPatients
