#pragma once
// What the cash-entry editor asks of the record store: the next invoice
// number and which other entry already holds a number.

#include <QString>

class TData_Q11;

namespace cash {

// The highest invoice number of all entries + 1 (1 when there is none).
qint64 NextInvoiceNumberIn(TData_Q11& data);
// The id of another entry (not `ownId`) whose `Numero` is the same invoice
// number; empty when none. Numbers compare as integers ("012" is 12).
QString InvoiceNumberHolder(TData_Q11& data, qint64 numero, const QString& ownId);

} // namespace cash
