/*
 * Hands both kinds of request to the facade held by reference, with an empty string as GetList's
 * fifth argument.
 */
#include "charts/FuenteRegistrosFacade.h"

#include "shell/RecordFacade.h"

QString FuenteRegistrosFacade::GetList(qint64 desde, qint64 hasta, const QString& con, const QString& orden)
{
    return m_facade.GetList(desde, hasta, con, orden, QString());
}

QString FuenteRegistrosFacade::GetReg(const QString& id)
{
    return m_facade.GetReg(id);
}
