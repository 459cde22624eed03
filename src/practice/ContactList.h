#pragma once
// The contact list's engine: its table of patients, how a patient record
// fills a row, the postal code of an address, the computed columns (last
// visit, visits, balance) and the load in pages, which a newer load
// supersedes.

#include "core/DateTimeTypes.h"
#include "platform/dataset/DataSet.h"
#include "practice/CashEntry.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TData_Q11;
class RecordFacade;

namespace cash {

inline constexpr qint64 PatientIdFirst = 12000001;
inline constexpr qint64 PatientIdLast = 12999999;

void DefineContactFields(dataset::DataSet& cds);
QStringList ContactHiddenFields();

// The first run of five digits of the address, up to the end of its line;
// empty when there is none.
QString ExtraerCodigoPostal(const QString& direccion);

struct ContactComputed
{
    bool diaUV = false, numVisitas = false, saldo = false;
};

struct ContactRow
{
    qint64 ref = 0;
    QString paciente, sexo, email, diagnostico, telefono, cp, consulta, estado;
    TDateTime aniv = 0; // day and month in the year 2000; 0 for none
    TDateTime diaUV = 0;
    int numVisitas = 0;
    Money saldo = 0;
};

// The row of a patient record, without the computed columns.
ContactRow ContactRowOf(qint64 id, const QString& campos, const std::function<QString(int)>& roomName,
                        const std::function<QString(int)>& stateName);
void AppendContact(dataset::DataSet& cds, const ContactRow& row, const ContactComputed& shown);

// The computed columns of every patient, read from the store in one query
// each (only those shown): visits (kind 13), the latest dated record, and
// the balance of the kind-15 entries with the stored kind-16 records.
struct ContactAggregates
{
    QHash<qint64, int> visits;
    QHash<qint64, TDateTime> lastVisit;
    QHash<qint64, Money> balance;
    QHash<qint64, std::pair<qint64, QString>> stored; // patient -> kind-16 id and text
};
ContactAggregates ReadContactAggregates(TData_Q11& data, const ContactComputed& shown);
// The patient's balance; `reg` receives the kind-16 record text to write
// (with `storedId` its id, 0 for a new one) only when the stored record holds
// another value or is missing while the balance is not 0; empty otherwise.
Money BalanceToStore(const ContactAggregates& aggregates, qint64 patient, QString& reg, qint64& storedId);

// The load counter: a load started later supersedes an earlier one.
class LoadCounter
{
public:
    int start() { return ++m_current; }
    bool current(int ticket) const { return ticket == m_current; }

private:
    int m_current = 0;
};

struct ContactLoadResult
{
    int rows = 0;
    bool stopped = false;    // Escape
    bool superseded = false; // a newer load started; the table was not touched
};
// The table is emptied and filled once every row was read; a superseded
// load leaves it as it was. `progress` is called between pages (outside the store's lock); it may pump
// events, and a load started meanwhile makes this one stop.
ContactLoadResult LoadContacts(TData_Q11& data, RecordFacade* facade, dataset::DataSet& cds,
                               const ContactComputed& shown, LoadCounter& counter, int ticket,
                               const std::function<QString(int)>& roomName,
                               const std::function<QString(int)>& stateName,
                               const std::function<bool(int done, int total)>& progress, int pageSize = 250);

} // namespace cash
