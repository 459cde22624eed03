/*
 * Scans the store's cash entries by their `Numero` item to find the next invoice number and the
 * entry that already holds a given one.
 */
#include "practice/CashStore.h"

#include "core/RecordText.h"
#include "practice/CashEntry.h"
#include "shell/UnitData_Q11.h"

namespace cash {

namespace {
std::vector<ListRow> NumberedEntries(TData_Q11& data)
{
    ListQuery q;
    q.idFrom = EntryIdFirst;
    q.idTo = EntryIdLast;
    q.con = {QStringLiteral("Numero:")};
    return data.ReadListRows(q);
}
} // namespace

qint64 NextInvoiceNumberIn(TData_Q11& data)
{
    QStringList numeros;
    for (const ListRow& r : NumberedEntries(data))
        numeros << GetRegStr(r.campos, QStringLiteral("Numero"));
    return NextInvoiceNumber(numeros);
}

QString InvoiceNumberHolder(TData_Q11& data, qint64 numero, const QString& ownId)
{
    // An empty `ownId` reads as 0, which lies below `EntryIdFirst`, so for a new entry no row is
    // passed over.
    const qint64 own = ownId.trimmed().toLongLong();
    for (const ListRow& r : NumberedEntries(data)) {
        if (r.id == own)
            continue;
        const auto n = InvoiceNumber(GetRegStr(r.campos, QStringLiteral("Numero")));
        // 0 stands for a receipt, so it is not reported as taken.
        if (n && *n == numero && numero != 0)
            return QString::number(r.id);
    }
    return {};
}

} // namespace cash
