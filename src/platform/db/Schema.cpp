#include "platform/db/Schema.h"

#include <QRegularExpression>

namespace db {

QStringList IndexDef::fieldList() const
{
    QStringList list;
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
        list << f.trimmed();
    return list;
}

int TableDef::columnIndex(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ColumnDef intCol(const QString& name, bool required) { return {name, FieldType::Integer, 0, required}; }
ColumnDef floatCol(const QString& name) { return {name, FieldType::Float, 0, false}; }
ColumnDef dateTimeCol(const QString& name) { return {name, FieldType::DateTime, 0, false}; }
ColumnDef textCol(const QString& name, int size, bool required) { return {name, FieldType::Text, size, required}; }
ColumnDef memoCol(const QString& name) { return {name, FieldType::Memo, 0, false}; }
ColumnDef boolCol(const QString& name) { return {name, FieldType::Boolean, 0, false}; }

QString declaredType(const ColumnDef& column)
{
    switch (column.type) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::LargeInt: return QStringLiteral("BIGINT");
    case FieldType::Float: return QStringLiteral("DOUBLE");
    // "REAL" in the name gives REAL affinity, so a whole serial number stays a float.
    case FieldType::DateTime: return QStringLiteral("DATETIME_REAL");
    case FieldType::Date: return QStringLiteral("DATE_REAL");
    case FieldType::Time: return QStringLiteral("TIME_REAL");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN_INT");
    case FieldType::Text: return QStringLiteral("VARCHAR(%1)").arg(column.size);
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Blob: return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

ColumnDef columnFromDeclared(const QString& name, const QString& declared, bool notNull)
{
    ColumnDef c{name, FieldType::Blob, 0, notNull};
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression varchar(QStringLiteral("^(VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)$"));
    if (const auto m = varchar.match(t); m.hasMatch()) {
        c.type = FieldType::Text;
        c.size = m.captured(2).toInt();
    } else if (t == u"INTEGER" || t == u"INT") {
        c.type = FieldType::Integer;
    } else if (t == u"SMALLINT") {
        c.type = FieldType::SmallInt;
    } else if (t == u"BIGINT") {
        c.type = FieldType::LargeInt;
    } else if (t == u"DOUBLE" || t == u"REAL" || t == u"FLOAT") {
        c.type = FieldType::Float;
    } else if (t.startsWith(u"DATETIME")) {
        c.type = FieldType::DateTime;
    } else if (t.startsWith(u"DATE")) {
        c.type = FieldType::Date;
    } else if (t.startsWith(u"TIME")) {
        c.type = FieldType::Time;
    } else if (t.startsWith(u"BOOLEAN")) {
        c.type = FieldType::Boolean;
    } else if (t == u"TEXT" || t == u"MEMO" || t == u"CLOB") {
        c.type = FieldType::Memo;
    }
    return c;
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::LargeInt
        || type == FieldType::Boolean;
}

bool isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::DateTime || type == FieldType::Date
        || type == FieldType::Time;
}

bool isTextType(FieldType type) { return type == FieldType::Text || type == FieldType::Memo; }

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Text: return QStringLiteral("String");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    return {};
}

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace db
