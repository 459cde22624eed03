/*
 * Edits dotted token strings and expands them by recursion. The text is split into pieces, and
 * each usable piece is recorded and then followed through the lookup, whose ids come back as new
 * tokens to handle. A set of tokens already met is shared by the whole run. For example, if
 * situation 1 holds ".F3.", family 3 holds ingredient 45 and recipe 156 contains it, ".S1."
 * becomes ".S1.F3.I45.R156.".
 */
#include "diet/Exclusions.h"

#include <QSet>

namespace Exclusion {

bool TieneToken(const QString& exclusiones, const QString& token)
{
    // The dots on both sides make the match whole: "F3" is not found in ".F33.".
    return exclusiones.contains(u'.' + token + u'.');
}

QString AgregaToken(const QString& exclusiones, const QString& token)
{
    if (TieneToken(exclusiones, token))
        return exclusiones;
    QString result = exclusiones.isEmpty() ? QStringLiteral(".") : exclusiones;
    // Without a closing dot, ".F3" plus "I4" would run together as one piece.
    if (!result.endsWith(u'.'))
        result += u'.';
    return result + token + u'.';
}

bool EsTokenDeInteraccion(const QString& piece)
{
    return piece.startsWith(QLatin1String("AEG"), Qt::CaseInsensitive)
        || piece.startsWith(QLatin1String("GEN"), Qt::CaseInsensitive);
}

bool EsLetraDeExclusion(QChar letter)
{
    return QStringView(u"SFAIPGR").contains(letter);
}

namespace {

class Expansion
{
public:
    Expansion(ExclusionLookup& lookup, bool soloPrincipal) : m_lookup(lookup), m_soloPrincipal(soloPrincipal) {}

    void handlePieces(const QString& text)
    {
        const QStringList pieces = text.split(u'.', Qt::SkipEmptyParts);
        for (const QString& piece : pieces) {
            // Tested before the letter, because "AEG" and "GEN" begin with the valid letters A and
            // G and would otherwise enter the result.
            if (EsTokenDeInteraccion(piece) || !EsLetraDeExclusion(piece.front()))
                continue;
            handle(piece.front(), piece.mid(1));
        }
    }

    QString result() const { return m_result; }

private:
    void handle(QChar kind, const QString& id)
    {
        const QString token = kind + id;
        if (m_seen.contains(token)) // also stops a situation that reaches itself
            return;
        // Recorded before the recursion, so a cycle of situations ends at its second visit.
        m_seen.insert(token);
        m_result += token + u'.';

        bool isNumber = false;
        const int n = id.toInt(&isNumber);
        // A token without a whole-number id stays in the result but leads nowhere.
        if (!isNumber)
            return;
        switch (kind.unicode()) {
        case 'S': handlePieces(m_lookup.exclusionesDeSituacion(n)); break;
        case 'F': handleAll(Ingrediente, m_lookup.ingredientesDeFamilia(n)); break;
        case 'A':
            // An allergen harms in any amount: its ingredients exclude every
            // recipe that holds them, also where only main ingredients count.
            for (int ing : m_lookup.ingredientesConAlergeno(n)) {
                handle(Ingrediente, QString::number(ing));
                // Runs even when the ingredient was met earlier, since that visit added only the
                // recipes it is the main one of.
                if (m_soloPrincipal)
                    handleAll(Receta, m_lookup.recetasConIngrediente(ing));
            }
            break;
        case 'I':
            handleAll(Receta, m_soloPrincipal ? m_lookup.recetasConIngredientePrincipal(n)
                                              : m_lookup.recetasConIngrediente(n));
            break;
        case 'P': handleAll(Receta, m_lookup.recetasDePalabra(n)); break;
        case 'G': handleAll(Receta, m_lookup.recetasDeGrupo(n)); break;
        default: break;
        }
    }

    void handleAll(QChar kind, const QList<int>& ids)
    {
        for (int id : ids)
            handle(kind, QString::number(id));
    }

    ExclusionLookup& m_lookup;
    bool m_soloPrincipal;
    QSet<QString> m_seen;
    QString m_result = QStringLiteral(".");
};

} // namespace

QString ExpandeExclusiones(const QString& explicitas, ExclusionLookup& lookup, bool soloIngredientePrincipal)
{
    Expansion expansion(lookup, soloIngredientePrincipal);
    expansion.handlePieces(explicitas);
    return expansion.result();
}

} // namespace Exclusion
