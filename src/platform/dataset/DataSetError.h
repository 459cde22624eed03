#pragma once
// Failure of an in-memory table operation (wrong state, unknown field, a text
// that does not fit the field's type). The message is the system's text.

#include <QString>
#include <stdexcept>

class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
