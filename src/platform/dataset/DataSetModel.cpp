#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/FieldNumberText.h"

namespace dataset {

DataSetModel::DataSetModel(DataSet& dataSet, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(&dataSet), m_fieldNames(fields)
{
    resolveFields();
    m_listener = m_dataSet->subscribe([this](DataSetEvent event) { hear(event); });
}

DataSetModel::~DataSetModel()
{
    if (m_dataSet)
        m_dataSet->unsubscribe(m_listener);
}

void DataSetModel::resolveFields()
{
    m_fields.clear();
    if (!m_dataSet)
        return;
    if (m_fieldNames.isEmpty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i)
            m_fields << i;
        return;
    }
    for (const QString& name : m_fieldNames)
        if (const Field* field = m_dataSet->findField(name))
            m_fields << field->index();
}

void DataSetModel::hear(DataSetEvent event)
{
    switch (event) {
    case DataSetEvent::AboutToChangeRows:
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
        break;
    case DataSetEvent::RowsChanged:
        // Field definitions may have been set since the model was made.
        resolveFields();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
        emit currentRowChanged(currentRow());
        break;
    case DataSetEvent::CurrentChanged:
        emit currentRowChanged(currentRow());
        break;
    case DataSetEvent::Destroyed:
        if (!m_resetting)
            beginResetModel();
        m_resetting = false;
        m_dataSet = nullptr;
        m_fields.clear();
        endResetModel();
        break;
    }
}

int DataSetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || field < 0 || !m_dataSet || !m_dataSet->active()
        || index.row() >= m_dataSet->recordCount())
        return QVariant();
    const QVariant& value = m_dataSet->rowAt(index.row()).at(field);
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (m_dataSet->field(field).valueClass() == ValueClass::Number)
        return fieldNumberToText(value.toDouble());
    return value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const int field = fieldOfColumn(section);
    return field < 0 || !m_dataSet ? QVariant() : QVariant(m_dataSet->field(field).fieldName());
}

int DataSetModel::currentRow() const
{
    return m_dataSet && m_dataSet->active() ? m_dataSet->recNo() - 1 : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    if (m_dataSet && m_dataSet->active() && row >= 0 && row < m_dataSet->recordCount() && row != currentRow())
        m_dataSet->setRecNo(row + 1);
}

} // namespace dataset
