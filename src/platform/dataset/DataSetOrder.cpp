// Sort orders, auto-increment values and clone cursors of the in-memory
// dataset.
#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSetError.h"

#include <algorithm>

namespace dataset {

namespace {

QStringList fieldNames(const QString& list)
{
    QStringList names;
    for (const QString& part : list.split(u';', Qt::SkipEmptyParts))
        names << part.trimmed();
    return names;
}

// Nulls first; numbers as numbers, texts as texts, anything else by its text.
int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), cs);
}

} // namespace

DataSet::IndexDef DataSet::makeIndexDef(const QString& name, const QString& fields, const QString& descFields)
{
    IndexDef def;
    def.name = name;
    const QStringList descending = fieldNames(descFields);
    for (const QString& fieldName : fieldNames(fields)) {
        def.fields << fieldByName(fieldName).index();
        def.descending << descending.contains(fieldName, Qt::CaseInsensitive);
    }
    if (def.fields.isEmpty())
        throw DataSetError(QStringLiteral("Index '%1' has no fields").arg(name));
    return def;
}

void DataSet::addIndexDef(const QString& name, const QString& fields, const QString& descFields,
                          bool caseInsensitive)
{
    for (const IndexDef& def : m_indexDefs) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("Duplicate index name '%1'").arg(name));
    }
    IndexDef def = makeIndexDef(name, fields, descFields);
    def.caseInsensitive = caseInsensitive;
    m_indexDefs.append(def);
}

bool DataSet::hasIndexDef(const QString& name) const
{
    return std::any_of(m_indexDefs.cbegin(), m_indexDefs.cend(),
                       [&name](const IndexDef& def) { return def.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void DataSet::setIndexName(const QString& name)
{
    IndexDef order;
    if (!name.isEmpty()) {
        const auto it = std::find_if(m_indexDefs.cbegin(), m_indexDefs.cend(), [&name](const IndexDef& def) {
            return def.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == m_indexDefs.cend())
            throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
        order = *it;
    }
    m_indexName = name;
    m_order = order;
    sortView();
}

void DataSet::setIndexFieldNames(const QString& fields)
{
    m_indexName.clear();
    m_order = fields.trimmed().isEmpty() ? IndexDef{} : makeIndexDef(QString(), fields, QString());
    sortView();
}

bool DataSet::rowLess(int a, int b) const
{
    const DataRow& x = m_table->row(a);
    const DataRow& y = m_table->row(b);
    for (qsizetype i = 0; i < m_order.fields.size(); ++i) {
        const int field = m_order.fields.at(i);
        int c = compareValues(x.at(field), y.at(field),
                              m_order.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (m_order.descending.at(i))
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

void DataSet::sortView()
{
    if (!active())
        return;
    checkBrowseMode();
    m_orderedValid = false;
    if (m_filtered) {
        rebuildView();
        return;
    }
    aboutToChangeRows();
    // Insertion order first, so that equal keys keep it.
    std::sort(m_view.begin(), m_view.end());
    if (!m_order.fields.isEmpty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return rowLess(a, b); });
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_bof = m_view.isEmpty();
    rowsChanged();
}

void DataSet::rebuildView()
{
    if (!active())
        return;
    checkBrowseMode();
    aboutToChangeRows();
    if (!m_orderedValid) {
        m_ordered.clear();
        for (int rowId = 0; rowId < m_table->rowCount(); ++rowId)
            if (!m_table->isRemoved(rowId))
                m_ordered.append(rowId);
        if (!m_order.fields.isEmpty())
            std::stable_sort(m_ordered.begin(), m_ordered.end(), [this](int a, int b) { return rowLess(a, b); });
        m_orderedValid = true;
    }
    m_view.clear();
    for (int rowId : std::as_const(m_ordered))
        if (!m_filtered || passesFilter(rowId))
            m_view.append(rowId);
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_bof = m_view.isEmpty();
    rowsChanged();
}

bool DataSet::passesFilter(int rowId) const
{
    return !m_filter || m_filter(m_table->row(rowId));
}

void DataSet::setFilter(RowFilter filter)
{
    m_filter = std::move(filter);
    if (m_filtered)
        rebuildView();
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    rebuildView();
}

void DataSet::refilter()
{
    if (m_filtered)
        rebuildView();
}

int DataSet::subscribe(std::function<void(DataSetEvent)> listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void DataSet::unsubscribe(int id)
{
    m_listeners.erase(id);
}

void DataSet::disableControls()
{
    if (m_disabled++ == 0)
        m_changedWhileDisabled = false;
}

void DataSet::enableControls()
{
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_changedWhileDisabled && m_changing == 0) {
        m_changedWhileDisabled = false;
        // The rows changed already: the controls hear of it after the fact.
        send(DataSetEvent::AboutToChangeRows);
        send(DataSetEvent::RowsChanged);
    }
}

void DataSet::aboutToChangeRows()
{
    if (m_changing++ == 0 && m_disabled == 0)
        send(DataSetEvent::AboutToChangeRows);
}

void DataSet::rowsChanged()
{
    if (--m_changing > 0)
        return;
    if (m_disabled > 0)
        m_changedWhileDisabled = true;
    else
        send(DataSetEvent::RowsChanged);
}

void DataSet::currentChanged()
{
    if (m_disabled == 0 && m_changing == 0)
        send(DataSetEvent::CurrentChanged);
}

void DataSet::send(DataSetEvent event)
{
    // A listener may unsubscribe itself while hearing an event.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(event);
}

void DataSet::placeInOrder(int rowId)
{
    if (m_order.fields.isEmpty())
        return;
    m_view.removeOne(rowId);
    const auto at = std::upper_bound(m_view.begin(), m_view.end(), rowId, [this](int row, int other) {
        if (rowLess(row, other))
            return true;
        // Equal keys: insertion order.
        return !rowLess(other, row) && row < other;
    });
    m_position = int(at - m_view.begin());
    m_view.insert(at, rowId);
    m_eof = false;
}

void DataSet::assignAutoInc()
{
    for (int i = 0; i < m_fieldDefs.size(); ++i) {
        if (m_fieldDefs.at(i).type == FieldType::AutoInc) {
            const QVariant& current = m_buffer.at(i);
            if (!current.isValid() || current.isNull())
                m_buffer[i] = m_table->nextAutoInc();
        }
    }
}

void DataSet::cloneCursor(const DataSet& source)
{
    source.checkActive();
    close();
    clearFieldDefs();
    for (const FieldDef& def : source.m_fieldDefs)
        addFieldDef(def.name, def.type, def.size, def.kind);
    m_indexDefs = source.m_indexDefs;
    m_indexName = source.m_indexName;
    m_order = source.m_order;
    aboutToChangeRows();
    m_orderedValid = false;
    m_table = source.m_table;
    m_view = source.m_view;
    m_filter = source.m_filter;
    m_filtered = source.m_filtered;
    m_state = DataSetState::Browse;
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_bof = m_view.isEmpty();
    rowsChanged();
}

} // namespace dataset
