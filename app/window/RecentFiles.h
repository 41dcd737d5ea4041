// RecentFiles: the files the window opened last, newest first, kept in the settings so that they
// outlive the process. It also decides where the open dialog starts: in the folder of the last
// file opened, or in the home folder.
//
//     recent.add("/data/orders.csv");        // front of the list, once
//     recent.files();                         // {"/data/orders.csv", …}
//     recent.startFolder();                   // "/data"
#pragma once

#include <QObject>
#include <QStringList>

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int maxFiles = 10;                                           // older ones drop off
    static constexpr const char* settingKey = "com.gridwren.direct.recentFiles";  // a list of paths

    explicit RecentFiles(QObject* parent = nullptr);

    // The paths, newest first (files that are gone included; the menu shows them disabled).
    QStringList files() const;
    // Puts the absolute path of `path` at the front, removing an older entry of the same file.
    void add(const QString& path);
    // Forgets every entry.
    void clear();
    // The folder of the newest entry while it exists, else the home folder.
    QString startFolder() const;

signals:
    void changed();  // the list was added to or cleared
};
