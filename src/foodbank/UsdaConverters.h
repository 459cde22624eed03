#pragma once
// The public food-composition files of the USDA beside a food bank: the SR
// 2016 values file NUT_DATA.txt ("^"-separated fields, text framed by "~")
// and the FoodData Central CSV files, read into one cache of our own (an
// SQLite file beside the inputs) that is written only after a complete
// import; the translation lists of food descriptions and the key they are
// looked up by (`LimpiaNombreUSDA`).

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace BankEditor {
class Motor;
}

namespace Usda {

struct ValorSR
{
    int idUsa = 0;   // food number
    int idNut = 0;   // nutrient number
    double cantidad = 0;
};

// One line of NUT_DATA.txt; nothing for a line without food, nutrient and value.
std::optional<ValorSR> LeeLineaNutData(const QString& linea);

// The fields of one CSV record (RFC 4180: quoted fields may hold commas and
// doubled quotes). Numbers stay as the file writes them ("." decimals).
QStringList LeeLineaCsv(const QString& linea);

// The translation key of a USDA food description.
QString LimpiaNombreUSDA(const QString& descripcion);

// Applies the translation lists in order (English, Spanish): every food
// description whose key is a line of the English list (case ignored) gets
// the Spanish line of the same number; a later list overrides an earlier
// one. Throws AppError "E262 ..." when two lists differ in length.
QHash<qint64, QString> Traduce(const QHash<qint64, QString>& descripciones,
                               const QList<QPair<QStringList, QStringList>>& listas);
// The lists of the folder: "Ingrediente2Trans_" + i + ".TXT" with its
// Spanish "…spAA.TXT" or "…sp.TXT", from 1 until the first without one.
QList<QPair<QStringList, QStringList>> ListasDeTraduccion(const QString& carpeta);

// Called at most every 250 ms with (line, total); true stops the import.
using Progreso = std::function<bool(qint64 linea, qint64 total)>;

// The SR 2016 values in the cache "NUT_DATA.sqlite" beside the text file.
class ValoresSR2016
{
public:
    // Opens the cache, or imports NUT_DATA.txt of the folder and writes the
    // cache. False when the import was stopped (no cache is written then).
    bool Abrir(const QString& carpeta, const Progreso& progreso = {});
    bool abierto() const { return m_db.isOpen(); }
    // Whether the last opening read the text file.
    bool leyoTexto() const { return m_leyoTexto; }
    // The value of a food and nutrient, when the file has it.
    std::optional<double> Cantidad(int idUsa, int idNut);
    // The rows of a food in nutrient order.
    QList<ValorSR> Valores(int idUsa);
    qint64 filas();
    db::Database& database() { return m_db; }

private:
    db::Database m_db;
    bool m_leyoTexto = false;
};

// One SR value of a food beside the bank: the bank nutrient whose `IdUsa`
// is the USDA nutrient number (empty name when the bank lacks it) and its
// value in the bank ingredient.
struct FilaComparada
{
    int idNut = 0;
    double usda = 0;
    QString nutriente;
    std::optional<double> bda;
};
// The rows of a food beside an ingredient of the bank; reads only.
QList<FilaComparada> Compara(ValoresSR2016& sr, int idUsa, db::Database& banco, int idIngrediente);
// The change search ([F3]): the first row from `desde` on whose nutrient the
// bank has and whose values differ; -1 at the end ("Final").
int SiguienteCambio(const QList<FilaComparada>& filas, int desde);
// Whether the change search stops at the row: the bank has the nutrient and
// its value is missing or not the same as the USDA one.
bool EsCambio(const FilaComparada& f);

// "Actualiza todos los nutrientes desde USDA2016...": every ingredient and
// nutrient of the editor's bank whose USDA numbers are both set (not empty,
// not 0) takes the SR value of that pair where it differs, through the
// editor's write path as one bulk change (the recipes of the ingredients
// changed are recomputed at its end). The change list ("Cambios a realizar..." and one line
// per value: name.field old << new). Throws the database layer's error when
// a nutrient's `Campo` names no ingredient field; ingredients posted before
// stay changed.
QString ActualizaDesdeSR2016(ValoresSR2016& sr, BankEditor::Motor& motor);

// The FoodData Central files of October 2021 in the cache "FDC2021.sqlite":
// tables Ing (FDC_ID, NombreUSDA, NombreSp), Nut (IdUsa, NombreUsa,
// Unit_USA, NutNBR), Valores (Id, FDC_ID, Nutrient_Id, Valor), Relaciones
// and Leg (fdc_id, NDB_number).
class FoodDataCentral2021
{
public:
    // Opens the cache, or imports the five CSV files of the folder (with the
    // translation lists) and writes the cache. False when stopped: nothing
    // is cached then.
    bool Abrir(const QString& carpeta, const Progreso& progreso = {});
    bool leyoCsv() const { return m_leyoCsv; }
    db::Database& database() { return m_db; }
    qint64 filas(const QString& tabla);
    // Imports sr_legacy_food.csv again into the SR legacy table; the table
    // is replaced only when the whole file was read. False when stopped.
    bool ReimportaLeg(const QString& carpeta, const Progreso& progreso = {});
    // The view `NutVista` (a temporary table of this connection): every USDA
    // nutrient with the count of its values, beside the bank nutrient whose
    // `IdUsa` is its `NutNBR` (Id, Nombre, Unit_BDA = `Formato`); bank
    // nutrients matching none are rows of their own. Reads the bank only.
    void EmparejaNutrientes(db::Database& banco);

private:
    db::Database m_db;
    bool m_leyoCsv = false;
};

// The bank nutrient 997's USDA number when it is not 314 (the FoodData
// Central numbering); nothing when it matches or is absent. Changing it is
// the caller's explicit command.
std::optional<int> Nutriente997Discrepante(db::Database& banco);
// The explicit command: nutrient 997 takes the USDA number 314 through the
// editor's write path (the bank is marked modified). False when the bank
// has no nutrient 997 or it already has 314.
bool CorrigeNutriente997(BankEditor::Motor& motor);

// The file of that name in the folder, letter case ignored (the USDA
// archives write ".csv" and ".CSV"); the name as given when none is there.
QString FicheroEn(const QString& carpeta, const QString& nombre);

// A filter of one of the 2021 tables: an SQL condition on the table's own
// columns with its parameters (the typed text is only ever a parameter).
struct Filtro
{
    QString donde;      // empty: every row
    QVariantList parametros;
    bool valido = true; // false: keep the previous filter ("SOLO ENTEROS!!")
};
// Foods: a whole number is an FDC_ID; other text is split at "+" and every
// part must occur in NombreUSDA or NombreSp, case ignored.
Filtro FiltroIngredientes(const QString& texto);
// Nutrients (NutVista): a whole number matches IdUsa, NutNBR or Id; other
// text must occur in NombreUsa or Nombre.
Filtro FiltroNutrientes(const QString& texto);
// Values: a whole number matches FDC_ID or Nutrient_Id; other text is refused.
Filtro FiltroValores(const QString& texto);

} // namespace Usda
