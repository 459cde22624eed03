#pragma once
// The tables of a food-bank or diet file as data: their columns in order,
// widths, indexes and table tags. Both file kinds hold the same tables; only a
// bank holds `Borrados`.

#include "platform/db/Schema.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace BankSchema {

enum class FieldType { Integer, SmallInt, Float, Text, Memo, Boolean, DateTime };

struct Field
{
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;          // width of text fields
    bool required = false;
};

struct Index
{
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
};

struct Table
{
    QString name;
    int tag = 0;
    QList<Field> fields;
    QList<Index> indexes;
    // Column positions by name as written and in lower case; filled for the
    // tables of tables(), empty (a linear search) for any other.
    QHash<QString, int> positions = {};

    int fieldIndex(const QString& fieldName) const; // -1 when absent (case ignored)
    bool hasField(const QString& fieldName) const { return fieldIndex(fieldName) >= 0; }
};

// Tags: 0 is `Borrados` itself, 1..19 the tagged tables.
constexpr int TagBorrados = 0;
constexpr int TagRec = 1, TagGru = 2, TagSit = 3, TagRecGru = 4, TagFam = 5, TagIng = 6, TagPal = 7,
              TagRecPal = 8, TagIngFam = 9, TagRecIng = 10, TagNut = 11, TagIngEqu = 12, TagEqu = 13,
              TagIngAle = 14, TagAle = 15, TagIrn = 16, TagDic = 17, TagFormatos = 18, TagLineas = 19;
constexpr int LastTag = 19;

// The group every bank holds.
constexpr int IdGrupoSuplementos = 20000000;

inline const QString FechaRecUtc = QStringLiteral("FechaRecUtc");

// The 143 nutrient columns shared by `Rec` and `Ing`, in catalogue order.
const QStringList& nutrientColumns();

// Every table of the file: the tagged tables in tag order, then `Borrados`.
const QList<Table>& tables();

// The table of a tag, or nullptr outside 0..19.
const Table* tableByTag(int tag);
// The table of a name (case ignored), or nullptr.
const Table* tableByName(const QString& name);

// Table of a one-letter code of the version-8 bank lines; nullptr for an
// unknown letter.
const Table* tableByLetter(QChar letter);

// Indexes that opening a file adds when missing (besides IndFechaRecUtc).
struct AddedIndex { QString table; QString name; QStringList fields; };
const QList<AddedIndex>& indexesAddedOnOpening();

// The definition of a table for the database layer.
db::TableDef tableDef(const Table& table);

// Row text field names: ":" inside a column name is written "#".
QString fieldNameToText(const QString& column);
QString textToFieldName(const QString& text);

} // namespace BankSchema
