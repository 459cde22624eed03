#pragma once
// The contact list's engine: its table of patients, how a patient record
// fills a row, the postal code of an address, the computed columns (last
// visit, visits, balance) and the load in pages, which a newer load
// supersedes.

#include "core/DateTimeTypes.h"
#include "platform/dataset/DataSet.h"
#include "practice/CashEntry.h"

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

// The computed columns of one patient, read from the store.
TDateTime LastVisitOf(TData_Q11& data, qint64 patient);
int VisitCountOf(TData_Q11& data, qint64 patient);
// The balance from the patient's kind-15 entries; the kind-16 record is
// written through the facade only when it holds another value (or is
// missing while the balance is not 0).
Money BalanceOfPatient(TData_Q11& data, RecordFacade* facade, qint64 patient);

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
