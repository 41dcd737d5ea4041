// The shell: window and menus, start-up task, and the open-URL path.
#include "app/shell/GridwrenApp.h"

#include <QApplication>
#include <QDir>
#include <QFileOpenEvent>
#include <QMenuBar>
#include <QTimer>
#include <sys/stat.h>

#include "ui/AppMark.h"
#include "app/shell/AppMenus.h"
#include "app/shell/RecentFilesMenu.h"
#include "app/shell/SingleInstance.h"
#include "app/window/ContentView.h"
#include "ui/NotificationCenter.h"
#include "services/AnonymousTelemetry.h"
#include "services/UpdateChecker.h"

GridwrenApp::GridwrenApp(QObject* parent)
    : QObject(parent), telemetry_(AnonymousTelemetry::shared()), window_(std::make_unique<ContentView>()) {
    startupSteps_ = {[] { AnonymousTelemetry::shared().track(AnonymousTelemetry::Event::launch()); },
                     [] { UpdateChecker::shared().checkSilentlyIfNeeded(); }};
    QApplication::setWindowIcon(AppMark::applicationIcon());
    AppMenus::install(window_->menuBar(), window_->actions(),
                      new RecentFilesMenu(window_->recentFiles(), window_->menuBar()));
    connect(window_.get(), &ContentView::contentFirstShown, this, &GridwrenApp::runStartupTask);
    // Opening a file counts as a usage event with its format, nothing more.
    connect(&window_->session(), &WindowSession::fileOpened, this, [](const QString& format) {
        AnonymousTelemetry::shared().track(AnonymousTelemetry::Event::fileOpened(format));
    });
    qApp->installEventFilter(this);
}

GridwrenApp::~GridwrenApp() { qApp->removeEventFilter(this); }

void GridwrenApp::show() { window_->show(); }

void GridwrenApp::openURLs(const QList<QUrl>& urls) {
    for (const QUrl& url : urls) NotificationCenter::defaultCenter().post(NotificationCenter::openURL, url);
}

void GridwrenApp::receiveFilesFrom(SingleInstance& instance) {
    connect(&instance, &SingleInstance::urlsReceived, this,
            [this](const QList<QUrl>& forwarded, const QString& activationToken) {
                // Qt's Wayland activation request presents the token it finds here, which lets the
                // compositor focus this window on behalf of the launch.
                if (!activationToken.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
                openURLs(forwarded);
                bringWindowForward();
            });
}

void GridwrenApp::bringWindowForward() {
    // A minimized window is restored first; the activation request then goes to the window
    // manager (_NET_ACTIVE_WINDOW on X11, xdg-activation on Wayland), which raises and focuses it.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

QList<QUrl> GridwrenApp::urlsFromArguments(const QStringList& arguments, const QString& workingDirectory) {
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-")) continue;
        const QUrl url = QUrl::fromUserInput(argument, workingDirectory, QUrl::AssumeLocalFile);
        if (url.isValid()) urls.append(url);
    }
    return urls;
}

bool GridwrenApp::readsStandardInput(const QStringList& arguments, int inputDescriptor) {
    if (arguments.contains(QStringLiteral("-"))) return true;
    if (!arguments.isEmpty()) return false;
    struct stat status {};
    if (fstat(inputDescriptor, &status) != 0) return false;
    return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

bool GridwrenApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        openURLs({static_cast<QFileOpenEvent*>(event)->url()});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void GridwrenApp::runStartupTask() {
    // Both steps return at once; neither result is used and nothing is reported to the user.
    if (startupSteps_.recordLaunch) startupSteps_.recordLaunch();
    if (startupSteps_.checkForUpdates) startupSteps_.checkForUpdates();
}
