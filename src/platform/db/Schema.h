#pragma once
// Table definitions of the embedded database: columns with a type, a width for
// text columns and a required flag, and named indexes over a ";"-separated
// field list. A table in a file is created from its definition and later
// brought into line with it (Database::upgradeTable).

#include <QString>
#include <QStringList>
#include <QList>

namespace db {

enum class FieldType {
    Integer,   // 32-bit integer
    SmallInt,  // 16-bit integer
    LargeInt,  // 64-bit integer
    Float,     // double
    DateTime,  // TDateTime serial number (days since 30/12/1899)
    Date,
    Time,
    Boolean,
    Text,      // text of at most `size` characters
    Memo,      // text of any length
    Blob,
};

struct ColumnDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;          // width of a Text column; 0 for the others
    bool required = false; // a value must be given (NOT NULL)

    bool operator==(const ColumnDef&) const = default;
};

struct IndexDef {
    QString name;             // unique within its table, e.g. "IndRefId"
    QString fields;           // "Ref;Id"
    bool primary = false;     // the table's main key; implies unique
    bool unique = false;
    bool caseInsensitive = false;

    QStringList fieldList() const;
    bool isUnique() const { return primary || unique; }
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;

    int columnIndex(const QString& column) const; // ignoring case; -1 when absent
};

// Convenience makers for definitions written in code.
ColumnDef intCol(const QString& name, bool required = false);
ColumnDef floatCol(const QString& name);
ColumnDef dateTimeCol(const QString& name);
ColumnDef textCol(const QString& name, int size, bool required = false);
ColumnDef memoCol(const QString& name);
ColumnDef boolCol(const QString& name);

// The declared SQL type that stores a column, and back. The declared types are
// chosen so that SQLite's type affinity keeps the stored values: text columns
// get TEXT affinity ("VARCHAR(n)", "TEXT"), integers INTEGER, floats REAL.
QString declaredType(const ColumnDef& column);
ColumnDef columnFromDeclared(const QString& name, const QString& declared, bool notNull);

bool isIntegerType(FieldType type);
bool isFloatType(FieldType type); // Float, DateTime, Date, Time
bool isTextType(FieldType type);  // Text, Memo

QString fieldTypeName(FieldType type);

// A name written as an SQL identifier: in double quotes, inner quotes doubled.
// Column names may hold ":", "/", "+" and non-ASCII letters.
QString quoteIdent(const QString& name);

} // namespace db
