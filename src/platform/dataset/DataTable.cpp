#include "platform/dataset/DataTable.h"

namespace dataset {

DataTable::DataTable(QList<FieldDef> fieldDefs)
    : m_fieldDefs(std::move(fieldDefs))
{
}

int DataTable::appendRow(DataRow row)
{
    row.resize(m_fieldDefs.size());
    m_rows.push_back(std::move(row));
    m_removed.push_back(false);
    return int(m_rows.size()) - 1;
}

void DataTable::replaceRow(int rowId, DataRow row)
{
    row.resize(m_fieldDefs.size());
    m_rows.at(size_t(rowId)) = std::move(row);
}

} // namespace dataset
