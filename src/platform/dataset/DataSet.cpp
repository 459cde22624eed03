#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSetError.h"

#include <algorithm>

namespace dataset {

DataSet::~DataSet()
{
    send(DataSetEvent::Destroyed);
}

void DataSet::addFieldDef(const QString& name, FieldType type, int size, FieldKind kind)
{
    checkInactive("change the field definitions");
    if (name.isEmpty())
        throw DataSetError(QStringLiteral("A field needs a name"));
    if (valueClassOf(type) == ValueClass::None)
        throw DataSetError(QStringLiteral("Field '%1' has an unsupported type %2").arg(name).arg(int(type)));
    if (findField(name))
        throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(name));
    m_fieldDefs.append(FieldDef{name, type, size, kind});
    m_fields.push_back(std::make_unique<Field>(*this, int(m_fields.size())));
}

void DataSet::clearFieldDefs()
{
    checkInactive("change the field definitions");
    m_fieldDefs.clear();
    m_fields.clear();
}

Field* DataSet::findField(QStringView name)
{
    for (const auto& field : m_fields)
        if (QStringView(field->fieldName()).compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

Field& DataSet::fieldByName(QStringView name)
{
    if (Field* field = findField(name))
        return *field;
    throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
}

void DataSet::createDataSet()
{
    close();
    if (m_fieldDefs.isEmpty())
        throw DataSetError(QStringLiteral("Cannot create a dataset without field definitions"));
    aboutToChangeRows();
    m_orderedValid = false;
    m_table = std::make_shared<DataTable>(m_fieldDefs);
    m_view.clear();
    m_position = -1;
    m_eof = m_bof = true;
    m_state = DataSetState::Browse;
    rowsChanged();
}

void DataSet::open()
{
    if (!active())
        createDataSet();
}

void DataSet::close()
{
    const bool wasActive = active();
    if (wasActive)
        aboutToChangeRows();
    m_orderedValid = false;
    m_buffer.clear();
    m_table.reset();
    m_view.clear();
    m_position = -1;
    m_eof = m_bof = true;
    m_state = DataSetState::Inactive;
    if (wasActive)
        rowsChanged();
}

void DataSet::emptyDataSet()
{
    checkActive();
    aboutToChangeRows();
    m_orderedValid = false;
    m_buffer.clear();
    m_table->clear();
    m_view.clear();
    m_position = -1;
    m_eof = m_bof = true;
    m_state = DataSetState::Browse;
    rowsChanged();
}

void DataSet::append()
{
    checkActive();
    checkBrowseMode();
    m_buffer = m_table->emptyRow();
    m_state = DataSetState::Insert;
}

void DataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_view.isEmpty()) {
        append();
        return;
    }
    m_buffer = m_table->row(m_view.at(m_position));
    m_state = DataSetState::Edit;
}

void DataSet::post()
{
    if (m_state != DataSetState::Insert && m_state != DataSetState::Edit)
        return;
    if (beforePost)
        beforePost(*this);
    aboutToChangeRows();
    m_orderedValid = false;
    int rowId = -1;
    if (m_state == DataSetState::Insert) {
        assignAutoInc();
        rowId = m_table->appendRow(std::move(m_buffer));
        m_view.append(rowId);
        m_position = int(m_view.size()) - 1;
        m_eof = m_bof = false;
        placeInOrder(rowId);
    } else {
        rowId = m_view.at(m_position);
        m_table->replaceRow(rowId, std::move(m_buffer));
        placeInOrder(rowId);
    }
    m_buffer.clear();
    m_state = DataSetState::Browse;
    // A posted row that the filter does not pass leaves the view.
    if (m_filtered && !passesFilter(rowId)) {
        m_view.removeAt(m_position);
        m_position = std::min(m_position, int(m_view.size()) - 1);
        m_eof = m_bof = m_view.isEmpty();
    }
    rowsChanged();
}

void DataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_buffer.clear();
    m_state = DataSetState::Browse;
}

void DataSet::remove()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_position < 0)
        throw DataSetError(QStringLiteral("Cannot delete from an empty dataset"));
    aboutToChangeRows();
    m_orderedValid = false;
    m_table->removeRow(m_view.at(m_position));
    m_view.removeAt(m_position);
    m_position = std::min(m_position, int(m_view.size()) - 1);
    m_eof = m_bof = m_view.isEmpty();
    rowsChanged();
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
    m_bof = true;
    currentChanged();
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    m_position = int(m_view.size()) - 1;
    m_bof = m_view.isEmpty();
    m_eof = true;
    currentChanged();
}

void DataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    const int wanted = m_position + distance;
    m_bof = m_view.isEmpty() || wanted < 0;
    m_eof = m_view.isEmpty() || wanted >= int(m_view.size());
    if (m_view.isEmpty())
        return;
    const int target = std::clamp(wanted, 0, int(m_view.size()) - 1);
    if (target != m_position) {
        m_position = target;
        currentChanged();
    }
}

void DataSet::setRecNo(int recNo)
{
    moveBy(recNo - 1 - m_position);
}

const DataRow& DataSet::rowAt(int position) const
{
    checkActive();
    return m_table->row(m_view.at(position));
}

bool DataSet::isEmpty() const
{
    return m_view.isEmpty() && m_state != DataSetState::Insert;
}

QVariant DataSet::fieldValue(int index) const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_buffer.at(index);
    if (m_state == DataSetState::Browse && m_position >= 0)
        return m_table->row(m_view.at(m_position)).at(index);
    return QVariant();
}

void DataSet::setFieldValue(int index, QVariant value)
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode (field '%1')")
                               .arg(m_fieldDefs.at(index).name));
    m_buffer[index] = std::move(value);
}

void DataSet::checkActive() const
{
    if (!active())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::checkInactive(const char* action) const
{
    if (active())
        throw DataSetError(QStringLiteral("Cannot %1 of an open dataset").arg(QLatin1String(action)));
}

void DataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

} // namespace dataset
