// The recent-files list in QSettings.
#include "app/window/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

// Keeps no copy of the list: each call reads it from QSettings, so several instances see the same
// entries. add() and clear() store first and then emit changed(), so a listener that calls files()
// gets the new list.
RecentFiles::RecentFiles(QObject* parent) : QObject(parent) {}

QStringList RecentFiles::files() const { return QSettings().value(QString::fromLatin1(settingKey)).toStringList(); }

void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    // Entries are compared as text, which is why the path is made absolute first. Adding b to {a,
    // b, c} gives {b, a, c}.
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > maxFiles) list.removeLast();
    QSettings().setValue(QString::fromLatin1(settingKey), list);
    emit changed();
}

void RecentFiles::clear() {
    QSettings().remove(QString::fromLatin1(settingKey));
    emit changed();
}

QString RecentFiles::startFolder() const {
    const QStringList list = files();
    if (!list.isEmpty()) {
        // Only the newest entry is tried; if its folder is gone, older entries are not consulted.
        const QFileInfo folder(QFileInfo(list.first()).absolutePath());
        if (folder.isDir()) return folder.absoluteFilePath();
    }
    return QDir::homePath();
}
