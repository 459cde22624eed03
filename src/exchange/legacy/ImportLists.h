#pragma once
// Small text rules shared by the imports of older data.

#include "core/RecordText.h"
#include "shell/RecordFacade.h"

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

// An imported patient into the store: with a local patient `idLocal`, its
// blank fields of `items` filled from `older`; without one, `newText` written
// as a new patient, whose id `idLocal` takes. True when a record was written.
inline bool WriteImportedPatient(RecordFacade& facade, QString& idLocal, const QString& older,
                                 const QStringList& items, const QString& newText)
{
    if (idLocal.isEmpty()) {
        idLocal = facade.GetNextId(QStringLiteral("12000000"));
        facade.PostReg(idLocal, newText);
        return true;
    }
    QString current = facade.GetReg(idLocal);
    if (!FillBlankFields(current, older, items))
        return false;
    facade.PostReg(idLocal, current);
    return true;
}

} // namespace legacy
