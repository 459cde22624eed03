#pragma once
// A deterministic practice written straight into a data file: patients
// (kind 12), visits (kind 13), appointments (kind 19) and cash entries
// (kind 15), the same records for the same seed on every run. Tests and
// benchmarks compare what the windows compute with SQL sums over `Main`.

#include <QString>
#include <QtGlobal>

class TData_Q11;

struct PracticeSize
{
    int patients = 100;
    int visitsPerPatient = 3;      // on average
    int appointmentsPerPatient = 1;
    int entries = 300;             // cash entries, spread over the patients
    quint32 seed = 1;
    // Clinical details, drawn from a second generator so that the records
    // above stay the same: each patient's consulting room (0 to `rooms`),
    // visit times within the day, and weight, BMI and body fat on visits.
    bool clinical = false;
    int rooms = 3;
};

struct PracticeWritten
{
    int patients = 0, visits = 0, appointments = 0, entries = 0, invoices = 0;
};

// Writes the records in one transaction; ids start at each kind's first id.
PracticeWritten GeneratePractice(TData_Q11& data, const PracticeSize& size);
