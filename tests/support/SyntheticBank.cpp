#include "SyntheticBank.h"

#include <QRandomGenerator>
#include <QSet>

#include <cmath>

QVariant SyntheticRow::value(const QString& column) const
{
    for (const auto& v : values)
        if (v.first == column)
            return v.second;
    return {};
}

QList<const SyntheticRow*> SyntheticBank::rowsOf(const QString& table) const
{
    QList<const SyntheticRow*> result;
    for (const SyntheticRow& r : rows)
        if (r.table == table)
            result << &r;
    return result;
}

namespace {

class Builder
{
public:
    explicit Builder(const SyntheticBankSpec& spec) : m_spec(spec), m_random(spec.seed) {}

    SyntheticBank build()
    {
        catalogue(QStringLiteral("Fam"), QStringLiteral("Familia"), SyntheticIds::Family, m_spec.families, m_bank.familyIds);
        catalogue(QStringLiteral("Ale"), QStringLiteral("Alérgeno"), SyntheticIds::Allergen, m_spec.allergens, m_bank.allergenIds);
        catalogue(QStringLiteral("Pal"), QStringLiteral("Tipología"), SyntheticIds::WordType, m_spec.wordTypes, m_bank.wordTypeIds);
        catalogue(QStringLiteral("Gru"), QStringLiteral("Grupo"), SyntheticIds::Group, m_spec.groups, m_bank.groupIds);
        ingredients();
        recipes();
        situations();
        return std::move(m_bank);
    }

private:
    int pick(const QList<int>& ids) { return ids.at(m_random.bounded(ids.size())); }

    void add(const QString& table, QList<QPair<QString, QVariant>> values)
    {
        m_bank.rows.append(SyntheticRow{table, std::move(values)});
    }

    void catalogue(const QString& table, const QString& noun, int firstId, int count, QList<int>& ids)
    {
        for (int i = 0; i < count; ++i) {
            const int id = firstId + i;
            ids << id;
            add(table, {{QStringLiteral("ID"), id}, {QStringLiteral("Nombre"), noun + u' ' + QString::number(i + 1)}});
        }
    }

    QList<QPair<QString, QVariant>> nutrientValues()
    {
        QList<QPair<QString, QVariant>> values;
        for (const QString& column : m_spec.nutrientColumns) {
            if (m_random.generateDouble() < m_spec.missingValueShare)
                values.append({column, QVariant()});
            else
                values.append({column, std::round(m_random.generateDouble() * 40000) / 100});
        }
        return values;
    }

    void ingredients()
    {
        for (int i = 0; i < m_spec.ingredients; ++i) {
            const int id = SyntheticIds::Ingredient + i;
            m_bank.ingredientIds << id;
            QList<QPair<QString, QVariant>> v{{QStringLiteral("Id"), id},
                                              {QStringLiteral("Nombre"), QStringLiteral("Ingrediente %1").arg(i + 1)},
                                              {QStringLiteral("NivelPiramide"), 1 + m_random.bounded(7)}};
            add(QStringLiteral("Ing"), v + nutrientValues());
            if (!m_bank.familyIds.isEmpty())
                add(QStringLiteral("IngFam"), {{QStringLiteral("IdIngrediente"), id},
                                               {QStringLiteral("IdFamilia"), pick(m_bank.familyIds)}});
            if (!m_bank.allergenIds.isEmpty() && m_random.bounded(4) == 0)
                add(QStringLiteral("IngAle"), {{QStringLiteral("IdIngrediente"), id},
                                               {QStringLiteral("IdAlergenico"), pick(m_bank.allergenIds)}});
        }
    }

    // Distinct ids drawn from a list, at most n.
    QList<int> distinct(const QList<int>& ids, int n)
    {
        QList<int> chosen;
        QSet<int> seen;
        for (int tries = 0; tries < n * 3 && chosen.size() < n && !ids.isEmpty(); ++tries) {
            const int id = pick(ids);
            if (!seen.contains(id)) {
                seen.insert(id);
                chosen << id;
            }
        }
        return chosen;
    }

    void recipes()
    {
        for (int i = 0; i < m_spec.recipes; ++i) {
            const int id = SyntheticIds::Recipe + i;
            m_bank.recipeIds << id;
            const QList<int> parts = distinct(m_bank.ingredientIds, 1 + m_random.bounded(qMax(1, m_spec.ingredientsPerRecipe)));
            QList<QPair<QString, QVariant>> v{
                {QStringLiteral("Id"), id},
                {QStringLiteral("Nombre"), QStringLiteral("Receta %1").arg(i + 1)},
                {QStringLiteral("IdIngrediente"), parts.isEmpty() ? QVariant(0) : QVariant(parts.front())},
                {QStringLiteral("GrMin"), 50.0},
                {QStringLiteral("GrMax"), 300.0},
                {QStringLiteral("GramosBase"), 100.0 * parts.size()}};
            add(QStringLiteral("Rec"), v + nutrientValues());
            for (int ing : parts)
                add(QStringLiteral("RecIng"), {{QStringLiteral("IdReceta"), id}, {QStringLiteral("IdIngrediente"), ing},
                                               {QStringLiteral("Gramos"), 100.0}});
            for (int g : distinct(m_bank.groupIds, m_spec.groupsPerRecipe))
                add(QStringLiteral("RecGru"), {{QStringLiteral("IdReceta"), id}, {QStringLiteral("IdGrupo"), g}});
            if (!m_bank.wordTypeIds.isEmpty() && m_random.bounded(3) == 0)
                add(QStringLiteral("RecPal"), {{QStringLiteral("IdReceta"), id},
                                               {QStringLiteral("IdPalabra"), pick(m_bank.wordTypeIds)}});
        }
    }

    // Each situation excludes a family, an allergen and the next situation.
    void situations()
    {
        for (int i = 0; i < m_spec.situations; ++i) {
            const int id = SyntheticIds::Situation + i;
            m_bank.situationIds << id;
            QString tokens = QStringLiteral(".");
            if (!m_bank.familyIds.isEmpty())
                tokens += QStringLiteral("F%1.").arg(pick(m_bank.familyIds));
            if (!m_bank.allergenIds.isEmpty())
                tokens += QStringLiteral("A%1.").arg(pick(m_bank.allergenIds));
            tokens += QStringLiteral("S%1.").arg(SyntheticIds::Situation + (i + 1) % m_spec.situations);
            add(QStringLiteral("Sit"), {{QStringLiteral("ID"), id},
                                        {QStringLiteral("Nombre"), QStringLiteral("Situación %1").arg(i + 1)},
                                        {QStringLiteral("Exclusiones"), tokens}});
        }
    }

    const SyntheticBankSpec& m_spec;
    QRandomGenerator m_random;
    SyntheticBank m_bank;
};

} // namespace

SyntheticBank makeSyntheticBank(const SyntheticBankSpec& spec)
{
    return Builder(spec).build();
}
