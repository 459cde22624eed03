/*
 * Turns a key press in a value grid's editing box into a close, a commit, a beep or a mapped
 * character.
 */
#include "patients/ui/InPlaceValueEditor.h"

#include "core/ProcessHooks.h"
#include "patients/ControlValuesGrid.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace InPlaceValueEditor {

bool Key(QLineEdit& edit, const QString& type, const QKeyEvent& key, const std::function<void()>& close,
         const std::function<bool()>& commit, const std::function<void()>& moveOn)
{
    if (key.key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key.key() == Qt::Key_Tab) {
        CallBeep();
        return true;
    }
    // A refused commit still counts as handled; only the move to the next value is skipped.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        if (commit())
            moveOn();
        return true;
    }
    const QString t = key.text();
    if (t.size() == 1 && t[0].isPrint()) {
        bool beep = false;
        const QChar mapped = ControlValuesGrid::MapKey(type, t[0], beep);
        if (beep) {
            CallBeep();
            return true;
        }
        // An unchanged character falls through to false, leaving the line edit to type it; a
        // changed one is inserted here, replacing any selected text.
        if (mapped != t[0]) {
            edit.insert(mapped);
            return true;
        }
    }
    return false;
}

} // namespace InPlaceValueEditor
