#include "foodbank/FinderFilter.h"

#include "core/NumberText.h"
#include "core/TextRoutines.h"

namespace {

bool hasWildcard(QStringView pattern)
{
    return pattern.contains(u'%') || pattern.contains(u'_');
}

// Whether text matches pattern from its first character to its last, "%"
// and "_" being wildcards: the greedy match that goes back to the last "%"
// on a mismatch (linear for patterns with one "%", never exponential).
bool matchesWhole(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace

bool ContainsLike(QStringView text, QStringView pattern)
{
    if (!hasWildcard(pattern))
        return text.contains(pattern);
    // "%" + pattern + "%": try every start, and the tail is free.
    QString wrapped;
    wrapped.reserve(pattern.size() + 2);
    wrapped += u'%';
    wrapped += pattern;
    wrapped += u'%';
    return matchesWhole(text, wrapped);
}

FinderFilter::FinderFilter(const QString& typed)
{
    if (typed.isEmpty())
        return;
    m_on = true;
    m_accented = StripAccents(typed) != typed;
    m_whole = typed.toLower();

    QString text = m_whole;
    if (!text.startsWith(u'+') && !text.startsWith(u'-'))
        text.prepend(u'+');
    qsizetype at = 0;
    int count = 0;
    while (at < text.size() && count < MaxTerms) {
        const bool plus = text[at] == u'+';
        qsizetype end = at + 1;
        while (end < text.size() && text[end] != u'+' && text[end] != u'-')
            ++end;
        ++count;
        const QString body = text.mid(at + 1, end - at - 1);
        if (!body.isEmpty())
            m_terms.append(FinderTerm{plus, body});
        at = end;
    }
}

bool FinderFilter::passes(QStringView name) const
{
    if (!m_on || m_terms.isEmpty())
        return true;
    const QString lower = name.toString().toLower();
    if (lower == m_whole)
        return true;
    for (const FinderTerm& term : m_terms)
        if (ContainsLike(lower, term.pattern) != term.mustContain)
            return false;
    return true;
}

QString FinderFilter::describe() const
{
    if (!m_on)
        return QString();
    const QString field = m_accented ? QStringLiteral("Nombre") : QStringLiteral("NombreSA");
    QStringList parts;
    for (const FinderTerm& term : m_terms)
        parts << QStringLiteral("%1\"%2\"").arg(term.mustContain ? QString() : QStringLiteral("not "), term.pattern);
    const QString whole = QStringLiteral("%1 = \"%2\"").arg(field, m_whole);
    if (parts.isEmpty())
        return QStringLiteral("every row");
    return QStringLiteral("%1 contains %2, or %3").arg(field, parts.join(QStringLiteral(" and ")), whole);
}

QString FinderCountText(int shown, int total, const QString& de)
{
    return FormatFloat(QStringLiteral("#,##0"), shown) + u' ' + de + u' ' + FormatFloat(QStringLiteral("#,##0"), total);
}
