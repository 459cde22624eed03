#pragma once
// Small text rules shared by the imports of older data.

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

} // namespace legacy
