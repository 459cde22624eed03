#pragma once
// The family of a diet printed for several persons: the persons, their daily
// energy need, the stored comma line that travels with the diet, the family
// factor that scales the printed grams, and the two sums the family portions
// feed: the weekly shopping list and the grams eaten by ingredient family.

#include "diet/DietModel.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace dietreport {

struct PersonaFamilia
{
    QString nombre;
    QString sexo = QStringLiteral("H"); // "H" man, anything else a woman
    int peso = 0;
    int edad = 0;
    int altura = 0;
    int actividad = 1;
    int consumo = 0; // computed
};

// The click zones of the painted list: 1000..7000 + row (1-based) and the add zone.
enum ZonaFamilia { ZonaNombre = 1, ZonaSexo, ZonaPeso, ZonaEdad, ZonaAltura, ZonaActividad, ZonaEliminar };
constexpr int ZonaAnyadir = 999002;
inline int ZonaFam(int columna, int fila) { return columna * 1000 + fila; }

// The persons as the diet's comma line: name, sex, age, height, activity,
// weight per person, each field followed by ",".
QString FamiliaATexto(const std::vector<PersonaFamilia>& fam);
// The persons of a stored line; reading stops at the first person that
// cannot be read (the persons before it are kept).
std::vector<PersonaFamilia> FamiliaDesdeTexto(QString texto);

// The need of one person: Harris-Benedict plus the activity; the holder with
// an energy range condition (min, max) takes its midpoint limited to
// 1000..2500. A person without weight, age or height counts no need.
int ConsumoPersona(const PersonaFamilia& p, bool esTitular, std::optional<std::pair<double, double>> rangoEnergia);

// The family factor: the sum of the needs over the diet's energy. A diet of
// 0 kcal gives factor 1 and total 0.
struct FactorResultado
{
    double kCalTotal = 0;
    double factor = 1;
};
FactorResultado FactorDeFamilia(const std::vector<PersonaFamilia>& fam, double kCal);

// What the sums read of the food bank.
struct IngredienteCompra
{
    QString nombre;
    double precio = 0;
    bool oculto = false;
};
struct FamiliaBanco
{
    int id = 0;
    QString nombre;
    bool noUsarEnListaCompra = false;
};
class BancoCompra
{
public:
    virtual ~BancoCompra() = default;
    virtual double gramosBase(int idReceta) = 0;                                   // 0 when missing
    virtual std::vector<std::pair<int, double>> ingredientes(int idReceta) = 0;   // in table order
    virtual std::optional<IngredienteCompra> ingrediente(int id) = 0;
    virtual std::vector<int> familiasDe(int idIngrediente) = 0;                    // lowest id first
    virtual std::optional<FamiliaBanco> familia(int id) = 0;
};

// BancoCompra over an open bank file; each lookup is read once.
std::unique_ptr<BancoCompra> NuevoBancoCompra(db::Database& database);

struct LineaListaCompra
{
    int semana = 0;
    int id = 0;
    QString nombre;
    double gramos = 0;
    QString familia;
    double precioKg = 0;
    double precio = 0;
};
// The shopping list in print order: week, family name, ingredient name (then id).
std::vector<LineaListaCompra> CalcularListaCompra(const TDieta_Q11& dieta, BancoCompra& bank, double factorFamilia);

struct FilaResFam
{
    int id = 0;
    QString nombre;
    double gramos = 0;
};
// The grams by ingredient family, most grams first (equal grams: family id).
// An ingredient without family row counts under family 0 with an empty name.
std::vector<FilaResFam> CalcularIngestaPorFamilias(const TDieta_Q11& dieta, BancoCompra& bank, double factorFamilia,
                                                   double* grtotal = nullptr);

} // namespace dietreport
