#pragma once
// The copy of a window's grid that the export writes in embedded mode: one
// column per visible column of the grid, in the order shown, and the rows
// the grid shows, filtered and sorted as it shows them. A grid over an
// in-memory dataset gives the dataset's field names and types; any other
// grid gives its column titles and texts.

#include "exchange/ExportTable.h"

#include <functional>

class QTableView;

namespace exchange {

// progress(done, total) between rows; false stops the copy (the rows copied
// so far are kept).
ExportTable TableFromGrid(QTableView* grid, const std::function<bool(int done, int total)>& progress = {});

} // namespace exchange
