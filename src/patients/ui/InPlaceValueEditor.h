#pragma once
// The in-place editor of the value grids (control values, body composition):
// a line edit laid over the value column of a row, keyed by the row's value
// type (patients/ControlValuesGrid.h).

#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;
class QTableWidget;

namespace InPlaceValueEditor {

// Lays the editor over column 1 of the grid's row (0-based) and focuses it:
// with nothing typed the cell's text is selected, else the typed text stands
// with the caret at its end.
void Open(QTableWidget& grid, QLineEdit& edit, int row, const QString& typed);

// The editor's keys: Escape closes it, Tab beeps, Enter commits (and moves on
// when the commit took), and a printable key is mapped for the value type (a
// beep for a key the type refuses). True when the key was handled here.
bool Key(QLineEdit& edit, const QString& type, const QKeyEvent& key, const std::function<void()>& close,
         const std::function<bool()>& commit, const std::function<void()>& moveOn);

} // namespace InPlaceValueEditor
