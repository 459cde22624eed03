#pragma once
// The calendar cells, allergen texts and nutrient lines of the diet report:
// which day and meal a planning or monthly-grid cell shows, the allergens of
// a dish in their three forms, the standard allergens and their icons, and
// the nutrient line of a meal, the day totals and the day-end footer.

#include "diet/NutrientTotals.h"
#include "reports/DishTexts.h"

#include <QDate>

#include <initializer_list>
#include <optional>
#include <vector>

namespace dietreport {

// ---- Meals and days

// The meals in use: the meal of each position of a day, a meal listed again
// only when it differs from the one before.
std::vector<int> ComidasEnUso(const TDieta_Q11& dieta);
// The k-th meal in use (1-based); -1 beyond the list.
int ComidaEnUso(const TDieta_Q11& dieta, int k);
// Whether day d (0-based) is a free day.
bool EsDiaLibre(const TDieta_Q11& dieta, int d);

// One cell of the monthly grid: the grid starts on the Monday of the start
// date's week; a diet without dates counts its first day as a Monday.
struct CeldaMes
{
    bool enDieta = false;
    int dia = -1;      // day index when in the diet
    QDate fecha;       // invalid without a start date
    int diaSemana = 1; // 1 Monday .. 7 Sunday
};
CeldaMes CeldaDelMes(const TDieta_Q11& dieta, int n);
// The weekday (1 Monday .. 7 Sunday) of day d; without dates day 0 is a Monday.
int DiaDeSemana(const TDieta_Q11& dieta, int d);
// "Lunes" .. "Domingo" for 1 .. 7.
QString NombreDiaSemana(int diaSemana);

// ---- Allergens

// The sixteen standard allergen ids; the 1-based position k selects the icon "Aler_" + k.
const std::vector<int>& ListaAlergenosEstandar();
// 0-based position of the id in the standard list; -1 when absent.
int PosicionAlergeno(int id);

enum class FormaAlergenos {
    Ids,     // "id|id|"
    Nombres, // "name|name|"
    Frase,   // "<b>Alérgenos:</b> A, B y C."
};
// The allergens of the dish at (d, p) from its recipe's ingredients, heaviest
// first, each once, hidden ones left out; empty under option 13 or without option 19.
QString ObtenerTextoAlergenos(DishTextContext& c, int d, int p, FormaAlergenos forma);
// The standard allergens a legend shows: in the list's order, present in the bank, not hidden.
std::vector<Alergeno> AlergenosDeLeyenda(DishBank& bank);

// ---- Nutrients

struct FilaNut
{
    QString campo;
    QString formato;
};

// What the nutrient lines read of the diet engine.
class NutrientSource
{
public:
    virtual ~NutrientSource() = default;
    // The bank's nutrient row id (1 energy, 2 protein, 3 carbohydrate, 4 fat).
    virtual std::optional<FilaNut> nut(int id) = 0;
    // Adds the nutrient's amount over day d to dia and over meal slot meal of that day to hora.
    virtual void ingesta(const QString& campo, int d, int meal, double& dia, double& hora) = 0;
    virtual TotalesDia totales(int d) = 0;
    virtual bool bancoFitness() { return false; }
};

// The bank dictionary's patterns: "%.Nn" a number with thousands marks and N
// decimals, "%d" a whole number, "%%" a percent sign; values taken in order.
QString FormatoTexto(const QString& pattern, std::initializer_list<double> values);

// The nutrient line of the meal at (d, p).
QString ObtenerNutrientesComida(const DishTextContext& c, NutrientSource& n, int d, int p);
// The energy shares of day d.
QString ObtenerRepartoNutrientesDia(const DishTextContext& c, NutrientSource& n, int d);
// "kC:1850 P:80 G:200 L:60 g." of a day.
QString ObtenerTotalesDia(NutrientSource& n, int day, const Translate& tra);

struct MiembroFamilia
{
    QString nombre;
    double consumo = 0;
};

// The day-end footer.
struct PieDelDia
{
    bool aceite = false;
    bool familia = false;
    bool reparto = false;
    double gramosAceite = 0;
    std::vector<MiembroFamilia> fam;
    double kCalTotal = 0;
    QString repartoDia; // ObtenerRepartoNutrientesDia of the day
    QString notasAlPie;
    bool soloGrupos = false; // option 13
    bool pdfLigero = false;
};
// The oil, family and distribution sentences are the bank's texts under the
// keys "002", "003" and "005".
QString TextoPieDelDia(const PieDelDia& pie, int d, const Translate& traVM, const TranslateKey& traVMKey);

} // namespace dietreport
