#pragma once
// A field of an in-memory table: typed access to one column of the cursor's
// current row (or of the row being edited or inserted). Null is distinct from
// an empty text or a zero. Writes need the dataset in edit or insert state.

#include "platform/dataset/FieldTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace dataset {

class DataSet;

class Field
{
public:
    Field(DataSet& owner, int index) : m_owner(&owner), m_index(index) {}

    int index() const { return m_index; }
    const QString& fieldName() const;
    FieldType dataType() const;
    FieldKind fieldKind() const;
    int size() const;
    ValueClass valueClass() const { return valueClassOf(dataType()); }

    bool isNull() const;
    QVariant value() const;
    void clear();

    // Text: numbers through the installed number text, integers as plain
    // digits, Booleans as "True"/"False", null as empty text. Setting an empty
    // text on a non-text field makes it null.
    QString asString() const;
    void setAsString(const QString& text);

    double asFloat() const;
    void setAsFloat(double value);
    qint64 asLargeInt() const;
    int asInteger() const;
    void setAsInteger(qint64 value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    // Date-time serial number: days since 30 December 1899.
    double asDateTime() const { return asFloat(); }
    void setAsDateTime(double value) { setAsFloat(value); }

private:
    [[noreturn]] void conversionError(const QString& text, const char* what) const;
    void store(QVariant value);

    DataSet* m_owner;
    int m_index;
};

} // namespace dataset
