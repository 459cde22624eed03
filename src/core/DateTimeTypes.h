#pragma once
// A date-time is a TDateTime: days since 30 December 1899 as a double, the
// fraction being the time of day. The value 0 means "no date" to the date texts.

using TDateTime = double;

namespace DateTimeRange {
// The range of date-time serials: -657434 is 1 January of year 100, 00:00;
// 2958465.99999 is 31 December 9999, 23:59:59.
constexpr TDateTime Min = -657434.0;
constexpr TDateTime Max = 2958465.99999;
}
