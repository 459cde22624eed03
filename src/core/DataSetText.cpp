#include "core/DataSetText.h"

#include "core/NumberText.h"
#include "platform/dataset/DataSet.h"

namespace {

const QString LineBreak = QStringLiteral("\r\n");

bool writtenAsNumber(dataset::FieldType type)
{
    switch (type) {
    case dataset::FieldType::Integer: case dataset::FieldType::Word: case dataset::FieldType::SmallInt: case dataset::FieldType::Float:
    case dataset::FieldType::Currency: case dataset::FieldType::Date: case dataset::FieldType::Time: case dataset::FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

QString valueText(const dataset::Field& field)
{
    if (field.isNull())
        return QString();
    if (writtenAsNumber(field.dataType()))
        return FloatToGeneralText(field.asFloat());
    QString text = field.asString();
    text.replace(u'\r', QLatin1String("<13>"));
    text.replace(u'\n', QLatin1String("<10>"));
    return text;
}

} // namespace

QString DataSetToText(dataset::DataSet& dataSet, const QString& rowEnd, bool withNames)
{
    if (dataSet.state() == dataset::DataSetState::Edit || dataSet.state() == dataset::DataSetState::Insert)
        dataSet.post();
    if (!dataSet.active() || dataSet.isEmpty())
        return QString();
    QString text;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        if (withNames)
            text += QStringLiteral(" >> ") + QString::number(dataSet.recNo()) + LineBreak;
        for (int i = 0; i < dataSet.fieldCount(); ++i) {
            const dataset::Field& field = dataSet.field(i);
            if (field.fieldKind() != dataset::FieldKind::Data)
                continue;
            if (withNames)
                text += field.fieldName() + u':';
            text += valueText(field) + u'|';
        }
        text += rowEnd;
    }
    dataSet.first();
    return text;
}

QString FloatFieldTextOr(const dataset::Field& field, const QString& defaultText)
{
    return field.asFloat() == 0 ? defaultText : field.asString();
}
