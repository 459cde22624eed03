#pragma once
// The loaders of the file page's patient-management sheets: the cash
// entries with the balance, the appointments, the attached files, the
// answers of the habits and fitness surveys and the two notes files of the
// current patient, read from the record store and the data folder. The file
// page owns their rows; the record editor reads them through the page.
//
// A record that cannot be read (gone, or a value that breaks a row) costs
// its row only: it is skipped and a line is logged. The balance is computed
// while the cash entries load; the stored balance record (kind 16) is
// written apart, after the page has painted, and only when it differs.

#include "core/DateTimeTypes.h"

#include <QString>

#include <functional>
#include <vector>

class RecordFacade;
class DataFolderFilesHook;

// Currency in ten-thousandths of a unit, as the store's amounts are kept.
using Currency = qint64;
Currency ToCurrency(double amount);
inline double FromCurrency(Currency c) { return double(c) / 10000.0; }

// One cash entry (`CdsCaja`).
struct CashRow
{
    QString Id;
    TDateTime Fecha = 0;
    QString Concepto; // "~" shown as "; ", "^" as a blank
    Currency Debe = 0;
    Currency Paga = 0;
    double Base = 0;
    double PorIva = 0;
    double ImporteIva = 0;
    double Numero = 0;
    int FormaDePago = 0;
    QString Usuario;
};

struct CashEntries
{
    std::vector<CashRow> rows; // by the entries' date
    Currency saldo = 0;        // the sum of `Paga` - `Debe`
};

// The item "Concepto" made readable: "~" -> "; ", then "^" -> " ".
QString ConceptoLegible(const QString& concepto);

// Cash entries of the patient (kind 15, by "Fecha") and their balance.
CashEntries CargarCaja(RecordFacade& facade, const QString& patientId);
// The stored balance (kind 16) made equal to the balance: written, under its
// id or a new one, only when its "Importe" differs in ten-thousandths.
// Returns whether a record was written.
bool GuardaSaldoSiDifiere(RecordFacade& facade, const QString& patientId, Currency saldo);

// One appointment (`CdsCitas`).
struct AppointmentRow
{
    qint64 Id = 0;
    TDateTime Fecha = 0; // item "Cita"
    qint64 Ref = 0;
    QString Texto;
    int Consulta = 0;
    QString TextoMixto; // the line shown, at most 99 characters
    int Minutos = 0;
    bool Terminada = false;
    bool Avisado = false;
};

struct AppointmentEnv
{
    // The logged-in user's consulting room, 0 when none.
    int consultaUsuario = 0;
    std::function<QString(int)> nombreConsulta;
    std::function<QString(const QString&)> tra;
};

// The patient's appointments (kind 19), the latest first; a user with a room
// sees those of that room and those without one.
std::vector<AppointmentRow> CargarCitas(RecordFacade& facade, const QString& patientId, const AppointmentEnv& env);
// The line shown: "[Terminada] [Avisado] [room] text", cut to 99 characters.
QString TextoMixtoDeCita(const AppointmentRow& row, const AppointmentEnv& env);

// One attached file (`CdsAdjuntos`).
struct AttachmentRow
{
    qint64 Id = 0;
    TDateTime Fecha = 0;
    QString File;
    QString Texto;
};

// The patient's attached files (kind 13, "Tabla" "Fichero"), the latest first.
std::vector<AttachmentRow> CargarAdjuntos(RecordFacade& facade, const QString& patientId);

// One survey answer (`CdsCaracteristicas`, `CdsCarFitness`).
struct SurveyRow
{
    qint64 Id = 0;
    qint64 IdCar = 0;
    int Orden = 0;
    QString Padre; // the question's heading
    QString Nombre;
    QString Valor;
};

// Habits survey: answers of kind 22 to the questions of kind 21, by the
// questions' order; an answer whose question is gone is skipped.
std::vector<SurveyRow> CargarCaracteristicas(RecordFacade& facade, const QString& patientId);
// Fitness survey: answers of kind 24; also skipped are answers without a
// value and those whose question has no heading.
std::vector<SurveyRow> CargarCaracteristicasFitness(RecordFacade& facade, const QString& patientId);

// The plain text of the patient's notes ("_NOTAS.TXE") or private notes
// (".TXE2"): unscrambled and turned from rich text into plain text; empty
// when the file is missing, empty or cannot be read.
QString CargarNotas(DataFolderFilesHook* files, const QString& patientId, bool privadas);
// Rich text (HTML or RTF) of a notes file as plain text.
QString RichTextToPlain(const QString& rich);
// A line of the program's log (the console when the log cannot be written).
void LogLoaderLine(const QString& text);
