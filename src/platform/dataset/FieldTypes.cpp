#include "platform/dataset/FieldTypes.h"

namespace dataset {

ValueClass valueClassOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::WideMemo:
        return ValueClass::Text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::LongWord:
    case FieldType::ShortInt:
    case FieldType::Byte:
        return ValueClass::Integer;
    case FieldType::Boolean:
        return ValueClass::Boolean;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return ValueClass::Number;
    case FieldType::Blob:
        return ValueClass::Bytes;
    case FieldType::Unknown:
        break;
    }
    return ValueClass::None;
}

} // namespace dataset
