// The Open Recent submenu, rebuilt whenever it opens or the list changes.
#include "app/shell/RecentFilesMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/window/RecentFiles.h"
#include "ui/Localization.h"
#include "ui/NotificationCenter.h"

RecentFilesMenu::RecentFilesMenu(RecentFiles& recent, QWidget* parent)
    : QMenu(Localization::text("menu.open_recent"), parent), recent_(recent) {
    setObjectName(QStringLiteral("openRecentMenu"));
    menuAction()->setObjectName(QStringLiteral("openRecentAction"));
    // The files may come and go while the menu is closed: it is laid out when it opens.
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::rebuild);
    // Queued: "Clear Menu" changes the list while its own action is still being triggered.
    connect(&recent_, &RecentFiles::changed, this, &RecentFilesMenu::rebuild, Qt::QueuedConnection);
    rebuild();
}

void RecentFilesMenu::rebuild() {
    clear();
    const QStringList files = recent_.files();
    for (const QString& path : files) {
        const QFileInfo info(path);
        QAction* item = addAction(
            Localization::format("menu.recent_item", {info.fileName(), QDir::toNativeSeparators(info.absolutePath())}));
        item->setToolTip(path);
        item->setEnabled(info.isFile());
        connect(item, &QAction::triggered, this, [path] {
            NotificationCenter::defaultCenter().post(NotificationCenter::openURL, QUrl::fromLocalFile(path));
        });
    }
    addSeparator();
    QAction* clearItem = addAction(Localization::text("menu.clear_recent"));
    clearItem->setObjectName(QStringLiteral("clearRecentAction"));
    clearItem->setEnabled(!files.isEmpty());
    connect(clearItem, &QAction::triggered, &recent_, &RecentFiles::clear);
}
