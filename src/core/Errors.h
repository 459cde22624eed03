#pragma once
// The two exceptions of the system: AppError carries a message text that
// begins with its code ("E7254ufm: ID not found. "), where a "|" separates the
// title from further lines; AbortError is a user's cancellation, which every
// handler lets pass silently.

#include <QString>
#include <stdexcept>

class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

class AbortError : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
