// The Gridwren desktop application: one main window over the loaded file.
#include <QApplication>
#include <QMainWindow>

#include "app/Localization.h"
#include "app/ScreenshotMode.h"

int main(int argc, char** argv) {
    // The application object must exist before the window, the first widget, and as the earlier
    // local it is destroyed after it. Localization is installed ahead of the title, the first text
    // looked up.
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Gridwren"));
    QApplication::setApplicationName(QStringLiteral("Gridwren"));
    Localization::install();

    QMainWindow window;
    window.setMinimumSize(980, 620);
    window.setWindowTitle(Localization::text("app.name"));
    window.show();
    ScreenshotMode::armIfRequested(&window);
    return application.exec();
}
