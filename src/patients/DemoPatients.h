#pragma once
// The demo patients of a demo data root: a few fictitious adults and one
// child, each with some months of visits written as the record editor writes
// them (weight checks, body-composition readings from an analyser line,
// anthropometry, control values, risk, calorimetry, abdominal readings,
// paediatric percentiles, an objectives plan, an exercise plan) and a notes
// file. Seeding is idempotent: a patient whose card already exists is left
// alone, one that was deleted is not written again, and every other record
// of the practice is left alone.

#include "core/DateTimeTypes.h"

#include <QStringList>

#include <functional>

class DataFolderFilesHook;
class RecordFacade;

namespace DemoPatients {

// The control-value parameters the demo uses (kind 17): their names.
QStringList ControlParameterNames();

// Writes every demo patient whose card the store lacks, with its visits up to
// a few days before `hoy`, and the control-value parameters and exercise
// catalogue they need when missing. `files` writes the notes files (none:
// no notes). Each patient is written in one transaction with what
// `alongside` writes for it (the demo diet), or not at all: a failure leaves
// the patients before it whole and raises. Returns the ids of the patients
// written.
QStringList Seed(RecordFacade& facade, DataFolderFilesHook* files, TDateTime hoy,
                 const std::function<void(const QString& id)>& alongside = {});

} // namespace DemoPatients
