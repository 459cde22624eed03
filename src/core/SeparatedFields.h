#pragma once
// The fields of a separated list, read as if the text were framed by the
// separator: "" and the lone separator hold none, "||" holds one empty field,
// and a|b, |a|b and |a|b| all hold a and b. Fields are numbered from 1; a
// field beyond the last is empty. The "|"-lists of record texts and the
// separated-field routines both read lists this way.

#include <QChar>
#include <QStringView>

#include <algorithm>

class SeparatedFields
{
public:
    SeparatedFields(QStringView list, QChar separator) : m_separator(separator)
    {
        if (list.isEmpty() || (list.size() == 1 && list[0] == separator))
            return;
        const qsizetype start = list.startsWith(separator) ? 1 : 0;
        const qsizetype end = list.endsWith(separator) ? list.size() - 1 : list.size();
        m_inner = list.mid(start, std::max<qsizetype>(end - start, 0));
        m_hasFields = true;
    }

    int count() const { return m_hasFields ? int(m_inner.count(m_separator)) + 1 : 0; }

    // Calls visit(field, index) from index 1 on until it returns false.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        if (!m_hasFields)
            return;
        qsizetype from = 0;
        for (int index = 1;; ++index) {
            const qsizetype bar = m_inner.indexOf(m_separator, from);
            const QStringView field = m_inner.mid(from, (bar < 0 ? m_inner.size() : bar) - from);
            if (!visit(field, index) || bar < 0)
                return;
            from = bar + 1;
        }
    }

    // Field n; empty for n below 1 or beyond the last field.
    QStringView item(int n) const
    {
        QStringView found;
        if (n > 0)
            forEach([&](QStringView field, int index) {
                if (index == n)
                    found = field;
                return index < n;
            });
        return found;
    }

private:
    QChar m_separator;
    QStringView m_inner;
    bool m_hasFields = false;
};
