#pragma once
// The rules behind the two exercise dialogs of the record editor: one line
// of a patient's exercise plan (exercise, minutes per session, week days)
// and the practice's own exercises (kind 27, ids above the built-in ones).

#include "patients/ExerciseCatalogue.h"

#include <array>
#include <vector>

class RecordFacade;

// The highest id of the built-in exercises; the practice's own come after.
constexpr qint64 LastBuiltInExerciseId = 27009999;

// ---- Plan line ----

// The week days of a line as the seven day buttons set them: the letter of
// each day (from the translated "LMXJVSD", padded with "X" when shorter)
// when on, "-" when off.
QString DiasDeBotones(const std::array<bool, 7>& on, const QString& letrasTraducidas);
// Whether day d (0 Monday .. 6 Sunday) of a days field is practised.
bool DiaPracticado(const QString& dias, int d);
// The untranslated message that refuses a plan line, empty when it can be
// saved: no exercise, no minutes, or no day.
QString RechazoDeLineaDePlan(const ExercisePlanRow& row);
// The minutes menu: "Otro..." then the usual lengths followed by a blank
// and `minLabel`.
QStringList OpcionesDeMinutos(const QString& minLabel);
// The number of minutes of a menu item or a typed text: the text up to the
// first blank, 0 when not a whole number.
int MinutosDeTexto(const QString& text);
// The exercise's name as shown: its translation under "Eje_" + id.
QString NombreDeEjercicioTraducido(const TranslateWithDefault& tra, qint64 id, const QString& nombre);
// The groups of the first menu: each distinct translated group of the
// built-in exercises (case-insensitive, empty ones skipped) in order, then
// `personalizados` when the practice has exercises of its own.
QStringList GruposDeEjercicios(const std::vector<Exercise>& builtIn, const TranslateWithDefault& tra,
                               bool hayPersonalizados, const QString& personalizados);
// The exercises of a group in name order (the practice's own for the group
// "Personalizados", passed as `ofGroup` empty).
std::vector<Exercise> EjerciciosDelGrupo(const std::vector<Exercise>& exercises, const QString& grupoTraducido,
                                         const TranslateWithDefault& tra);

// ---- The practice's own exercises ----

struct UserExerciseRow
{
    qint64 Id = 0; // 0 for a row not saved yet
    QString Nombre;
    double Consumo = 0;
};

// The practice's own exercises (ids above the built-in ones), in name order.
std::vector<UserExerciseRow> LeeEjerciciosDeUsuario(RecordFacade& facade);

struct UserExerciseSave
{
    // Empty when every row was saved; else the column that refused a row:
    // "Nombre" or "Consumo" (the rows before it are saved).
    QString badColumn;
    int written = 0; // records written
};
// Saves the rows in name order: a row with no name and no consumption is
// skipped; one with no name or a consumption of 0 stops the save; a new row
// gets a free id above the built-in ones; a record is written only when its
// name changed other than in letter case or its consumption changed. Ids
// drawn are put back into the rows.
UserExerciseSave GuardaEjerciciosDeUsuario(RecordFacade& facade, std::vector<UserExerciseRow>& rows);
