// Menu construction: titles, order, separators, shortcuts and the notification each posts.
#include "app/shell/AppMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "Version.h"
#include "ui/Localization.h"
#include "ui/NotificationCenter.h"
#include "services/AnonymousTelemetry.h"
#include "services/PrivacyPolicySheet.h"
#include "services/UpdateChecker.h"

namespace AppMenus {
namespace {
// A menu item that posts `notification` when chosen.
QAction* postingItem(QMenu* menu, const QString& title, const char* notification,
                     const QKeySequence& shortcut = QKeySequence()) {
    QAction* action = menu->addAction(title);
    action->setShortcut(shortcut);
    const QString name = QString::fromLatin1(notification);
    QObject::connect(action, &QAction::triggered, menu, [name] { NotificationCenter::defaultCenter().post(name); });
    return action;
}

void addApplicationItems(QMenu* menu, AnonymousTelemetry& telemetry, QWidget* window) {
    const QString appName = Localization::text("app.name");
    QAction* about = menu->addAction(QStringLiteral("About %1").arg(appName));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, window, [window, appName] {
        QMessageBox::about(window, QStringLiteral("About %1").arg(appName),
                           QStringLiteral("<b>%1</b><br>Version %2 (%3)")
                               .arg(appName, QStringLiteral(GRIDWREN_VERSION), QStringLiteral(GRIDWREN_BUILD_NUMBER)));
    });

    QAction* checkForUpdates = menu->addAction(QStringLiteral("Check for Updates…"));
    checkForUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    QObject::connect(checkForUpdates, &QAction::triggered, menu, [] {
        // A task of its own on the GUI thread; the checker reports the outcome itself.
        QTimer::singleShot(0, &UpdateChecker::shared(), [] { UpdateChecker::shared().checkForUpdatesManually(); });
    });

    QAction* moreTools = postingItem(menu, QStringLiteral("More Free Mac Tools…"), NotificationCenter::openMoreTools);
    moreTools->setMenuRole(QAction::ApplicationSpecificRole);
    menu->addSeparator();

    QAction* usageStats = menu->addAction(QStringLiteral("Share Anonymous Usage Stats"));
    usageStats->setObjectName(QStringLiteral("usageStatsToggle"));
    usageStats->setMenuRole(QAction::ApplicationSpecificRole);
    usageStats->setCheckable(true);
    usageStats->setChecked(telemetry.isEnabled());
    QObject::connect(usageStats, &QAction::toggled, &telemetry, &AnonymousTelemetry::setEnabled);
    QObject::connect(&telemetry, &AnonymousTelemetry::isEnabledChanged, usageStats, &QAction::setChecked);

    QAction* privacy = menu->addAction(QStringLiteral("Privacy…"));
    privacy->setMenuRole(QAction::ApplicationSpecificRole);
    QObject::connect(privacy, &QAction::triggered, window, [window] {
        // One privacy sheet at a time; choosing the item again brings it forward.
        auto* open = window->findChild<PrivacyPolicySheet*>();
        if (!open) open = new PrivacyPolicySheet(window);
        open->show();
        open->raise();
    });

    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit %1").arg(appName));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, window, &QWidget::close);
}
}  // namespace

void install(QMenuBar* menuBar, AnonymousTelemetry& telemetry, QWidget* window) {
    // On macOS the items of this menu move into the system's application menu by their roles.
    QMenu* application = menuBar->addMenu(Localization::text("app.name"));
    addApplicationItems(application, telemetry, window);

    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    postingItem(file, Localization::text("welcome.open_file"), NotificationCenter::openFile,
                QKeySequence(Qt::CTRL | Qt::Key_O));
    postingItem(file, Localization::text("welcome.load_sample"), NotificationCenter::loadSample,
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));

    QMenu* data = menuBar->addMenu(QStringLiteral("Data"));
    postingItem(data, Localization::text("toolbar.search_placeholder"), NotificationCenter::focusSearch,
                QKeySequence(Qt::CTRL | Qt::Key_F));
    postingItem(data, Localization::text("toolbar.inspector"), NotificationCenter::toggleInspector,
                QKeySequence(Qt::CTRL | Qt::Key_I));
    data->addSeparator();
    postingItem(data, Localization::text("toolbar.sql"), NotificationCenter::openSQL,
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    postingItem(data, Localization::text("toolbar.diff"), NotificationCenter::openDiff,
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    postingItem(data, Localization::text("toolbar.export"), NotificationCenter::openExport,
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    QMenu* help = menuBar->addMenu(QStringLiteral("Help"));
    const QString appName = Localization::text("app.name");
    QAction* appHelp = help->addAction(QStringLiteral("%1 Help").arg(appName));
    QObject::connect(appHelp, &QAction::triggered, window, [window, appName] {
        QMessageBox::information(window, QStringLiteral("%1 Help").arg(appName),
                                 QStringLiteral("Help isn’t available for %1.").arg(appName));
    });
    help->addSeparator();
    postingItem(help, QStringLiteral("Send Feedback / Report Bug…"), NotificationCenter::openFeedback);
}
}  // namespace AppMenus
