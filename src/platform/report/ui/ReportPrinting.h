#pragma once
// Sends prepared pages to a printer (or to Qt's PDF printer), each page at
// its own size and orientation, scaled from layout units to the printer's
// resolution.

#include "platform/report/PreparedReport.h"

class QPrinter;

namespace report {

// Prints pages fromPage to toPage (1-based, 0 for all). False when the
// printer could not start.
bool printReport(const PreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0);

} // namespace report
