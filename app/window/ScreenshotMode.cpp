// Grabs the window into a PNG after a delay, for headless checks of the layout.
#include "app/window/ScreenshotMode.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace ScreenshotMode {

bool isRequested() { return !qEnvironmentVariableIsEmpty("GRIDWREN_SCREENSHOT"); }

void armIfRequested(QWidget* window) {
    const QString path = qEnvironmentVariable("GRIDWREN_SCREENSHOT");
    if (path.isEmpty()) return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("GRIDWREN_SCREENSHOT_DELAY_MS", &ok);
    if (!ok) delay = 1500;
    QTimer::singleShot(delay, window, [window, path] {
        window->grab().save(path);
        QApplication::quit();
    });
}

}  // namespace ScreenshotMode
