#include "diet/RepetitionRules.h"

#include <QSet>

#include <algorithm>

RecipeGrid::RecipeGrid(const TDieta_Q11& dieta, const RecipeFacts& facts)
    : m_dias(dieta.GetNumDias()), m_columnas(dieta.GetNumPlatos()), m_cells(size_t(m_dias * m_columnas), -1)
{
    for (int d = 0; d < m_dias; ++d) {
        const auto& day = dieta.Platos[size_t(d)];
        for (int h = 0; h < m_columnas && h < int(day.size()); ++h)
            if (day[size_t(h)].Receta != 0)
                set(d, h, facts.indexOf(day[size_t(h)].Receta));
    }
}

RepetitionRules::RepetitionRules(const RecipeFacts& facts, RepetitionSettings settings)
    : m_facts(facts), m_settings(settings)
{
}

bool RepetitionRules::PlatoRepetido(const TDieta_Q11& dieta, int d, int h, int idReceta) const
{
    if (idReceta == 0)
        return false;
    return repetido(RecipeGrid(dieta, m_facts), d, h, m_facts.indexOf(idReceta));
}

bool RepetitionRules::repetido(const RecipeGrid& grid, int d, int h, int candidate) const
{
    if (candidate < 0)
        return true;
    if (sameRecipeOrMainIngredient(grid, d, h, candidate))
        return true;
    return m_settings.BtnChkRepeticionesPorTipologia && wordTypeTooClose(grid, d, h, candidate);
}

namespace {

// True when `test` holds for one of the recipes placed within `days` days of
// day d (limited to the diet), the cell (d, h) itself left out; cells are
// walked day by day, meal by meal.
template <typename Test>
bool anyCellWithin(const RecipeGrid& grid, int d, int h, int days, Test test)
{
    const int first = std::max(0, d - days);
    const int last = std::min(grid.dias() - 1, d + days);
    for (int t = first; t <= last; ++t) {
        for (int m = 0; m < grid.columnas(); ++m) {
            if (t == d && m == h)
                continue;
            const int other = grid.at(t, m);
            if (other >= 0 && test(t, m, other))
                return true;
        }
    }
    return false;
}

} // namespace

bool RepetitionRules::sameRecipeOrMainIngredient(const RecipeGrid& grid, int d, int h, int candidate) const
{
    const RecipeFact& c = m_facts.at(candidate);
    if (c.idIngrediente == 0 || c.repeticion <= 0)
        return false;
    return anyCellWithin(grid, d, h, c.repeticion, [&](int, int, int other) {
        if (other == candidate)
            return true;
        return m_facts.at(other).idIngrediente == c.idIngrediente && !m_settings.BtnChkRepeticionesPorNombre;
    });
}

bool RepetitionRules::wordTypeTooClose(const RecipeGrid& grid, int d, int h, int candidate) const
{
    const RecipeFact& c = m_facts.at(candidate);
    if (c.espaciadas.empty())
        return false;
    return anyCellWithin(grid, d, h, c.diasMax, [&](int t, int m, int other) {
        for (int pal : m_facts.at(other).palabras) {
            // The last entry with the id counts.
            const auto found = std::find_if(c.espaciadas.rbegin(), c.espaciadas.rend(),
                                            [pal](const WordSpacing& w) { return w.idPalabra == pal; });
            if (found == c.espaciadas.rend() || found->dias + found->horas <= 0)
                continue;
            if (d - found->dias < t && t < d + found->dias)
                return true;
            if (t == d && h - found->horas < m && m < h + found->horas)
                return true;
        }
        return false;
    });
}

QString RepeatedRecipeMarks::RecetaRepetida(const TDieta_Q11& dieta, int id, bool BtnChkMostrarRepeticiones)
{
    // Emptying works whatever the setting, so no stale list survives a
    // change of the setting.
    if (id == -1) {
        m_lista.clear();
        return {};
    }
    if (!BtnChkMostrarRepeticiones)
        return {};
    if (m_lista.isEmpty()) {
        m_lista = QStringLiteral(".");
        QSet<int> seen, repeated;
        for (const auto& day : dieta.Platos) {
            for (const tPlato& p : day) {
                if (p.Gramos <= 0 || p.Receta <= 0)
                    continue;
                if (!seen.contains(p.Receta)) {
                    seen.insert(p.Receta);
                } else if (!repeated.contains(p.Receta)) {
                    repeated.insert(p.Receta);
                    m_lista += QString::number(p.Receta) + u'.';
                }
            }
        }
    }
    const QString key = u'.' + QString::number(id) + u'.';
    if (!m_lista.contains(key))
        return {};
    const QStringList entries = m_lista.split(u'.', Qt::SkipEmptyParts);
    return QString::number(entries.indexOf(QString::number(id)) + 1);
}
