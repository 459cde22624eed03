#pragma once
// The anthropometry record (kind 13, "Tabla" "Antropometria"): the derived
// items computed from the measured ones on every save. Every input is read
// back from the record text, so the derived values always agree with the
// stored measurements; an item whose inputs are missing is removed.

#include "core/DateTimeTypes.h"

#include <QString>

#include <functional>
#include <vector>

class RecordFacade;

// Writes IndCC, IndCM, Tipologia, TipologiaImagen, RiesgoCintura, %MG4sk,
// MG4sk, the skinfold sums, PorMgFaulkner, PorMgYuhasz, PorMgCarter,
// MasaResidualWurch, MasaOseaRocha and the three somatotype components.
void CalculaAntropometria(QString& reg, bool esMasculino, TDateTime fechaNacimiento);

// The measured items of the section in panel order, with their labels (to
// translate), unit labels and groups; `checked`: the save refuses a value
// that is not a number.
struct AnthropometryField
{
    const char* item;
    const char* label;
    const char* unit;
    const char* group;
    bool checked;
};
const std::vector<AnthropometryField>& AnthropometryFields();
// The first checked field whose text is not a number (either decimal mark;
// an empty text is not one), or null when all are. `text` gives the edit's
// text of an item.
const AnthropometryField* PrimerCampoNoNumerico(const std::function<QString(const QString& item)>& text);

// A new record: the date `ahora`, the patient's newest stored weight and
// height of any kind (copied as text), "Tabla" "Antropometria".
QString NuevoRegistroAntropometria(RecordFacade& facade, TDateTime ahora);

// The fat distribution type of the two ratios: "Androide", "Ginoide",
// "Mixto", or empty unless both ratios are above 0.
QString TipologiaGrasa(bool esMasculino, double indCC, double indCM);
