#pragma once
// Errors of the embedded database layer. The message says what failed and on
// which file or table; callers above the platform layer show it as it is.

#include "platform/error/Q11Error.h"

#include <QString>

namespace db {

class DbError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

} // namespace db
