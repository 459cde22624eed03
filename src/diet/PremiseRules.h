#pragma once
// Rules of the premises panel, the condition sets and the fixed premises that
// need no widget: the percentage rule, the clamps of the panel's drags, the
// text of a nutrient range, the fixed-premise tokens ("N" and "J") with their
// merge into a diet's premises, and the condition-set file (VM8C) with the two
// built-in sets.

#include "diet/DietModel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include <functional>
#include <optional>

namespace Premises {

using Translate = std::function<QString(const QString&)>;
// Reloads a row's nutrient descriptor by its Id (CargaNutriente on the bank).
using LoadNutrient = std::function<void(tRegNut&)>;

// Record that holds what applies to every patient.
constexpr int RecordForEveryone = 14000003;

// ---- Percentage rule

// With the rule on: for the first three range rows of nutrients 2..4 (and of
// 7..9 when fatByKcal) the third row's limits follow from the first two.
// Returns the indices found (up to six, -1 where none).
std::array<int, 6> VerificaPorcentajesTotales(tArrayCCa& cca, bool ruleOn, bool fatByKcal);

// ---- Drags of the panel

// One step of a range-bar drag. part 10 moves the minimum, 11 both limits,
// 12 the maximum; then the limits are swapped when crossed, a negative
// minimum becomes 0, a maximum in 900000..999998 becomes the scale end and a
// maximum above the scale end becomes free (999999).
void DragRange(tCcaRegQ11& row, int part, double change);

// New per-meal target after a vertical drag: old - change, within 0..99,
// rounded to a whole number.
double DragMealTarget(double old, double change);
// New per-day target: start - change within 0..5000, rounded.
double DragDayTarget(double start, double change);

// After editing a range's maximum in the number entry: 0 makes it free; the
// limits are swapped when crossed.
void SetEditedMinimum(tCcaRegQ11& row, double value);
void SetEditedMaximum(tCcaRegQ11& row, double value);

// A per-meal cell's colour class: 0 no target, 1 on target, 2 off target.
int MealCellState(double achieved, double target);
// A per-day cell: 1 within 6 % of the target, 2 outside, 0 no target.
int DayCellState(double achieved, double target);

// ---- Premise text

// A number mask without its unit: cut before the first blank ("0 kcal" gives "0").
QString MaskSinUnidad(const QString& mask);

// "Proteínas entre el 20% y el 30%": the name and the condition words.
QString CCA_CondicionToStr(const tCcaRegQ11& cca, const Translate& tra);

// ---- Premise editor

// Zones of the editor's body.
constexpr int EditorZoneNutrient = 1;
constexpr int EditorZoneMin = 2;
constexpr int EditorZoneMax = 3;
constexpr int EditorZoneTarget = 1000;

struct EditorField
{
    QString label;
    QString value;
    int zone = 0;
};

// After the nutrient was loaded: a per-day row's scale is 5000; a percentage
// nutrient shows "0%" on a scale of 100.
void EditorPrepareNutrient(tRegNut& nut, bool perDay);
// The body's fields below the title and the nutrient, by kind (see the zones).
std::vector<EditorField> EditorFields(const tCcaRegQ11& cca, int days,
                                      const std::array<bool, MealSlotCount>& mealsInUse,
                                      const std::function<QString(int)>& mealName,
                                      const std::function<QString(int)>& dayName, const Translate& tra);
// An accepted number entry on a zone: the maximum at the scale end is free.
void EditorSetValue(tCcaRegQ11& cca, int zone, double value);
// OK: false without a nutrient; otherwise the kind is fixed, a range's limits
// ordered and its hour -1.
bool EditorAccept(tCcaRegQ11& cca);

// ---- Fixed-premise tokens

// Escapes ".", "~", "|" and "<" of a meal name as "<code>" so the token list
// (split at "." and "~") keeps any name; UnescapeField undoes it and also
// reads the older plain names.
QString EscapeField(const QString& text);
QString UnescapeField(const QString& text);

// "N~id~min~max" with the value's decimals kept ("." as separator).
QString MakeNToken(int id, double min, double max);
// "J~id~meal~percent".
QString MakeJToken(int id, const QString& mealName, double percent);

// The item with every token of the same key removed and the new token
// appended, each token followed by ".". The key is "N~id~" or "J~id~meal".
QString WriteFixedToken(const QString& condiciones, const QString& key, const QString& token);
QString NTokenKey(int id);
QString JTokenKey(int id, const QString& mealName);

// One "."-separated item of a situation's conditions as a token
// ("letter~id~f2~f3"); fields split at "~" or "<124>". Empty when malformed.
QString SituationItemToken(const QString& item);

struct MergeContext
{
    LoadNutrient loadNutrient;
    std::function<QString(int)> mealName; // GetNombreComida of a slot
    int mealsInUse = 0;                   // NumComidasEnUso
};

// Merges "."-separated tokens into the premises; later tokens win.
void CargarRepartosFijos(tArrayCCa& cca, const QString& tokens, const MergeContext& context);

// ---- Condition sets

// The file text (CR LF lines) of a diet's exclusions and premises.
QString CondicionesFileText(const QString& exclusiones, const tArrayCCa& cca);

// Reads a set's text into exclusions and premises. A text without any
// "Exclusiones=" or "CCA0=" line (a missing file, or the empty file a deletion
// leaves) is refused: false, nothing changed. mealsInUse flags the slots the
// older per-meal form fills.
bool ReadCondicionesText(const QString& text, QString& exclusiones, tArrayCCa& cca,
                         const LoadNutrient& loadNutrient,
                         const std::array<bool, MealSlotCount>& mealsInUse);

// Premises reduced to the energy range (limits of the last energy range row,
// rounded; free when none).
void CondicionesSoloKcal(tArrayCCa& cca, const LoadNutrient& loadNutrient);
// The energy range followed by the macronutrient base set.
void CondicionesBase(tArrayCCa& cca, const LoadNutrient& loadNutrient);

// Drops the characters a set name may not hold (CleanFileName's set).
QString CleanSetName(const QString& name);

// Set names of the "Recursos" folder: non-empty *.VM8C files, extension removed.
QStringList ListSetNames(const QString& recursosFolder);

struct MenuEntry
{
    QString text;
    bool enabled = true;
};
// Entries of the conditions menu; "Condiciones Base" is always enabled.
std::vector<MenuEntry> ConditionsMenuEntries(const QStringList& sets, const Translate& tra);

} // namespace Premises
