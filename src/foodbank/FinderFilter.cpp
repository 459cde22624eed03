#include "foodbank/FinderFilter.h"

#include "core/NumberText.h"
#include "core/TextRoutines.h"

namespace {

bool hasWildcard(QStringView pattern)
{
    return pattern.contains(u'%') || pattern.contains(u'_');
}

// Whether text contains pattern, "%" matching any run and "_" any one
// character, comparing the text's characters in lower case with the
// pattern's (already lower case): the greedy match with a leading and a
// trailing "%" that goes back to the last "%" on a mismatch. Nothing is
// allocated, so it can run over every row on every typed character.
bool likeContains(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype afterStar = 0;   // where the pattern resumes after the last "%"
    qsizetype starText = 0;    // where the text stood when it was met
    while (t < text.size()) {
        if (p == pattern.size())
            return true;
        const QChar pc = pattern[p];
        if (pc == u'%') {
            afterStar = ++p;
            starText = t;
        } else if (pc == u'_' || pc == text[t].toLower()) {
            ++p;
            ++t;
        } else {
            p = afterStar;
            t = ++starText;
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
    return likeContains(text, pattern);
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
        if (!body.isEmpty()) {
            m_terms.append(FinderTerm{plus, body, hasWildcard(body)});
        }
        at = end;
    }
}

bool FinderFilter::passes(QStringView name) const
{
    if (!m_on || m_terms.isEmpty())
        return true;
    if (name.compare(m_whole, Qt::CaseInsensitive) == 0)
        return true;
    for (const FinderTerm& term : m_terms) {
        const bool found =
            term.wildcards ? likeContains(name, term.pattern) : name.contains(term.pattern, Qt::CaseInsensitive);
        if (found != term.mustContain)
            return false;
    }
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
