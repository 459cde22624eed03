#pragma once
// The filter grammar of the bank finders' filter box, as a typed predicate
// over names (never as filter expression text, so any typed character, an
// apostrophe included, is only a character to look for).
//
// The typed text is cut into at most five terms: a term begins with "+" (the
// name must contain it) or "-" (the name must not contain it), a text that
// begins with neither has a "+" before it, and each term runs up to the next
// "+" or "-". Text after the fifth term is ignored, and so are empty terms.
// Inside a term "%" matches any run of characters and "_" any one character.
// Case is ignored. A name also passes when it equals the whole typed text.
// The names searched are the accented ones when the typed text has accented
// vowels, else the names without accents.

#include <QList>
#include <QString>
#include <QStringView>

struct FinderTerm
{
    bool mustContain = true;   // "+"; false for "-"
    QString pattern;           // lower case, never empty
    bool wildcards = false;    // holds "%" or "_"
};

class FinderFilter
{
public:
    // The filter of a typed text; an empty text is no filter.
    explicit FinderFilter(const QString& typed = QString());

    static constexpr int MaxTerms = 5;

    // False for an empty text: the filter is off and every row shows.
    bool isOn() const { return m_on; }
    // Whether the accented names are searched (the typed text has accents).
    bool searchesAccentedNames() const { return m_accented; }
    const QList<FinderTerm>& terms() const { return m_terms; }

    // Whether a row passes, given the name searched (Nombre or NombreSA,
    // as searchesAccentedNames() says).
    bool passes(QStringView name) const;

    // The filter in force, in the grammar's words, for the debug label.
    QString describe() const;

private:
    bool m_on = false;
    bool m_accented = false;
    QString m_whole;           // the typed text, lower case
    QList<FinderTerm> m_terms;
};

// Whether `text` contains `pattern`, where "%" in the pattern matches any run
// of characters and "_" any one character; the pattern in lower case, the
// text in any case.
bool ContainsLike(QStringView text, QStringView pattern);

// The count label: shown and total as whole numbers with thousands
// separators, joined by " de " in the interface language ("12 de 1.345").
QString FinderCountText(int shown, int total, const QString& de);
