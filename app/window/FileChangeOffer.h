// FileChangeOffer: watches the file the window shows and, when it is written to, replaced or
// removed on disk, offers to load it again ("The file changed on disk." with "Reload"), instead
// of leaving rows on screen that the file no longer holds. One offer at a time; after a reload
// the new load watches the file again.
#pragma once

#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class FileChangeOffer : public QObject {
    Q_OBJECT
public:
    // The offer opens as a window-modal alert over `window`.
    explicit FileChangeOffer(QWidget* window);

    // Watches `path` from now on (an empty path stops watching), and closes an offer for the
    // file shown before.
    void watch(const QString& path);

signals:
    void reloadRequested(const QString& path);  // the user chose "Reload"

private:
    void offer();

    QWidget* window_;              // the window the offer opens over
    QFileSystemWatcher watcher_;   // the shown file, while one is shown
    QString path_;                 // the shown file; empty for none
    QPointer<QMessageBox> alert_;  // the open offer
};
