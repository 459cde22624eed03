#pragma once
// The import of an analyser's fixed-width DAT export (`ImportarDeDAT`): its
// line parser and the run that creates one patient and one body-composition
// visit per line, then asks for the patient's PDF report. The first line of
// the file is a header. A line that fails is logged and the run goes on.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class RecordFacade;

// One line of the file as records: the patient's record text and the
// visit's record text (its "Ref" is set when the patient is written).
struct DatRecord
{
    QString code;
    QString patient;
    QString visit;
    TDateTime measured = 0;
};

// The measurement date of columns 15-25 ("12-MAR-2014"): day, month (a short
// month name in Spanish or English, or its number) and year. 0 when it is no
// date.
TDateTime DatDate(const QString& text);

// Parses one line. Nothing for a line whose code (columns 1-14) is blank.
// Raises AppError when the date or the age is not a number; the birth date is
// the measurement date minus the age in years.
std::optional<DatRecord> ParseDatLine(const QString& line);

// What the run asks of the user, of the report module and of the log.
struct DatImportCalls
{
    // A PDF of the patient code exists already.
    std::function<bool(const QString& code)> hasPdf;
    // The repeated-patient question: 1 "Saltar", 2 "Todos", 3 "Repetir",
    // 4 "Rep. Todos", 0 Escape.
    std::function<int(const QString& code)> askRepeated;
    // A progress line; replaceLast replaces the last line shown.
    std::function<void(const QString& text, bool replaceLast)> progress;
    // The progress panel was closed with Escape.
    std::function<bool()> cancelled;
    // Loads the patient and exports its report to PDF; true when a PDF was
    // made. Empty while no report module offers it.
    std::function<bool(const QString& patientId)> makePdf;
    // Appends a line to the error log.
    std::function<void(const QString& line)> logError;
};

struct DatImportResult
{
    int lines = 0;     // data lines read (the header not counted)
    int patients = 0;  // patients created
    int pdfs = 0;      // PDF reports made
    int errors = 0;    // lines that failed
    bool stopped = false;
};

DatImportResult RunDatImport(RecordFacade& facade, const QString& fileText, const DatImportCalls& calls);
