// The Gridwren desktop application: one main window over the loaded file. Files named on the
// command line are opened; when Gridwren already runs for this user on this display, they are
// handed to it; if it stays too busy to take them, this launch opens them in a window of its own
// and leaves that instance's endpoint alone. `gridwren -`, or a pipe into `gridwren` without
// arguments, opens a window of its own on standard input: a pipe cannot be handed to another process's window.
#include <QApplication>
#include <QDir>
#include <unistd.h>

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

    const QStringList arguments = application.arguments().mid(1);
    const QList<QUrl> urls = GridwrenApp::urlsFromArguments(arguments, QDir::currentPath());
    const bool readsInput = GridwrenApp::readsStandardInput(arguments, STDIN_FILENO);

    // A screenshot run is a one-off of its own and neither forwards nor receives files.
    SingleInstance instance;
    if (!ScreenshotMode::isRequested() && !readsInput) {
        switch (instance.forwardToRunningInstance(urls)) {
            case SingleInstance::Forward::handedOver: return 0;
            case SingleInstance::Forward::noInstance: instance.listen(); break;
            case SingleInstance::Forward::noAnswer: break;  // a window of its own; the endpoint stays theirs
        }
    }

    GridwrenApp app;
    app.receiveFilesFrom(instance);
    app.show();
    if (readsInput) app.window()->loadStandardInput();
    app.openURLs(urls);
    ScreenshotMode::armIfRequested(app.window());
    return application.exec();
}
