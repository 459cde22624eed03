#pragma once
// The evolution chart's record source over the program's record facade.

#include "charts/EvolutionChart.h"

class RecordFacade;

class FacadeRecordSource : public EvolutionRecordSource
{
public:
    explicit FacadeRecordSource(RecordFacade& facade) : m_facade(facade) {}
    QString GetList(qint64 from, qint64 to, const QString& filter, const QString& orderBy) override;
    QString GetReg(const QString& id) override;

private:
    RecordFacade& m_facade;
};
