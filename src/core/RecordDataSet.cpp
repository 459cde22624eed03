#include "core/RecordDataSet.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"

namespace {

// The field types the grid conversions carry as numbers.
bool isGridNumber(dataset::FieldType type)
{
    switch (type) {
    case dataset::FieldType::SmallInt:
    case dataset::FieldType::Integer:
    case dataset::FieldType::Word:
    case dataset::FieldType::Float:
    case dataset::FieldType::Currency:
    case dataset::FieldType::Date:
    case dataset::FieldType::Time:
    case dataset::FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

// How FieldsToReg and RegToFields carry each type; Unsupported raises. The
// integer, Boolean and number types are carried as the dataset keeps them;
// of the text types only the narrow string, the memos and the blob are
// carried (a wide string raises, as stored record texts expect).
enum class ItemKind { Text, IntegerText, Boolean, Number, Unsupported };

ItemKind itemKindOf(dataset::FieldType type)
{
    switch (type) {
    case dataset::FieldType::String:
    case dataset::FieldType::Memo:
    case dataset::FieldType::FmtMemo:
    case dataset::FieldType::Blob:
        return ItemKind::Text;
    default:
        break;
    }
    switch (dataset::valueClassOf(type)) {
    case dataset::ValueClass::Integer: return ItemKind::IntegerText;
    case dataset::ValueClass::Boolean: return ItemKind::Boolean;
    case dataset::ValueClass::Number: return ItemKind::Number;
    default: return ItemKind::Unsupported;
    }
}

ItemKind checkedItemKind(const dataset::Field& field)
{
    const ItemKind kind = itemKindOf(field.dataType());
    if (kind == ItemKind::Unsupported)
        throw AppError(QStringLiteral("El datatype no es soportado ") + QString::number(int(field.dataType())));
    return kind;
}

const QString CrLf = QStringLiteral("\r\n");
const QString EscapedCrLf = QStringLiteral("<13><10>");

} // namespace

void RegToClientDataSet(const QString& reg, dataset::DataSet& dataSet)
{
    dataSet.close();
    dataSet.createDataSet();
    const int count = PipeCount(reg);
    if (count == 0)
        return;
    dataSet.append();
    for (int i = 1; i <= count; ++i) {
        const QString item = PipeItem(reg, i);
        const qsizetype colon = item.indexOf(u':');
        if (colon < 0)
            continue;
        dataset::Field* field = dataSet.findField(QStringView(item).left(colon));
        if (!field || field->fieldKind() != dataset::FieldKind::Data)
            continue;
        const QStringView value = QStringView(item).mid(colon + 1);
        if (value.isEmpty())
            field->clear();
        else if (isGridNumber(field->dataType()))
            field->setAsFloat(StrToFloatAny(value.toString(), 0));
        else
            field->setAsString(RecordTextDetail::unescapeValue(value));
    }
    dataSet.post();
}

QString DataSetToReg(dataset::DataSet& dataSet)
{
    if (!dataSet.active() || dataSet.isEmpty())
        return QString();
    dataSet.post();
    dataSet.first();
    QString reg(u'|');
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const dataset::Field& field = dataSet.field(i);
        if (field.fieldKind() != dataset::FieldKind::Data)
            continue;
        QString value;
        if (!field.isNull())
            value = isGridNumber(field.dataType()) ? FloatToGeneralText(field.asFloat()) : field.asString();
        reg += field.fieldName() + u':' + RecordTextDetail::escapeValue(value) + u'|';
    }
    return reg;
}

QString FieldsToReg(dataset::DataSet& dataSet)
{
    QString reg(u'|');
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const dataset::Field& field = dataSet.field(i);
        if (field.fieldKind() != dataset::FieldKind::Data || field.isNull())
            continue;
        QString value;
        switch (checkedItemKind(field)) {
        case ItemKind::Text:
            value = field.asString().replace(CrLf, EscapedCrLf);
            break;
        case ItemKind::IntegerText:
            value = field.asString();
            break;
        case ItemKind::Boolean:
            value = field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case ItemKind::Number:
            if (field.asFloat() == 0)
                continue;
            // Written with the decimal comma like every other number of a
            // record text: GetRegInt and GetRegImporte take "." for a
            // thousands mark, and every float reader accepts the comma.
            value = FloatToGeneralText(field.asFloat());
            break;
        case ItemKind::Unsupported:
            break;
        }
        SetRegStr(reg, field.fieldName(), value);
    }
    return reg;
}

void RegToFields(dataset::DataSet& dataSet, const QString& reg, bool post)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        dataset::Field& field = dataSet.field(i);
        if (field.fieldKind() != dataset::FieldKind::Data)
            continue;
        QString value = GetRegStr(reg, field.fieldName());
        if (value.isEmpty())
            continue;
        const ItemKind kind = checkedItemKind(field);
        if (dataSet.state() == dataset::DataSetState::Browse)
            dataSet.append();
        switch (kind) {
        case ItemKind::Text:
            field.setAsString(value.replace(EscapedCrLf, CrLf));
            break;
        case ItemKind::IntegerText:
        case ItemKind::Boolean:
            field.setAsString(value);
            break;
        case ItemKind::Number:
            field.setAsFloat(StrToFloatAny(value, 0));
            break;
        case ItemKind::Unsupported:
            break;
        }
    }
    if (post && (dataSet.state() == dataset::DataSetState::Edit || dataSet.state() == dataset::DataSetState::Insert))
        dataSet.post();
}
