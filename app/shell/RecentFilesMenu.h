// RecentFilesMenu: File ▸ Open Recent. One item per recent file, newest first, showing the file's
// name and its folder; a file that no longer exists is shown disabled. Choosing one posts
// "com.gridwren.openURL" with its URL, as any other way of opening a file does. "Clear Menu"
// empties the list.
#pragma once

#include <QMenu>

class RecentFiles;

class RecentFilesMenu : public QMenu {
    Q_OBJECT
public:
    RecentFilesMenu(RecentFiles& recent, QWidget* parent);

private:
    // Lays the items out again from the list.
    void rebuild();

    RecentFiles& recent_;  // owned by the window
};
