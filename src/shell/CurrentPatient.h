#pragma once
// The current patient: the in-memory dataset `Registros` with every record
// of the patient open in the file page, newest first under the patient's own
// record, and the searches over those records. Used on the user-interface
// thread only.

#include "core/DateTimeTypes.h"
#include "platform/dataset/DataSet.h"

#include <QString>

#include <functional>

class CurrentPatient
{
public:
    // `nextId` gives a new id of a kind ("12", "13") for rows posted without one.
    explicit CurrentPatient(std::function<QString(const QString&)> nextId);

    dataset::DataSet& Registros() { return m_registros; }
    // The loaded patient's id, 0 when none (the dataset's tag).
    qint64 Tag = 0;

    // Empties the dataset (opening it when closed).
    void empty();
    void close();
    // Adds one record as loaded from the store. `translate` gives the
    // translated caption. False for sub-kinds that are not shown.
    bool addLoaded(qint64 lineId, QString campos, const std::function<QString(const QString&)>& translate);

    struct Found
    {
        bool found = false;
        QString value;
        QString campos;
        qint64 lineId = 0;
    };
    // The searches go through a clone cursor, so the dataset's own position
    // does not move; they start with the patient's own record, then the
    // newest record.
    Found buscaValor(const QString& nombreCampo, const QString& nombreTabla, TDateTime desde, TDateTime hasta) const;
    Found buscaValorStr(const QString& nombreCampo, const QString& nombreTabla) const;
    Found buscaValorEnSerial(const QString& nombreCampo, TDateTime desde, TDateTime hasta) const;

    // "True" is 1, "False" 0, otherwise the number (0 when not one).
    static double ValueAsNumber(const QString& value);

private:
    template <typename Match>
    Found search(Match match) const;

    dataset::DataSet m_registros;
    std::function<QString(const QString&)> m_nextId;
};
