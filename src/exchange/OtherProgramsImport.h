#pragma once
// The import of patients and body-composition measurements from files of
// other body-composition programs (`ImportarDeOtros`): the text-section
// exports (".QBQ", ".CR4", ".BRD" and any other extension) and the CSV files
// an MC-780 analyser writes to its SD card. Patients become records of kind
// 12, measurements records of kind 13, written through the record-store
// facade; a measurement already held (same patient and time) is counted and
// not written again.
//
// The client-dataset tables of ".CRA" folders are stored in the older
// platform's binary table format, which cannot be read here: such a file is
// refused with a message saying so.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class RecordFacade;

namespace exchange {

struct OtherImportCounts
{
    int Nuevos = 0;
    int Modificados = 0;
    int Tanitas = 0;
    int YaExistentes = 0;
};

enum class OtherImportEnd {
    Done,          // imported: show the summary
    InvalidFormat, // an analyser CSV whose first line is not one: nothing imported
    Cancelled,     // Escape during an analyser CSV: what was imported stays
};

class OtherProgramsImport
{
public:
    // programFolder holds "Datos" (the patients' notes files).
    OtherProgramsImport(RecordFacade& facade, const QString& programFolder);

    // The wait panel: its text; false when the user pressed Escape (only
    // the analyser CSV stops then).
    std::function<bool(const QString& text)> progress;
    std::function<QString(const QString&)> tra;
    std::function<TDateTime()> today;
    std::function<void()> beep;

    // Imports the file; the branch follows its extension.
    OtherImportEnd Import(const QString& fileName);

    const OtherImportCounts& counts() const { return m_counts; }
    // The analyser CSV's first line, one value a line, when it was refused.
    const QString& invalidFormatText() const { return m_invalid; }
    // The file named in the summary.
    QString summaryFileName() const { return m_summaryFile; }

    // The summary (message 263) for the counts; `texto` is the message's text.
    static QString SummaryText(const QString& texto, const QString& fileName, const OtherImportCounts& counts);

    // `CorrigeSigloFecha`: a date text ("-" and "/" read as the separator)
    // after today moves 100 years back. Gives the date read (0 for none) and
    // whether it still lies after today.
    static TDateTime CorrigeSigloFecha(const QString& text, TDateTime today, bool& stillFuture);

private:
    OtherImportEnd importSections(const QStringList& lines);
    void importPatientSection(QString reg);
    void importTanitaSection(QString reg);
    OtherImportEnd importAnalyserCsv(const QStringList& lines);
    bool firstCsvLineValid(const QStringList& values) const;
    void importCsvLine(const QStringList& values, const QStringList& names);

    QString firstOfKind(int kind, const QStringList& terms);
    QString tr(const QString& s) const;
    bool step(const QString& text);
    TDateTime hoy() const;
    // The record's date item `key` read with CorrigeSigloFecha and written
    // back as a date; true when it still lies in the future.
    bool corrigeFechaDe(QString& reg, const QString& key) const;

    RecordFacade& m_facade;
    QString m_programFolder;
    OtherImportCounts m_counts;
    QString m_invalid;
    QString m_summaryFile;
    QString m_lastPatient; // the id of the last "[Paciente]" section
};

} // namespace exchange
