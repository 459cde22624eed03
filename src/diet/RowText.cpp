#include "diet/RowText.h"

#include "core/Errors.h"
#include "core/NumberText.h"

#include <cmath>
#include <limits>

namespace RowText {

using BankSchema::FieldType;

namespace {
const QString EscapedBar = QStringLiteral("<124>");

// A whole number for an integer field, rounded half to even as a number is
// when it is stored in such a field; a value the field cannot hold is refused
// rather than wrapped into another id.
qint64 wholeNumber(const QString& text, qint64 low, qint64 high)
{
    const double value = StrToFloatAny(text, 0);
    const qint64 whole = RoundHalfEvenInt(value);
    if (!std::isfinite(value) || whole < low || whole > high)
        throw AppError(QStringLiteral("E3387UVM: Number out of range in row text: ") + text.left(60));
    return whole;
}

bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::Float
        || type == FieldType::DateTime;
}
} // namespace

QString valueToText(const QVariant& value, FieldType type)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (isNumeric(type))
        return FloatToGeneralText(value.toDouble());
    if (type == FieldType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    QString text = value.toString();
    return text.replace(u'|', EscapedBar);
}

QString rowToText(const BankSchema::Table& table, const QList<QVariant>& values)
{
    QString text;
    for (int i = 0; i < table.fields.size(); ++i) {
        const BankSchema::Field& f = table.fields[i];
        text += BankSchema::fieldNameToText(f.name) + u':'
              + valueToText(i < values.size() ? values[i] : QVariant(), f.type) + u'|';
    }
    return text;
}

QList<QPair<QString, QString>> parseItems(const QString& text)
{
    QList<QPair<QString, QString>> items;
    const QStringList parts = text.split(u'|', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const int colon = part.indexOf(u':');
        if (colon <= 0)
            throw AppError(QStringLiteral("E3388UVM: Invalid item in row text: ") + part.left(60));
        QString value = part.mid(colon + 1);
        items.append({BankSchema::textToFieldName(part.left(colon)), value.replace(EscapedBar, QStringLiteral("|"))});
    }
    return items;
}

QVariant textToValue(const QString& text, FieldType type)
{
    if (text.isEmpty())
        return {};
    switch (type) {
    case FieldType::Integer:
        return wholeNumber(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case FieldType::SmallInt:
        return wholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    case FieldType::Float:
    case FieldType::DateTime:
        return StrToFloatAny(text, 0);
    case FieldType::Boolean:
        return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    return text;
}

Tags parseTags(const QString& text)
{
    const QStringList parts = text.split(u':');
    bool ok[3] = {false, false, false};
    Tags tags;
    if (parts.size() == 3) {
        tags.tag = parts[0].trimmed().toInt(&ok[0]);
        tags.id1 = parts[1].trimmed().toInt(&ok[1]);
        tags.id2 = parts[2].trimmed().toInt(&ok[2]);
    }
    if (!(ok[0] && ok[1] && ok[2]))
        throw AppError(QStringLiteral("E3389UVM: Invalid row tags: ") + text.left(60));
    if (tags.tag < 1 || tags.tag > BankSchema::LastTag)
        throw AppError(QStringLiteral("E3390UVM: Unknown table tag: ") + QString::number(tags.tag));
    return tags;
}

} // namespace RowText
