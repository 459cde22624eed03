#include "patients/MedicinesSelection.h"

#include "foodbank/TwoListSelection.h"
#include "platform/dataset/DataSet.h"

void RepartirMedicamentos(TwoListSelection& seleccion, const QString& medicamentos,
                          const std::vector<InteractionDrug>& drugs)
{
    const QString actual = u'|' + QString(medicamentos).replace(u'~', QStringLiteral("||"));
    for (const InteractionDrug& d : drugs) {
        const bool incluido = actual.contains(u'|' + QString::number(d.id) + u'|');
        TwoListSelection::AppendRow(incluido ? seleccion.CdsI : seleccion.CdsE, d.id, d.nombre);
    }
}

QString MedicamentosIncluidos(const dataset::DataSet& incluidos)
{
    dataset::DataSet c;
    c.cloneCursor(incluidos);
    QString s;
    for (c.first(); !c.eof(); c.next())
        s += QString::number(c.fieldByName(u"Id").asInteger()) + u'~';
    return s;
}

std::function<QString(const QString& id)> NombreDeMedicamento(const InteractionDrugsLink& link)
{
    if (!link.drugs)
        return {};
    return [drugs = link.drugs](const QString& id) -> QString {
        for (const InteractionDrug& d : drugs())
            if (QString::number(d.id) == id)
                return d.nombre;
        return {};
    };
}
