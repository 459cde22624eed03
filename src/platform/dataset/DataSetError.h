#pragma once
// Failure of an in-memory table operation (wrong state, unknown field, a text
// that does not fit the field's type). The message is the system's text.

#include "platform/error/Q11Error.h"

#include <QString>

namespace dataset {

class DataSetError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

} // namespace dataset
