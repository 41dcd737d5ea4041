// FileChangeOffer: the window's file watch and its reload offer.
#include "app/window/FileChangeOffer.h"

#include <QPushButton>

// Connects one file watcher to one message box. A change signal for the current path leads to
// offer(), and the box's Reload button emits reloadRequested() with that path. watch() moves both
// to another file: it replaces the watched path and closes an offer that is still open.
FileChangeOffer::FileChangeOffer(QWidget* window) : QObject(window), window_(window) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        if (path == path_) offer();
    });
}

void FileChangeOffer::watch(const QString& path) {
    // removePaths() prints a warning when given an empty list, hence the check.
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (alert_) alert_->close();
    path_ = path;
    if (!path_.isEmpty()) watcher_.addPath(path_);
}

void FileChangeOffer::offer() {
    if (alert_) return;  // one write often arrives as several changes
    alert_ = new QMessageBox(QMessageBox::Information, QStringLiteral("File Changed"),
                             QStringLiteral("The file changed on disk."), QMessageBox::NoButton, window_);
    QPushButton* reload = alert_->addButton(QStringLiteral("Reload"), QMessageBox::AcceptRole);
    alert_->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    alert_->setDefaultButton(reload);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    // The click handler gets its own copy, so it reports the file the alert was opened for even if
    // path_ has changed since.
    const QString path = path_;
    connect(reload, &QPushButton::clicked, this, [this, path] { emit reloadRequested(path); });
    alert_->open();
}
