#pragma once
// The one base of the program's exceptions (AppError, AbortError,
// db::DbError, DataSetError, ini::IniError): a QString message, kept as
// given, and what() as its UTF-8 bytes. The error report catches this base
// once and shows message(), so accented text reaches the user unchanged.

#include <QByteArray>
#include <QString>

#include <exception>

class Q11Error : public std::exception
{
public:
    explicit Q11Error(const QString& message) : m_message(message), m_what(message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
