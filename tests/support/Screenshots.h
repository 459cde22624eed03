#pragma once
// Offscreen screenshots of windows, saved as PNG files in the build folder
// ("screenshots" beside the test programs) so that a person can look at them.

#include <QString>

class QWidget;

// The path of a screenshot file of that name (the folder is created).
QString ScreenshotPath(const QString& name);

// Grabs the widget as it is shown and saves it; false when it failed.
bool SaveScreenshot(QWidget* widget, const QString& name);
