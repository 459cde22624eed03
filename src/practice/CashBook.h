#pragma once
// The cash book's engine: its table of entries, how an entry fills a row,
// the period and entry-type conditions, the totals, and the load of the
// kind-15 records in pages (the store's lock is held for one page at a time,
// never while the caller pumps events or shows progress).

#include "core/DateTimeTypes.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/ChangeStamp.h"
#include "practice/CashEntry.h"

#include <QString>
#include <QStringList>

#include <functional>

class TData_Q11;

namespace cash {

// ---- the table

// The fields of the cash book's table, in order; `Id` and `Ref` hidden.
void DefineCashBookFields(dataset::DataSet& cds);
QStringList CashBookHiddenFields();

struct CashBookRow
{
    QString id;
    TDateTime fecha = 0;
    std::optional<qint64> numero; // empty for receipts
    bool badNumero = false;       // `Numero` was not an integer text
    QString nif, paciente, concepto, ref, usuario, formaDePago;
    Money base = 0, iva = 0, iva2 = 0, debe = 0, paga = 0;
    Money porIva = 0, porIva2 = 0;
};

// How an entry's record fills a row; the patient's name and tax number are
// asked only when needed.
CashBookRow CashBookRowOf(qint64 id, const QString& campos, const std::function<QString(const QString&)>& patientName,
                          const std::function<QString(const QString&)>& patientNif);
void AppendRow(dataset::DataSet& cds, const CashBookRow& row);

// ---- periods and entry types

enum class Period { Todo = 0, Dia, Semana, Mes, Trimestre, Anio };
enum class EntryType { Cualquiera = 0, Recibo, Factura };
const QStringList& PeriodNames();
const QStringList& EntryTypeNames();

// The anchor moved one period forward (+1) or back (-1).
TDateTime MovePeriod(Period period, TDateTime anchor, int direction);
// The first and last day of the period holding the anchor (Todo: 0, 0).
struct DayRange
{
    TDateTime first = 0, last = 0;
};
DayRange PeriodRange(Period period, TDateTime anchor);
// The filter with its date conditions replaced by the period's.
QString ApplyPeriod(const QString& filtro, Period period, TDateTime anchor);
// The filter with its number conditions replaced by the entry type's.
QString ApplyEntryType(const QString& filtro, EntryType type);

// ---- totals

struct CashTotals
{
    Money base = 0, iva = 0, iva2 = 0, debe = 0, paga = 0;
    Money saldo() const { return paga - debe; }
};
// Over the rows the dataset shows (its filter in force), in 64-bit sums of
// 1/10000; the cursor is left where it was.
CashTotals SumCashBook(const dataset::DataSet& cds);

// ---- loading

// What a load reports after each page: rows so far and the total; false
// from the callback stops the load (Escape), keeping what was read.
using LoadProgress = std::function<bool(int done, int total)>;
struct LoadResult
{
    int rows = 0;
    int badNumbers = 0;
    bool stopped = false;
};
// Reads every kind-15 record in id order, `pageSize` at a time.
LoadResult LoadCashBook(TData_Q11& data, dataset::DataSet& cds, const LoadProgress& progress, int pageSize = 500);

// How many records the id range holds.
int CountRecords(TData_Q11& data, qint64 first, qint64 last);
// The ids and texts of the records in an id range, read a page at a time
// (the lock held only while a page is read). `visit` returns false to stop.
void WalkRecords(TData_Q11& data, qint64 first, qint64 last, int pageSize,
                 const std::function<bool(qint64 id, const QString& campos)>& visit);

// Tells an open cash book whether the entries in the data file changed
// since it read them: any write to the data file is noticed first (cheaply),
// then the entries' range is compared (count, stamps and text lengths), so
// that writes to other records cause no reload.
class EntriesWatch
{
public:
    explicit EntriesWatch(TData_Q11& data) : m_data(data) {}
    // Remembers the entries as they are now (after a load).
    void take();
    // True when the entries differ from the last take(); true before any.
    bool changed();

private:
    struct State
    {
        db::ChangeStamp file;
        qint64 count = -1;
        double stamps = 0;
        qint64 length = 0;
    };
    State read(bool withRange);

    TData_Q11& m_data;
    State m_known;
    bool m_taken = false;
};

} // namespace cash
