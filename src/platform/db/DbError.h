#pragma once
// Errors of the embedded database layer. The message says what failed and on
// which file or table; callers above the platform layer show it as it is.

#include <QString>
#include <stdexcept>

namespace db {

class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace db
