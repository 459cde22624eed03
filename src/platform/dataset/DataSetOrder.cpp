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
int compareValues(const QVariant& a, const QVariant& b)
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
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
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

void DataSet::addIndexDef(const QString& name, const QString& fields, const QString& descFields)
{
    for (const IndexDef& def : m_indexDefs) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            throw DataSetError(QStringLiteral("Duplicate index name '%1'").arg(name));
    }
    m_indexDefs.append(makeIndexDef(name, fields, descFields));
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
        int c = compareValues(x.at(field), y.at(field));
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
    // Insertion order first, so that equal keys keep it.
    std::sort(m_view.begin(), m_view.end());
    if (!m_order.fields.isEmpty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return rowLess(a, b); });
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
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
    m_table = source.m_table;
    m_view = source.m_view;
    m_state = DataSetState::Browse;
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
}

} // namespace dataset
