#pragma once
// Offscreen screenshots of windows: a PNG per window and state in the
// folder "screenshots" beside the test programs.

#include <QString>

class QWidget;

QString ScreenshotPath(const QString& name);
// Shows the widget, lets it paint and saves it; false when saving failed.
bool SaveScreenshot(QWidget* widget, const QString& name);
