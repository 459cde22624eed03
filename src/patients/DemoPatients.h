#pragma once
// The demo patients of a demo data root: a few fictitious adults and one
// child, each with some months of visits written as the record editor writes
// them (weight checks, body-composition readings from an analyser line,
// anthropometry, control values, risk, calorimetry, abdominal readings,
// paediatric percentiles, an objectives plan, an exercise plan) and a notes
// file. Seeding is idempotent: a patient whose card already exists is left
// alone, and so is every other record of the practice.

#include "core/DateTimeTypes.h"

#include <QStringList>

class DataFolderFilesHook;
class RecordFacade;

namespace DemoPatients {

// The control-value parameters the demo uses (kind 17): their names.
QStringList ControlParameterNames();

// Writes every demo patient whose card the store lacks, with its visits up to
// a few days before `hoy`, and the control-value parameters and exercise
// catalogue they need when missing. `files` writes the notes files (none:
// no notes). Returns the ids of the patients written.
QStringList Seed(RecordFacade& facade, DataFolderFilesHook* files, TDateTime hoy);

} // namespace DemoPatients
