#pragma once
// The analyser field catalogue (one entry per value an analyser can report or a
// bio-impedance record can hold), the readers of an analyser's raw result line,
// the mapping of a result line into a bio-impedance record and the derivation
// of the body-composition values that can be computed from the others.
// Plain data and text work: nothing here opens a window or touches the store.

#include "core/DateTimeTypes.h"

#include <QString>

#include <vector>

struct tCamposTanita
{
    QString TextoTanita; // the analyser's own caption
    QString CampoTanita; // the analyser's code in key/value lines (case-significant)
    QString CampoOrvane; // the record item that holds the value
    QString TextoOrvane; // the caption shown (Spanish, translated when shown)
    QString Formato;     // display picture
    QString Unidad;      // unit text
    bool Visible = false; // readings fill the item
};

// The file page's default wording of the lean mass.
inline constexpr const char* kMasaMuscularTotal = "Masa Muscular Total";

// Builds the 256 entries into `campos` when it is empty; does nothing otherwise.
// `muscleCaption` is the display name of "Masa Muscular Total" in force (the
// caller asks the file page's wording; the catalogue itself opens nothing).
void LlenarCamposTanitaTRV(std::vector<tCamposTanita>& campos,
                           const QString& muscleCaption = QString::fromLatin1(kMasaMuscularTotal));
// A catalogue built once for the run with the default wording.
const std::vector<tCamposTanita>& CamposTanita();

// Value of a key in a comma-separated result line: the text after the first
// "," + key + "," up to the next ",", double quotes removed. Empty when the key
// is absent (case-sensitive; the first item cannot be found) or when no comma
// follows the value (the last item).
QString GetTanitaFieldFromSerialString(const QString& key, const QString& line);

// The value of a code in a stored ("#"-separated) raw line, 0 when absent, when
// no "#" follows the value or when it is not a number.
double GetTanitaFieldFromSerial(const QString& code, const QString& serial);
// Whether the code stands between two "#" in the stored line.
bool SerialHasCode(const QString& code, const QString& serial);
// Whether a stored raw line holds an InBody reading by position: the older
// forms starting "12" or "##", and the form this mapping writes ("0" directly in
// front of the second field), told from the Tanita lines that may also start
// with "0" by having no "#MO#" code and at least kMinInBodyFields fields.
inline constexpr int kMinInBodyFields = 300;
bool IsInBodySerial(const QString& serial);
// Field n (from 1) of a stored InBody line as a number; 0 for any other line,
// an empty or unreadable field, or a position past the end.
double GetTanitaFieldByIndex(const QString& serial, int n);

// What the derivations need of the patient, passed in by the caller.
struct BioPatient
{
    bool esMasculino = true;
    TDateTime fechaNacimiento = 0; // date serial; 0 unknown
};

// Completes the bio-impedance record `sReg` with every value derivable from
// what it holds (fat %, fat-free mass, water, basal metabolism, BMI, muscle and
// bone mass, cell masses, segment fat %, appendicular muscle, muscle indices,
// phase angle and muscle quality). Returns the record's raw line (item
// "Serial") as it stands at the end, which the file page keeps.
QString CalculaLoQuePuedas(QString& sReg, const BioPatient& patient, bool modoAmpliado = true);

// Marks a bio-impedance record as holding the simulated sample reading of a
// developer build (item "Muestra" True), so that it is never taken for a
// patient's measurement.
void MarcaLecturaDeMuestra(QString& sReg);
bool EsLecturaDeMuestra(const QString& sReg);

// Maps one raw result line into the record `sReg` (item "Serial" and the value
// items), then runs CalculaLoQuePuedas. `strTipoTanita` is the model text of
// the reading. Returns what CalculaLoQuePuedas returns.
QString ProcesaResultadoTanita(QString& sReg, const QString& line, const QString& strTipoTanita,
                               const BioPatient& patient);
