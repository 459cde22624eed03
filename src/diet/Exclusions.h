#pragma once
// The exclusion token string: tokens of one kind letter and the id of a bank
// row, each closed by a dot, the whole opened by a dot (".S12.F3.I45.R156.").
// The expansion follows situations, families, allergens, ingredients, word
// types and groups down to the recipes they exclude.

#include <QList>
#include <QString>

namespace Exclusion {

constexpr QChar Situacion = u'S';
constexpr QChar Familia = u'F';
constexpr QChar Alergeno = u'A';
constexpr QChar Ingrediente = u'I';
constexpr QChar Palabra = u'P';
constexpr QChar Grupo = u'G';
constexpr QChar Receta = u'R';

// True when "." + token + "." stands in the text.
bool TieneToken(const QString& exclusiones, const QString& token);

// The text with the token added at its end when it is not there yet; an
// empty text becomes "." + token + ".".
QString AgregaToken(const QString& exclusiones, const QString& token);

// Tokens of the food-drug interaction lists ("AEG..." and "GEN...", any case),
// which mean nothing to the expansion.
bool EsTokenDeInteraccion(const QString& piece);

// One of the seven kind letters.
bool EsLetraDeExclusion(QChar letter);

// What the expansion needs to know of a bank.
class ExclusionLookup
{
public:
    virtual ~ExclusionLookup() = default;
    virtual QString exclusionesDeSituacion(int idSituacion) = 0;
    virtual QList<int> ingredientesDeFamilia(int idFamilia) = 0;
    virtual QList<int> ingredientesConAlergeno(int idAlergeno) = 0;
    // Recipes whose main ingredient is the ingredient.
    virtual QList<int> recetasConIngredientePrincipal(int idIngrediente) = 0;
    // Recipes that contain the ingredient.
    virtual QList<int> recetasConIngrediente(int idIngrediente) = 0;
    virtual QList<int> recetasDePalabra(int idPalabra) = 0;
    // Recipes of the group, in recipe-id order.
    virtual QList<int> recetasDeGrupo(int idGrupo) = 0;
};

// The explicit tokens and everything they reach, each token listed once, in
// the order first met, depth first. "." for an empty text.
QString ExpandeExclusiones(const QString& explicitas, ExclusionLookup& lookup,
                           bool soloIngredientePrincipal);

} // namespace Exclusion
