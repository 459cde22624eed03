#pragma once
// Food-drug interaction alerts of a diet's cells. The interaction bank comes
// as plain rows (medicines, relations medicine - food or condition -
// interaction, foods with their exclusion tokens, interaction texts) through
// `DietLinks::bancoDeInteracciones`, which the food-bank module fills in;
// unset, the diet has no interaction alerts. The rules read the cell's recipe through
// `CellRecipe` and the bank's nutrients and ingredients through
// `InteractionLookups`, so they run over any source of rows.
//
// Rules by food id: 32000786, 32000578 and 32000460 alert when more than 20 %
// of the recipe's energy comes from carbohydrates, proteins or fats; 32000636
// when the portion's fibre passes 3 g per 100 kcal or 6 g; any other food by
// its tokens: "R<id>" (only in a list that starts with a word type), "AEG" or
// "GEN" (a general alert of the medicine, listed once), "N<id>[>limit]" (the
// portion's amount of a nutrient above the limit, written per 100 g and 15 by
// default, scaled to the portion) and "I<id>" (an ingredient of the recipe).

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct InteractionBankRows;

namespace Interactions {

// Fixed foods of the interaction bank.
constexpr int AlimentoGlucidos = 32000786;
constexpr int AlimentoProtidos = 32000578;
constexpr int AlimentoLipidos = 32000460;
constexpr int AlimentoFibra = 32000636;

struct Medicamento
{
    int id = 0;
    QString nombre;
};

struct Relacion
{
    int idF = 0; // medicine
    int idA = 0; // food or condition
    int idI = 0; // interaction
};

struct Alimento
{
    int id = 0;
    QString alimento;
    QString exclusiones;
    QString implicitas;
};

struct Interaccion
{
    int id = 0;
    QString interaccion;
    QString recomendacion;
};

// The interaction bank's rows as the bank holds them.
struct BankRows
{
    std::vector<Medicamento> medicamentos;
    std::vector<Relacion> relaciones;
    std::vector<Alimento> alimentos;
    std::vector<Interaccion> interacciones;
};

// The bank's rows as the food-bank module gives them to the diet window
// (`DietLinks::bancoDeInteracciones`), in the bank's order of each drug's relations.
BankRows FilasDe(const InteractionBankRows& banco);

// One item of a food's token list, read once.
struct Item
{
    enum class Tipo { Otro, Receta, General, Nutriente, Ingrediente };
    Tipo tipo = Tipo::Otro;
    int id = 0;
    double limite = 15; // nutrient items: per 100 g
};

// The items a food of the bank checks (rule 7), in order; `listaConTipologia`:
// the list starts with a word type ("|P"), the only case recipe items count.
struct ReglaAlimento
{
    std::vector<Item> items;
    bool listaConTipologia = false;
    // The recipe items apart, so that a long implicit list costs one lookup
    // per cell: for each recipe id, where it stands, as the number of other
    // items before it (only in a list that starts with a word type).
    QHash<int, std::vector<int>> recetas;
};

// The token list of a food: its `Implicitas` when not empty (with the first
// item of `Exclusiones` in front when that starts with "N", "AEG" or "GEN",
// and its second item in front too when it starts with "N"), else its
// `Exclusiones`. The dots separate the items, but a dot inside the limit of a
// nutrient item ("N12>1.5") is its decimal mark.
QStringList ListaDeTokens(const Alimento& alimento);
// The limit of a nutrient item: the number after ">" read with either decimal
// mark, 0 when it is no number, 15 without ">".
double LimiteDeNutriente(const QString& item);
ReglaAlimento LeerRegla(const Alimento& alimento);

// The bank prepared for lookups by key: medicines, foods and interactions by
// id, relations by medicine in the bank's order, each food's rule read once.
class PreparedBank
{
public:
    explicit PreparedBank(const BankRows& rows);
    const Medicamento* medicamento(int id) const;
    const Alimento* alimento(int id) const;
    const Interaccion* interaccion(int id) const;
    const ReglaAlimento* regla(int idAlimento) const;
    // A relation with its food and interaction found and the closing lines
    // of its blocks written once (" >> " and " > " forms).
    struct RelacionPreparada
    {
        Relacion relacion;
        const Alimento* alimento = nullptr;
        const Interaccion* interaccion = nullptr;
        QString colaDoble;
        QString colaSimple;
    };
    // The relations of a medicine, in the bank's order.
    const std::vector<RelacionPreparada>& relaciones(int idMedicamento) const;

private:
    QHash<int, Medicamento> m_medicamentos;
    QHash<int, Alimento> m_alimentos;
    QHash<int, Interaccion> m_interacciones;
    QHash<int, ReglaAlimento> m_reglas;
    QHash<int, std::vector<RelacionPreparada>> m_relaciones;
    std::vector<RelacionPreparada> m_ninguna;
};

// What the rules read of the cell's recipe. Values are per 100 g, 0 when empty.
struct CellRecipe
{
    int id = 0;
    int gramos = 0;
    // The recipe's name, asked for only when a block names it; unset when the
    // bank lacks the recipe.
    std::function<std::optional<QString>()> nombre;
    double protidos = 0;
    double glucidos = 0;
    double lipidos = 0;
    double fibra = 0;
    // The recipe's value of a nutrient column per 100 g (0 when empty).
    std::function<double(const QString& campo)> valor;
    // The ingredient ids of the recipe's lines, in the lines' order; asked for
    // only when a rule needs them.
    std::function<std::vector<int>()> ingredientes;
};

struct NutrienteInfo
{
    QString campo;
    QString nombre;
    QString formato;
};

struct InteractionLookups
{
    // Unset result: the bank's `Nut` has no such nutrient (the item is skipped).
    std::function<std::optional<NutrienteInfo>(int idNutriente)> nutriente;
    // Unset result: no such ingredient.
    std::function<std::optional<QString>(int idIngrediente)> ingrediente;
};

// The general alerts of a marking: lines key=text in the order reached, the
// key "<medicine id>_<food id>", each once.
class GeneralAlerts
{
public:
    bool contiene(const QString& clave) const { return m_claves.contains(clave); }
    void anadir(const QString& clave, const QString& texto);
    void clear();
    int size() const { return int(m_lineas.size()); }
    bool isEmpty() const { return m_lineas.empty(); }
    const std::vector<std::pair<QString, QString>>& lineas() const { return m_lineas; }
    // The text window's text: every text followed by an empty line.
    QString texto() const;

private:
    std::vector<std::pair<QString, QString>> m_lineas;
    QHash<QString, int> m_claves;
};

// The interaction alert text of one cell (empty when none) for the patient's
// medicines in order; general alerts reached are added to `generales`.
// Medicines the bank lacks give nothing.
QString AlertaDeCelda(const PreparedBank& banco, const std::vector<int>& medicamentos, const CellRecipe& receta,
                      const InteractionLookups& lookups, GeneralAlerts& generales);

// The cells' texts kept from one marking to the next: a cell's text and the
// general alerts it reaches depend only on its recipe and grams while the
// bank, the interaction rows and the medicines stay the same, so a marking
// after a change of one cell computes that cell alone.
class CellAlertCache
{
public:
    struct Clave
    {
        std::uint64_t banco = 0;               // the bank's generation
        const void* filas = nullptr;           // the interaction rows given
        std::vector<int> medicamentos;
        bool operator==(const Clave&) const = default;
    };
    // Empties the cache when the key changed.
    void validar(const Clave& clave);
    // The cell's text from the cache or `calcular` (which adds the general
    // alerts it reaches to the list it is given); the general alerts of the
    // cell are added to `generales` either way.
    QString texto(int receta, int gramos, GeneralAlerts& generales,
                  const std::function<QString(GeneralAlerts&)>& calcular);
    int calculadas() const { return m_calculadas; }

private:
    struct Entrada
    {
        QString texto;
        std::vector<std::pair<QString, QString>> generales;
    };
    std::optional<Clave> m_clave;
    QHash<qint64, Entrada> m_entradas;
    int m_calculadas = 0;
};

// The medicine ids of the patient page's list ("|"-separated), one whole
// number per item in order; items that are no number are left out.
std::vector<int> LeerMedicamentos(const QString& lista);

} // namespace Interactions
