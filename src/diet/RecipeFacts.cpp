#include "diet/RecipeFacts.h"

#include "diet/UnitVelmora_Q11.h"

#include "core/NumberText.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <limits>

namespace {

// Whole grams of a portion limit. A bank may hold any number there; one no
// portion can have is held at the limits of an int rather than wrapped.
int wholeGrams(double value)
{
    return int(std::clamp<qint64>(RoundHalfEvenInt(value), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace

RecipeFacts RecipeFacts::load(TVM_Q11& vm)
{
    RecipeFacts facts;
    db::Database& d = vm.database();
    db::Query rec(d, QStringLiteral("SELECT \"Id\", \"GrMin\", \"GrMax\", \"GramosBase\", \"Repeticion\", \"IdIngrediente\" "
                                    "FROM \"Rec\" ORDER BY \"Id\""));
    while (rec.next()) {
        RecipeFact f;
        f.id = int(rec.integer(0));
        f.grMin = wholeGrams(rec.real(1));
        f.grMax = wholeGrams(rec.real(2));
        f.gramosBase = wholeGrams(rec.real(3));
        f.repeticion = int(rec.integer(4));
        f.idIngrediente = int(rec.integer(5));
        facts.addRecipe(f);
    }
    db::Query pal(d, QStringLiteral("SELECT \"ID\", \"Dias\", \"Horas\" FROM \"Pal\""));
    while (pal.next())
        facts.addWordType(int(pal.integer(0)), int(pal.integer(1)), int(pal.integer(2)));
    db::Query links(d, QStringLiteral("SELECT \"IdReceta\", \"IdPalabra\" FROM \"RecPal\" ORDER BY \"IdReceta\", \"IdPalabra\""));
    while (links.next())
        facts.addRecipeWordType(int(links.integer(0)), int(links.integer(1)));
    db::Query gru(d, QStringLiteral("SELECT \"ID\", \"Nombre\" FROM \"Gru\""));
    while (gru.next())
        facts.addGroup(int(gru.integer(0)), gru.text(1));
    facts.finish();
    return facts;
}

void RecipeFacts::addRecipe(const RecipeFact& fact)
{
    const auto it = m_index.constFind(fact.id);
    if (it != m_index.cend()) {
        m_recipes[size_t(*it)] = fact;
        return;
    }
    m_index.insert(fact.id, int(m_recipes.size()));
    m_recipes.push_back(fact);
}

void RecipeFacts::addWordType(int idPalabra, int dias, int horas)
{
    m_wordTypes.insert(idPalabra, WordSpacing{idPalabra, dias, horas});
}

void RecipeFacts::addRecipeWordType(int idReceta, int idPalabra)
{
    const int i = indexOf(idReceta);
    if (i >= 0)
        m_recipes[size_t(i)].palabras.push_back(idPalabra);
}

void RecipeFacts::addGroup(int idGrupo, const QString& nombre) { m_groups.insert(idGrupo, nombre); }

void RecipeFacts::finish()
{
    for (RecipeFact& f : m_recipes) {
        f.espaciadas.clear();
        f.diasMax = 0;
        for (int pal : f.palabras) {
            const auto it = m_wordTypes.constFind(pal);
            if (it == m_wordTypes.cend() || (it->dias <= 0 && it->horas <= 0))
                continue;
            f.espaciadas.push_back(*it);
            f.diasMax = std::max(f.diasMax, it->dias);
        }
    }
}
