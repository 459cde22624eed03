#pragma once
// Four short patient records (kind 13) entered in the record editor: the
// weight check ("Tabla" "PesoIdeal"), the calorimetry ("Calorimetría"), the
// paediatric percentiles ("Percentiles") and the cardiovascular risk
// ("Riesgo"). Here: their measured items in panel order, the order in which
// a save checks them, what a new record carries over from the patient's
// other records, and the items derived on every save. Numbers are read with
// either decimal mark; a measured value must be above 0, so the derived
// items always follow the stored measurements.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

class RecordFacade;

enum class MeasurementKind { ControlDePeso, Calorimetria, Percentiles, Riesgo };

struct MeasurementField
{
    const char* item;  // "Peso"
    const char* label; // "Peso (kg)" (translated when shown)
    const char* unit;  // a unit label after the edit, or empty
};

// The section's panel name ("PnlControlDePeso") and its sub-kind.
QString PanelDeMedidas(MeasurementKind kind);
QString TablaDeMedidas(MeasurementKind kind);
// The fields in panel order; the first is always the date "Fecha".
const std::vector<MeasurementField>& CamposDeMedidas(MeasurementKind kind);
// The measured items a save checks, in the order it checks them.
QStringList OrdenDeComprobacion(MeasurementKind kind);
// The item whose edit takes the focus when the section opens.
QString CampoConFoco(MeasurementKind kind);

// A measurement as typed: a number (decimal comma or point) above 0.
bool LeeMedidaPositiva(const QString& text, double& value);

// A new record dated `ahora` with what it carries over:
// - weight check: "Altura", the newest height of the patient's records, else
//   the card's;
// - calorimetry: that "Altura" and "Peso", the newest weight (0 when none);
// - percentiles: "Peso" and "Altura" as written in the newest records that
//   have them (absent when none);
// - risk: "Cintura", the newest waist of any record (0 when none).
QString NuevoRegistroDeMedidas(MeasurementKind kind, RecordFacade& facade, TDateTime ahora);

// The derived items of a save, read from the record's own measurements:
// - weight check: "IMC" (format "0.0") and "MB" (Harris-Benedict with the
//   age on the record's "Fecha", format "0") when weight and height are above
//   0, else both removed;
// - calorimetry: "IMC" as above and "MB" the value of "MBC";
// - percentiles: "BMI" at full precision (0 when a measurement is 0).
void DerivaRegistroDeMedidas(MeasurementKind kind, QString& reg, bool hombre, TDateTime nacimiento);

// The risk record's derived items: "IMC" (format "0.0") only when the record
// holds a weight and a height above 0; "Riesgo", the Framingham ten-year
// risk with the age on "Fecha", only when the birth date is known (an old one
// is removed otherwise). False when the risk could not be computed.
bool DerivaRegistroDeRiesgo(QString& reg, bool hombre, TDateTime nacimiento);
