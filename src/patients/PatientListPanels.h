#pragma once
// The rows of the record editor's list sections of the current patient
// (attached files, cash entries, appointments) as read from the record
// store, the attachments filter, the rule that decides how an attached file
// may be opened, and the texts of the deletion questions.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>

#include <functional>

class RecordFacade;

namespace PatientLists {

struct Attachment
{
    QString id;
    TDateTime fecha = 0;
    QString texto;
    QString file;         // name inside the data folder
    TDateTime fileAge = 0; // stamp of the file when first opened here; 0 not opened
};

struct CashEntry
{
    QString id;
    TDateTime fecha = 0;
    QString concepto;
    double debe = 0;
    double paga = 0;
};

struct Appointment
{
    QString id;
    TDateTime fecha = 0;
    QString texto;
    int minutos = 0;
};

// The patient's records of each list, newest first. Attachments are those
// whose text holds `filtro` as a plain substring (blanks only: all of them).
QList<Attachment> Attachments(RecordFacade& facade, const QString& patientId, const QString& filtro);
QList<CashEntry> CashEntries(RecordFacade& facade, const QString& patientId);
QList<Appointment> Appointments(RecordFacade& facade, const QString& patientId);

// Whether a text passes the attachments filter.
bool PassesFilter(const QString& texto, const QString& filtro);

enum class OpenAction
{
    Refuse,     // not a plain name of the patient's own attachment
    OpenFile,   // with its associated program
    OpenFolder, // a program or script: its folder is shown instead
    OpenDiet,   // a diet file: in the diet window
};
OpenAction DecideOpen(const QString& file, const QString& patientId);

// "Fecha: d   Texto: t" lines of the deletion questions (line breaks of a
// text shown as "; ").
QString DeletionDetails(const QList<QPair<QString, QString>>& labelsAndValues);

// The name proposed for a new attachment from base name `base` and
// extension `ext` (with its dot) under the patient's prefix: `base` when
// neither it nor "base 1" exists, else "base n" for the first free n from
// 2 (or from 1 when only the bare name is free). `exists` tells whether a
// name (prefix, name and extension put together by the caller) is taken.
QString ProposedName(const QString& base, const QString& ext, const std::function<bool(const QString& nameWithExt)>& exists);

} // namespace PatientLists
