#include "foodbank/FinderTable.h"

#include "core/TextRoutines.h"
#include "platform/db/Cursor.h"
#include "platform/dataset/DataSetError.h"

using dataset::FieldType;

FinderTable::FinderTable(const QString& tableName) : TableName(tableName)
{
    Tb.addFieldDef(QStringLiteral("ID"), FieldType::Integer);
    Tb.addFieldDef(QStringLiteral("Nombre"), FieldType::String, NameSize);
    Tb.addFieldDef(QStringLiteral("NombreSA"), FieldType::String, NameSize);
    Tb.addIndexDef(QStringLiteral("NombreSA"), QStringLiteral("NombreSA"), {}, true);
    Tb.addIndexDef(QStringLiteral("Nombre"), QStringLiteral("Nombre"), {}, true);
    Tb.addIndexDef(QStringLiteral("Id"), QStringLiteral("ID"), {}, true);
    m_idField = Tb.fieldByName(u"ID").index();
    m_nameField = Tb.fieldByName(u"Nombre").index();
    m_nameSAField = Tb.fieldByName(u"NombreSA").index();
    Tb.createDataSet();
    // The filter reads the names of each stored row; which name and which
    // terms come from the filter in force when it runs.
    Tb.setFilter([this](const dataset::DataRow& row) {
        const int field = m_filter.searchesAccentedNames() ? m_nameField : m_nameSAField;
        const QVariant& name = row.at(field);
        return m_filter.passes(name.isValid() ? name.toString() : QString());
    });
}

int FinderTable::TbID() const
{
    return Tb.recNo() > 0 ? Tb.rowAt(Tb.recNo() - 1).at(m_idField).toInt() : 0;
}

QString FinderTable::TbNombre() const
{
    return Tb.recNo() > 0 ? Tb.rowAt(Tb.recNo() - 1).at(m_nameField).toString() : QString();
}

QString FinderTable::TbNombreSA() const
{
    return Tb.recNo() > 0 ? Tb.rowAt(Tb.recNo() - 1).at(m_nameSAField).toString() : QString();
}

void FinderTable::recreate()
{
    Tb.setFiltered(false);
    m_filter = FinderFilter();
    Tb.setIndexName(QString());
    Tb.createDataSet();
    NumRec = 0;
}

void FinderTable::appendRow(qint64 id, const QString& name)
{
    Tb.append();
    Tb.field(m_idField).setAsInteger(id);
    Tb.field(m_nameField).setAsString(name.left(NameSize));
    Tb.field(m_nameSAField).setAsString(StripAccents(name).left(NameSize));
    Tb.post();
}

void FinderTable::finishFill()
{
    Tb.setIndexName(QStringLiteral("NombreSA"));
    Tb.first();
    NumRec = Tb.recordCount();
}

void FinderTable::LlenarTabla(db::Cursor& table)
{
    const dataset::ControlsDisabled held(Tb);
    recreate();
    const int id = table.fieldIndex(QStringLiteral("id"));
    const int nombre = table.fieldIndex(QStringLiteral("nombre"));
    if (id < 0 || nombre < 0)
        throw dataset::DataSetError(
            QStringLiteral("Field '%1' not found").arg(id < 0 ? QStringLiteral("id") : QStringLiteral("nombre")));
    const int rows = int(table.recordCount());
    reportProgress(0, rows);
    for (table.first(); !table.eof(); table.next())
        appendRow(table.value(id).toLongLong(), table.value(nombre).toString());
    reportProgress(rows, rows);
    finishFill();
}

void FinderTable::LlenarTabla(dataset::DataSet& table)
{
    const dataset::ControlsDisabled held(Tb);
    recreate();
    dataset::Field& id = table.fieldByName(u"id");
    dataset::Field& nombre = table.fieldByName(u"nombre");
    const int rows = table.recordCount();
    reportProgress(0, rows);
    for (table.first(); !table.eof(); table.next())
        appendRow(id.asLargeInt(), nombre.asString());
    reportProgress(rows, rows);
    finishFill();
}

void FinderTable::LlenarTablaDesdeString(const QString& items)
{
    const dataset::ControlsDisabled held(Tb);
    recreate();
    const int count = PipeFieldCount(items);
    for (int i = 1; i <= count; ++i)
        appendRow(i, PipeField(items, i));
    finishFill();
}

void FinderTable::reportProgress(int position, int rows)
{
    if (progress)
        progress(position, 2 * rows);
}

void FinderTable::TxtFiltroChange(const QString& typed)
{
    m_filter = FinderFilter(typed);
    const dataset::ControlsDisabled held(Tb);
    if (!m_filter.isOn())
        Tb.setFiltered(false);
    else if (Tb.filtered())
        Tb.refilter();
    else
        Tb.setFiltered(true);
    Tb.first();
}

QString FinderTable::CountText(const QString& de) const
{
    return FinderCountText(Tb.recordCount(), NumRec, de);
}
