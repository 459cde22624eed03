#pragma once
// Small text rules shared by the imports of older data.

#include "core/RecordText.h"

#include <QString>
#include <QStringList>

namespace legacy {

// The ids of a "|"-separated list, empty fields left out.
inline QStringList Ids(const QString& list)
{
    return list.split(u'|', Qt::SkipEmptyParts);
}

// A record text with one bar at each end and no empty field.
inline QString Framed(QString text)
{
    if (!text.startsWith(u'|'))
        text.prepend(u'|');
    if (!text.endsWith(u'|'))
        text.append(u'|');
    return text.replace(QStringLiteral("||"), QStringLiteral("|"));
}

// The fields of `items` that are blank in `current` and filled in `older`
// take the older value; true when `current` changed.
inline bool FillBlankFields(QString& current, const QString& older, const QStringList& items)
{
    const QString was = current;
    for (const QString& item : items) {
        const QString value = GetRegStr(older, item);
        if (GetRegStr(current, item).trimmed().isEmpty() && !value.trimmed().isEmpty())
            SetRegStr(current, item, value);
    }
    return current != was;
}

} // namespace legacy
