#pragma once
// Small helpers that drive modal windows in offscreen tests: an action queued
// to run once the modal loop is running, and key presses sent to the widget
// that has the focus.

#include <QString>
#include <Qt>

#include <functional>

class QWidget;

// Runs `action` from the event loop, after the caller's next exec() has shown
// its window.
void WhenShown(std::function<void()> action);

// Runs `action` once a modal window other than `outer` is up: for a second
// window opened while `outer` is showing.
void WhenModalOtherThan(QWidget* outer, std::function<void()> action);

// Lets events (timers, queued calls) run until the condition holds or the
// time is up; gives the condition's last value.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 30000);

// The widget with the keyboard focus in the active window, else `fallback`.
QWidget* FocusOr(QWidget* fallback);

// Sends a key press and release to `target` (the focus widget when null).
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());

// Types the characters one by one into `target`.
void TypeText(QWidget* target, const QString& text);

// Holds a key down (a press without release, seen by the application's key
// tracker) and lets it go again.
void HoldKey(int key);
void ReleaseKey(int key);
