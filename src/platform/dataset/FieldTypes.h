#pragma once
// Field types and kinds of the in-memory tables. The ordinal numbers are part
// of the system's texts (an unsupported type is reported by its number, a
// wide-string field being 24), so every type keeps a fixed value; types the
// program never uses have no name here.

#include <QString>

namespace dataset {

enum class FieldType : int {
    Unknown = 0,
    String = 1,
    SmallInt = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    Date = 9,
    Time = 10,
    DateTime = 11,
    AutoInc = 14,
    Blob = 15,
    Memo = 16,
    FmtMemo = 18,
    FixedChar = 23,
    WideString = 24,
    LargeInt = 25,
    WideMemo = 39,
    LongWord = 42,
    ShortInt = 43,
    Byte = 44,
};

// Data fields hold stored values; calculated and lookup fields are derived
// from other data and are left out of every conversion to and from text.
enum class FieldKind { Data, Calculated, Lookup };

// How a type keeps its value: the storage class behind every typed accessor.
enum class ValueClass { None, Text, Integer, Boolean, Number, Bytes };

ValueClass valueClassOf(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    FieldKind kind = FieldKind::Data;
};

} // namespace dataset
