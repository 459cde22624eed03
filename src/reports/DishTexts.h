#pragma once
// The texts of one dish of the diet report: its title, its ingredient list
// with household measures, its elaboration and its alternative recipes,
// read from the food bank through DishBank.

#include "diet/DietModel.h"
#include "reports/DietReportOptions.h"
#include "reports/DietReportRules.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace db {
class Database;
}

namespace dietreport {

constexpr int GrupoRutinas = 999001;
constexpr int IngredienteAceite = 201;

struct RecetaBanco
{
    int id = 0;
    QString nombre;
    QString elaboracion;
    int noImprimirElaboracion = 0;
    int idIngrediente = 0;
    double gramosBase = 0;
    double precio = 0;
    std::array<double, 6> macros{}; // Protidos, Glucidos, Lipidos, GrasasSatur, GrasasPoliInSatur, GrasasMonoInSatur
};

struct IngredienteReceta
{
    int idIngrediente = 0;
    double gramos = 0; // in GramosBase grams of recipe
    QString nombre;
};

struct Medida
{
    int idEquivalencia = 0;
    double gramos = 0; // of one unit
};

struct NombreMedida
{
    QString nombre;
    QString plural;
    bool ocultar = false;
};

// An allergen of the bank's table Ale.
struct Alergeno
{
    int id = 0;
    QString nombre;
    bool oculto = false;
};

// What the dish texts read of the food bank.
class DishBank
{
public:
    virtual ~DishBank() = default;
    // The allergen ids of an ingredient in the table's order.
    virtual std::vector<int> alergenosDeIngrediente(int) { return {}; }
    virtual std::optional<Alergeno> alergeno(int) { return std::nullopt; }
    // Every allergen of the table.
    virtual std::vector<Alergeno> alergenos() { return {}; }
    virtual std::optional<RecetaBanco> receta(int id) = 0;
    virtual std::optional<QString> grupo(int id) = 0;
    // The recipe's ingredients, most grams first (equal grams: ingredient id).
    virtual std::vector<IngredienteReceta> ingredientes(int idReceta) = 0;
    // The ingredient's household measures in the table's order (by measure id).
    virtual std::vector<Medida> medidas(int idIngrediente) = 0;
    virtual std::optional<NombreMedida> medida(int idEquivalencia) = 0;
    // The recipes of a group.
    virtual std::vector<int> recetasDelGrupo(int idGrupo) = 0;
};

// DishBank over an open bank file.
class SqlDishBank : public DishBank
{
public:
    explicit SqlDishBank(db::Database& database) : m_db(database) {}
    std::optional<RecetaBanco> receta(int id) override;
    std::optional<QString> grupo(int id) override;
    std::vector<IngredienteReceta> ingredientes(int idReceta) override;
    std::vector<Medida> medidas(int idIngrediente) override;
    std::optional<NombreMedida> medida(int idEquivalencia) override;
    std::vector<int> recetasDelGrupo(int idGrupo) override;
    std::vector<int> alergenosDeIngrediente(int idIngrediente) override;
    std::optional<Alergeno> alergeno(int id) override;
    std::vector<Alergeno> alergenos() override;

private:
    db::Database& m_db;
    // The bank does not change during a run: what the texts ask again and
    // again (a dish's ingredients and allergens in every cell) is read once.
    std::map<int, std::vector<IngredienteReceta>> m_ingredientes;
    std::map<int, std::vector<int>> m_alergenosDe;
    std::map<int, std::optional<Alergeno>> m_alergenos;
};

// The state the builders read and the two totals they add to.
struct DishTextContext
{
    const TDieta_Q11* dieta = nullptr;
    DishBank* bank = nullptr;
    DietReportChoices choices = DietReportChoices::Defaults();
    double factorFamilia = 1;
    bool ocultarPrecios = false;
    bool pdfLigero = false;
    QString strDE = QStringLiteral(" de ");
    std::vector<TPlatoPrefRep> repetidos;
    // Recipes excluded for the diet; absent when the exclusions were not built.
    std::optional<std::set<int>> excluidas;
    Translate traVM = [](const QString& s) { return s; };
    TranslateKey traVMKey = [](const QString&, const QString& def) { return def; };
    std::function<QString(double)> money;

    // Footnotes of the day.
    QString textoNotasAlPie;
    // The day whose footnotes textoNotasAlPie holds.
    int diaNotas = -2;
};

QString ObtenerTituloPlato(DishTextContext& c, int d, int p, bool conRepetidos, bool conGramos);
QString ObtenerTextoIngredientes(DishTextContext& c, int d, int p);
// Grams of olive oil in the dishes of day d, each ingredient line rounded to
// whole grams and scaled by the family factor as the ingredient lists print it.
double AceiteDelDia(const DishTextContext& c, int d);
QString ObtenerNombreMedida(const NombreMedida& medida, double count, const QString& strDE);
QString ObtenerTextoElaboracion(DishTextContext& c, int d, int p);
QString ObtenerRecetasAlternativas(DishTextContext& c, int d, int p);

// The dish at (d, p); an empty dish beyond the grid.
tPlato PlatoEn(const TDieta_Q11& dieta, int d, int p);

} // namespace dietreport
