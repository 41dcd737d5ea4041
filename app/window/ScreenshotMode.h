// Headless screenshot mode: when GRIDWREN_SCREENSHOT names a file, the window is grabbed into it
// after GRIDWREN_SCREENSHOT_DELAY_MS milliseconds and the application quits.
#pragma once

class QWidget;

namespace ScreenshotMode {
// Whether the environment asks for a screenshot.
bool isRequested();
// Arms the timer when the environment asks for a screenshot; does nothing otherwise.
void armIfRequested(QWidget* window);
}  // namespace ScreenshotMode
