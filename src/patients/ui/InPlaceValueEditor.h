#pragma once
// The keys of the value grids' in-place editor (control values, body
// composition), mapped by the row's value type (patients/ControlValuesGrid.h);
// its opening and commits are uikit's InPlaceEditor.

#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace InPlaceValueEditor {

// The editor's keys: Escape closes it, Tab beeps, Enter commits (and moves on
// when the commit took), and a printable key is mapped for the value type (a
// beep for a key the type refuses). True when the key was handled here.
bool Key(QLineEdit& edit, const QString& type, const QKeyEvent& key, const std::function<void()>& close,
         const std::function<bool()>& commit, const std::function<void()>& moveOn);

} // namespace InPlaceValueEditor
