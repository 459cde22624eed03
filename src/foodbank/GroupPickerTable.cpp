#include "foodbank/GroupPickerTable.h"

#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/db/Cursor.h"

using dataset::FieldType;

namespace {

QString upperWithoutAccents(const QString& text)
{
    return StripAccents(text.toUpper());
}

} // namespace

GroupPickerTable::GroupPickerTable(TVM_Q11& vm) : m_vm(vm)
{
    TbGru.addFieldDef(QStringLiteral("ID"), FieldType::Integer);
    TbGru.addFieldDef(QStringLiteral("Nombre"), FieldType::String, NameSize);
    TbGru.addFieldDef(QStringLiteral("IdActivo"), FieldType::Integer);
    TbGru.addIndexDef(QStringLiteral("Nombre"), QStringLiteral("Nombre"), {}, true);
    TbGru.createDataSet();
    TbGru.setIndexName(QStringLiteral("Nombre"));
    TbGru.setFilter([this](const dataset::DataRow& row) { return TbGruFilterRecord(row.at(1).toString()); });
}

GroupPickerTable::~GroupPickerTable() = default;

int GroupPickerTable::TbGruID() const
{
    return TbGru.recNo() > 0 ? TbGru.rowAt(TbGru.recNo() - 1).at(0).toInt() : 0;
}

QString GroupPickerTable::TbGruNombre() const
{
    return TbGru.recNo() > 0 ? TbGru.rowAt(TbGru.recNo() - 1).at(1).toString() : QString();
}

bool GroupPickerTable::TbGruFilterRecord(const QString& nombre) const
{
    return StrFiltroSinAcentos.isEmpty() || upperWithoutAccents(nombre).contains(StrFiltroSinAcentos);
}

void GroupPickerTable::reload()
{
    TbGru.setFiltered(false);
    TbGru.emptyDataSet();
    if (!m_gru && m_vm.estaAbierta())
        m_gru = std::make_unique<db::Cursor>(m_vm.database(), QStringLiteral("Gru"));
    if (m_gru && m_vm.estaAbierta()) {
        m_gru->setReadOnly(true);
        m_gru->setIndexFieldNames(QStringLiteral("Nombre"));
        const int id = m_gru->fieldIndex(QStringLiteral("ID"));
        const int nombre = m_gru->fieldIndex(QStringLiteral("Nombre"));
        const int activo = m_gru->fieldIndex(QStringLiteral("IdActivo"));
        for (m_gru->first(); !m_gru->eof(); m_gru->next()) {
            TbGru.append();
            TbGru.field(0).setAsInteger(m_gru->value(id).toLongLong());
            TbGru.field(1).setAsString(m_gru->value(nombre).toString().left(NameSize));
            if (activo >= 0 && !m_gru->value(activo).isNull())
                TbGru.field(2).setAsInteger(m_gru->value(activo).toLongLong());
            TbGru.post();
        }
    }
    NumRec = TbGru.recordCount();
}

void GroupPickerTable::TxtFiltroChange(const QString& typed)
{
    const dataset::ControlsDisabled held(TbGru);
    reload();
    StrFiltroSinAcentos = StripAccents(typed).toUpper();
    TbGru.setFiltered(true);
    TbGru.first();
}

QString GroupPickerTable::CountText(const QString& de) const
{
    return FormatFloat(QStringLiteral("0"), TbGru.recordCount()) + u' ' + de + u' ' + FormatFloat(QStringLiteral("0"), NumRec);
}
