#pragma once
// The evolution chart's record source over the program's record facade.

#include "charts/GraficoEvolutivo.h"

class RecordFacade;

class FuenteRegistrosFacade : public FuenteRegistrosEvolutivo
{
public:
    explicit FuenteRegistrosFacade(RecordFacade& facade) : m_facade(facade) {}
    QString GetList(qint64 desde, qint64 hasta, const QString& con, const QString& orden) override;
    QString GetReg(const QString& id) override;

private:
    RecordFacade& m_facade;
};
