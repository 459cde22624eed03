#pragma once
// Prepares a report: runs its page templates band by band, calls the
// report's events, lays the texts out, moves bands that do not fit to the
// next column or page, splits the bands that may split, and gives the pages
// as display lists.
//
// With doublePass the whole run happens twice: the first pass counts the
// pages (its "[TotalPages#]" is 0, EngineState::finalPass false), the
// second builds the pages with the count known.
//
// The order for one band: before-print of the band; when it is visible,
// before-print of each visible object and the object's texts expanded
// (get-value for the names no dataset or counter answers); the band is
// measured and placed; after-print of each object, then of the band; the
// band's heights and positions are put back; then its child band.

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"

namespace report {

PreparedReport prepareReport(Report& report);

} // namespace report
