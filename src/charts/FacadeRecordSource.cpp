/*
 * Passes list and record requests on to the referenced facade, giving GetList an empty fifth
 * argument.
 */
#include "charts/FacadeRecordSource.h"

#include "shell/RecordFacade.h"

QString FacadeRecordSource::GetList(qint64 from, qint64 to, const QString& filter, const QString& orderBy)
{
    return m_facade.GetList(from, to, filter, orderBy, QString());
}

QString FacadeRecordSource::GetReg(const QString& id)
{
    return m_facade.GetReg(id);
}
