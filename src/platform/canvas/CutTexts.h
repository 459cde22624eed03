#pragma once
// Painted texts shortened to their room. A painter that paints a text shorter
// than it is (cut with "...") tells NoteCutText the whole text and what it
// painted; a watcher, when one is set, hears each such text. The window tests
// set one so that a screenshot fails on a cut painted text as it does on a
// cut label.

#include <QString>

#include <functional>

using CutTextWatcher = std::function<void(const QString& whole, const QString& shown)>;

// Replaces the watcher (an empty one: none) and returns the one it replaced.
CutTextWatcher SetCutTextWatcher(CutTextWatcher watcher);
void NoteCutText(const QString& whole, const QString& shown);
