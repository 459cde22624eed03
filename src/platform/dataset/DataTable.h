#pragma once
// Row storage of an in-memory table: the field definitions and the rows, with
// no cursor. Cursors (DataSet) hold it through a shared pointer, so several
// views of one table can share its data.

#include "platform/dataset/FieldTypes.h"

#include <QList>
#include <QVariant>

#include <vector>

namespace dataset {

// One row: a value per field, in field order; an invalid QVariant is null.
using DataRow = QList<QVariant>;

class DataTable
{
public:
    explicit DataTable(QList<FieldDef> fieldDefs);

    const QList<FieldDef>& fieldDefs() const { return m_fieldDefs; }
    int fieldCount() const { return int(m_fieldDefs.size()); }

    // Row ids run from 0 to rowCount() - 1; a removed row keeps its id.
    int rowCount() const { return int(m_rows.size()); }
    bool isRemoved(int rowId) const { return m_removed.at(size_t(rowId)); }
    void removeRow(int rowId) { m_removed.at(size_t(rowId)) = true; }
    const DataRow& row(int rowId) const { return m_rows.at(size_t(rowId)); }
    DataRow emptyRow() const { return DataRow(m_fieldDefs.size()); }

    // Adds a row at the end of the storage and gives its id.
    int appendRow(DataRow row);
    void replaceRow(int rowId, DataRow row);
    void clear()
    {
        m_rows.clear();
        m_removed.clear();
    }

    // The next value of the table's auto-increment counter (1, 2, ...); it
    // is never given twice, also after rows are removed or the table emptied.
    qint64 nextAutoInc() { return ++m_lastAutoInc; }

private:
    QList<FieldDef> m_fieldDefs;
    std::vector<DataRow> m_rows;
    std::vector<bool> m_removed;
    qint64 m_lastAutoInc = 0;
};

} // namespace dataset
