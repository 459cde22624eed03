#pragma once
// The diet file (.VM11D) and the diet types of a bank.
//
// A diet file is a database of the same kind as a bank: the diet is a set of
// key/text rows in `Lineas`, and the other tables hold copies of the bank rows
// the diet uses, so that the diet can still be shown when its bank changed or
// is gone (read-only mode). A diet type is a row of the bank's `Formatos`
// holding the same values as name=value lists.
//
// CargarGuardarDietaABS is the one entry of the diet window for loading and
// saving both. Loads read into a fresh diet and replace the window's diet
// only when everything was read, so a damaged file leaves the open diet as
// it was.

#include "diet/DietModel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class TVM_Q11;

enum TCGDietaAccion { cgCargar, cgGuardar, cgNueva, cgCargarFormato, cgGuardarComoFormato };

// What the diet window keeps about the diet it shows, besides the module's
// `Dieta` and premise rows.
struct DietDocument
{
    QString FullFilePath;           // empty: never saved
    QString NombrePaciente;
    QString UltimoTipoCargado;      // last diet type loaded
    bool ModoReadOnly = false;      // the diet's own rows serve as its bank
    bool EsDietaFitness = false;    // the diet was made with a fitness bank
    bool saveEnabled = false;     // `ActGuardar` enabled: the diet has unsaved changes
    bool EnElCloseQuerySePulsoNoGuardar = false;
};

// The diet window's side of a load or save.
struct DietFileContext
{
    explicit DietFileContext(TVM_Q11& module, const QString& programFolder);

    TVM_Q11& vm;                    // the window's module `VM_Q11`
    QString programFolder;        // holds Bancos, Datos, DietasCarpeta and Temp
    bool premisesLocked = false; // the lock button of the premises panel is down
    std::function<TDateTime()> hoy; // today's date; the clock by default
    // Connects a bank file as the window's working bank (`CargarBancoABS`).
    // By default: a working copy of it named "FrmMainABS".
    std::function<void(const QString& rutaBanco)> connectBank;
    // The window's finish after a load, a new diet or a type load: close the
    // exclusion caches, reload fixed distributions for a type load unless the
    // premises are locked, rebuild the grid, recalculate and repaint.
    std::function<void(TCGDietaAccion)> afterLoad;
};

// `Semana` 0: the whole diet; n > 0: week n only (days 7n-6 .. 7n, cut at the
// diet's end). `fp`: a file path (relative to the program folder when not
// absolute) for cgCargar and cgGuardar, a type name for the type actions.
void CargarGuardarDietaABS(DietDocument& doc, DietFileContext& ctx, const QString& fp, TCGDietaAccion ac,
                           int Semana = 0);

namespace DietFile {

constexpr int DaysPerWeek = 7;

// A diet path as stored ("\\" or "/" separators, relative to the program
// folder or absolute) as an absolute path, and its file name alone.
QString absolutePath(const QString& programFolder, const QString& fp);
QString fileName(const QString& path);

// The modification stamp of a file as a packed date-time (DOS format, local
// time, two-second steps); -1 when the file is missing.
std::int32_t FileAge(const QString& path);

// Days written for week n of a diet of days days: first day (0-based) and
// count; week 0 is the whole diet. An empty range for a week past the end.
struct DayRange
{
    int first = 0;
    int count = 0;
};
DayRange weekDays(int days, int semana);

// Number of week files a diet of days days is split into: one for every
// week it has started.
int weekCount(int days);

// The stored text of a premise row ("Cca"i) and its reading back. Reading
// needs the meal slots the diet uses for the per-meal shares of older files.
QString premiseText(const tCcaRegQ11& r);
tCcaRegQ11 readPremise(const QString& texto, const std::array<bool, MealSlotCount>& comidasEnUso);

// The stored text of a plate ("Plato"d":"j) and its reading back.
QString plateText(const tPlato& p);
tPlato readPlate(const QString& texto);

// The built-in new diet: eight meal rows (slots 0, 1, 2, 2, 2, 4, 4, 4), seven
// days of the groups 17, 104, 37, 26, 21, 37, 26, 21, and eight premise rows
// (a range and a per-meal distribution of energy, protein, carbohydrate and
// fat) whose nutrient descriptors the caller loads.
TDieta_Q11 newDiet();
tArrayCCa newPremises();
inline constexpr std::array<int, 8> NewDietGroups{17, 104, 37, 26, 21, 37, 26, 21};

// The three lists of a diet type.
struct TypeLists
{
    QString ListaCCA;
    QString ListaComidas;
    QString ListaPlatos;
};
TypeLists typeLists(const TDieta_Q11& dieta, const tArrayCCa& cca);

// The values of a diet read from its key/text pairs (the `Lineas` of a diet
// file, or the lines of an older diet text file): `find` gives a key's text,
// `rows` bounds the counts the source may announce, `where` names the source
// in errors. Each value is read as a diet file's.
struct DietValues
{
    TDieta_Q11 diet;
    tArrayCCa cca;
    QString patientName;
};
using KeyLookup = std::function<std::optional<QString>(const QString& key)>;
DietValues readDietValues(const KeyLookup& find, qint64 rows, const QString& where);
// A diet file's values read without touching a window (a check of a file
// just written).
DietValues readDietFile(const QString& programFolder, const QString& path);

// Names of the bank's diet types in name order (blank names left out).
QStringList typeNames(TVM_Q11& vm);

} // namespace DietFile
