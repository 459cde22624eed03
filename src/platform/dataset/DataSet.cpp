#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSetError.h"

namespace dataset {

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
    m_table = std::make_shared<DataTable>(m_fieldDefs);
    m_view.clear();
    m_position = -1;
    m_eof = true;
    m_state = DataSetState::Browse;
}

void DataSet::open()
{
    if (!active())
        createDataSet();
}

void DataSet::close()
{
    m_buffer.clear();
    m_table.reset();
    m_view.clear();
    m_position = -1;
    m_eof = true;
    m_state = DataSetState::Inactive;
}

void DataSet::emptyDataSet()
{
    checkActive();
    m_buffer.clear();
    m_table->clear();
    m_view.clear();
    m_position = -1;
    m_eof = true;
    m_state = DataSetState::Browse;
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
    if (m_state == DataSetState::Insert) {
        assignAutoInc();
        const int rowId = m_table->appendRow(std::move(m_buffer));
        m_view.append(rowId);
        m_position = int(m_view.size()) - 1;
        m_eof = false;
        placeInOrder(rowId);
    } else {
        const int rowId = m_view.at(m_position);
        m_table->replaceRow(rowId, std::move(m_buffer));
        placeInOrder(rowId);
    }
    m_buffer.clear();
    m_state = DataSetState::Browse;
}

void DataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    m_buffer.clear();
    m_state = DataSetState::Browse;
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    m_position = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    if (m_position + 1 < int(m_view.size())) {
        ++m_position;
        m_eof = false;
    } else {
        m_eof = true;
    }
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
