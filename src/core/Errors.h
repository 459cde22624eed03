#pragma once
// The two exceptions of the system: AppError carries a message text that
// begins with its code ("E7254ufm: ID not found. "), where a "|" separates the
// title from further lines; AbortError is a user's cancellation, which every
// handler lets pass silently. Both derive from the program's one exception
// base, Q11Error.

#include "platform/error/Q11Error.h"

#include <QString>

class AppError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

class AbortError : public Q11Error
{
public:
    AbortError() : Q11Error(QStringLiteral("Operation aborted")) {}
};
