#pragma once
// The purge of old data: patients whose last visit is old, old records of
// the kinds a visit leaves (actions, cash entries, balances, laboratory
// values, appointments) and old appointments. A purge is planned first (the
// ids it would delete, counted for the confirmation), then carried out
// through the facade's deletion of a record with its related records and
// files, which keeps a copy of each in `Borrados` and passes the deletion
// on to the other computers of the practice.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>

#include <functional>

class RecordFacade;
class TData_Q11;

namespace exchange {

struct PurgeChoice
{
    bool patients = false;
    bool records = false;
    bool appointments = false;
    // Ages in whole years (1 to 9).
    int patientYears = 9;
    int recordYears = 9;
    int appointmentYears = 9;
    bool any() const { return patients || records || appointments; }
};

// today minus years x 365.25 days, today at 00:00.
TDateTime PurgeLimit(TDateTime today, int years);

struct PurgePlan
{
    QList<qint64> patients;      // deleted with everything related, first
    QList<qint64> records;       // then these, in kind and date order
    QList<qint64> appointments;  // last
    // Records kept because they carry an amount: the record and its patient.
    QList<QPair<qint64, qint64>> keptWithAmount;
    int otherCount() const { return int(records.size() + appointments.size()); }
};

// What is being walked, the item number and the total; false cancels.
using PurgeProgress = std::function<bool(const QString& what, int index, int total)>;

// Reads the data file and lists what the chosen purges delete. A patient
// whose last visit (its newest record of kind 13) lies before the limit is
// deleted; one without visits is judged by the date its own record was
// written, so a patient created today stays.
PurgePlan PlanPurge(TData_Q11& data, const PurgeChoice& choice, TDateTime today, const PurgeProgress& progress = {});

// Deletions per transaction: large enough that the commits, each of which
// waits for the disk, are few; small enough that Escape is seen within a
// fraction of a second.
inline constexpr int PurgeBatchSize = 5000;

// Deletes what the plan lists; the numbers of patients and of other records
// deleted. A record that is already gone (deleted with its patient) is not
// counted. Cancelling stops at once: what was deleted stays deleted.
struct PurgeCounts
{
    int patients = 0;
    int others = 0;
    bool cancelled = false;
};
PurgeCounts CarryOutPurge(RecordFacade& facade, TData_Q11& data, const PurgePlan& plan,
                          const PurgeProgress& progress = {});

} // namespace exchange
