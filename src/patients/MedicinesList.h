#pragma once
// The painted list of the medications section: one clickable piece per
// medicine of the patient (its name from the interaction bank, or "<id>" when
// the bank lacks it), then the actions "Añadir" and, with a list, "Borrar todo".

#include "patients/MedicinesSelection.h"

#include <QList>
#include <QString>

#include <vector>

namespace MedicinesList {

constexpr int ZoneAnadir = 1000;
constexpr int ZoneBorrarTodo = 9999;
constexpr int FirstMedicineZone = 1001;

struct Piece
{
    QString text;
    int zone = 0;         // 0: a separator, not clickable
    bool action = false;  // drawn in the warning colour
    bool lineBreak = false;
};

// The ids of a "Medicamentos" item ("id~id~"), blanks and empty parts left out.
QStringList Ids(const QString& medicamentos);

// The pieces in order: the names with ", " between them and "." after the
// last, a line break, "Añadir" and, when the list is not empty, ", " and
// "Borrar todo", and a final line break. `anadir` and `borrarTodo` are the
// translated captions.
QList<Piece> Pieces(const QString& medicamentos, const std::vector<InteractionDrug>& drugs, const QString& anadir,
                    const QString& borrarTodo);

} // namespace MedicinesList
