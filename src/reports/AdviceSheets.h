#pragma once
// The two advice sheets built into the diet report ("Premisas Base 1" and
// "Premisas Base 2"), as styled text.

#include <QString>

namespace dietreport {

// Sheet 1 or 2; empty for any other number.
QString HojaDeConsejos(int n);

} // namespace dietreport
