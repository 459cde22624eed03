#include "platform/dataset/Field.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetError.h"
#include "platform/dataset/FieldNumberText.h"

#include <cmath>
#include <limits>

namespace dataset {

namespace {

const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

// "T", "tr", "TRUE" read true; "f", "False" read false: any non-empty start of
// the two words, in any case.
bool textToBoolean(const QString& text, bool& value)
{
    if (text.isEmpty())
        return false;
    if (TrueText.startsWith(text, Qt::CaseInsensitive)) {
        value = true;
        return true;
    }
    if (FalseText.startsWith(text, Qt::CaseInsensitive)) {
        value = false;
        return true;
    }
    return false;
}

bool textToInteger(const QString& text, qint64& value)
{
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

// Rounds half to even; false when the result does not fit 64 bits.
bool roundToInteger(double number, qint64& value)
{
    const double rounded = std::nearbyint(number);
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18)
        return false;
    value = qint64(rounded);
    return true;
}

} // namespace

const QString& Field::fieldName() const { return m_owner->fieldDef(m_index).name; }
FieldType Field::dataType() const { return m_owner->fieldDef(m_index).type; }
FieldKind Field::fieldKind() const { return m_owner->fieldDef(m_index).kind; }
int Field::size() const { return m_owner->fieldDef(m_index).size; }

QVariant Field::value() const { return m_owner->fieldValue(m_index); }
bool Field::isNull() const { return !value().isValid(); }
void Field::clear() { store(QVariant()); }
void Field::store(QVariant value) { m_owner->setFieldValue(m_index, std::move(value)); }

void Field::conversionError(const QString& text, const char* what) const
{
    throw DataSetError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(what)));
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QString();
    switch (valueClass()) {
    case ValueClass::Text: return v.toString();
    case ValueClass::Integer: return QString::number(v.toLongLong());
    case ValueClass::Boolean: return v.toBool() ? TrueText : FalseText;
    case ValueClass::Number: return fieldNumberToText(v.toDouble());
    case ValueClass::Bytes: return QString::fromUtf8(v.toByteArray());
    case ValueClass::None: break;
    }
    return QString();
}

void Field::setAsString(const QString& text)
{
    const ValueClass cls = valueClass();
    if (cls == ValueClass::Text) {
        store(text);
        return;
    }
    if (cls == ValueClass::Bytes) {
        store(text.toUtf8());
        return;
    }
    if (text.isEmpty()) {
        clear();
        return;
    }
    switch (cls) {
    case ValueClass::Integer: {
        qint64 number = 0;
        if (!textToInteger(text, number))
            conversionError(text, "integer");
        store(number);
        return;
    }
    case ValueClass::Boolean: {
        bool flag = false;
        if (!textToBoolean(text, flag))
            conversionError(text, "boolean");
        store(flag);
        return;
    }
    case ValueClass::Number: {
        double number = 0;
        if (!fieldTextToNumber(text, number))
            conversionError(text, "floating point");
        store(number);
        return;
    }
    default:
        break;
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    switch (valueClass()) {
    case ValueClass::Number: return v.toDouble();
    case ValueClass::Integer: return double(v.toLongLong());
    case ValueClass::Boolean: return v.toBool() ? 1 : 0;
    case ValueClass::Text:
    case ValueClass::Bytes: {
        const QString text = asString();
        double number = 0;
        if (!fieldTextToNumber(text, number))
            conversionError(text, "floating point");
        return number;
    }
    case ValueClass::None: break;
    }
    return 0;
}

void Field::setAsFloat(double number)
{
    switch (valueClass()) {
    case ValueClass::Number: store(number); return;
    case ValueClass::Integer: {
        qint64 rounded = 0;
        if (!roundToInteger(number, rounded))
            conversionError(fieldNumberToText(number), "integer");
        store(rounded);
        return;
    }
    case ValueClass::Boolean: store(number != 0); return;
    case ValueClass::Text:
    case ValueClass::Bytes: setAsString(fieldNumberToText(number)); return;
    case ValueClass::None: break;
    }
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    qint64 number = 0;
    switch (valueClass()) {
    case ValueClass::Integer: return v.toLongLong();
    case ValueClass::Boolean: return v.toBool() ? 1 : 0;
    case ValueClass::Number:
        if (!roundToInteger(v.toDouble(), number))
            conversionError(asString(), "integer");
        return number;
    case ValueClass::Text:
    case ValueClass::Bytes:
        if (!textToInteger(asString(), number))
            conversionError(asString(), "integer");
        return number;
    case ValueClass::None: break;
    }
    return 0;
}

int Field::asInteger() const
{
    const qint64 number = asLargeInt();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        conversionError(asString(), "integer");
    return int(number);
}

void Field::setAsInteger(qint64 number)
{
    switch (valueClass()) {
    case ValueClass::Integer: store(number); return;
    case ValueClass::Number: store(double(number)); return;
    case ValueClass::Boolean: store(number != 0); return;
    case ValueClass::Text:
    case ValueClass::Bytes: setAsString(QString::number(number)); return;
    case ValueClass::None: break;
    }
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    switch (valueClass()) {
    case ValueClass::Boolean: return v.toBool();
    case ValueClass::Integer: return v.toLongLong() != 0;
    case ValueClass::Number: return v.toDouble() != 0;
    case ValueClass::Text:
    case ValueClass::Bytes: {
        bool flag = false;
        if (!textToBoolean(asString(), flag))
            conversionError(asString(), "boolean");
        return flag;
    }
    case ValueClass::None: break;
    }
    return false;
}

void Field::setAsBoolean(bool flag)
{
    switch (valueClass()) {
    case ValueClass::Boolean: store(flag); return;
    case ValueClass::Integer: store(qint64(flag ? 1 : 0)); return;
    case ValueClass::Number: store(flag ? 1.0 : 0.0); return;
    case ValueClass::Text:
    case ValueClass::Bytes: setAsString(flag ? TrueText : FalseText); return;
    case ValueClass::None: break;
    }
}

} // namespace dataset
