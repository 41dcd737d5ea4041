// The Gridwren desktop application: one main window over the loaded file. Files named on the
// command line are opened; when Gridwren already runs for this user on this display, they are
// handed to it; if it stays too busy to take them, this launch opens them in a window of its own
// and leaves that instance's endpoint alone.
#include <QApplication>
#include <QDir>

#include "Version.h"
#include "app/window/ContentView.h"
#include "app/shell/GridwrenApp.h"
#include "ui/Localization.h"
#include "app/window/ScreenshotMode.h"
#include "app/shell/SingleInstance.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Gridwren"));
    QApplication::setApplicationName(QStringLiteral("Gridwren"));
    QApplication::setApplicationVersion(QStringLiteral(GRIDWREN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("gridwren"));
    Localization::install();

    const QList<QUrl> urls = GridwrenApp::urlsFromArguments(application.arguments().mid(1), QDir::currentPath());

    // A screenshot run is a one-off of its own and neither forwards nor receives files.
    SingleInstance instance;
    if (!ScreenshotMode::isRequested()) {
        switch (instance.forwardToRunningInstance(urls)) {
            case SingleInstance::Forward::handedOver: return 0;
            case SingleInstance::Forward::noInstance: instance.listen(); break;
            case SingleInstance::Forward::noAnswer: break;  // a window of its own; the endpoint stays theirs
        }
    }

    GridwrenApp app;
    app.receiveFilesFrom(instance);
    app.show();
    app.openURLs(urls);
    ScreenshotMode::armIfRequested(app.window());
    return application.exec();
}
