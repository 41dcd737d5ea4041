// AboutWindow: the application's name, version and build, its maker, its licence and a link to
// the privacy statement, in a small window sized for its text and its title.
//
//     new AboutWindow(mainWindow, [] { /* show the privacy sheet */ })->show();
#pragma once

#include <QDialog>
#include <functional>

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `showPrivacy` runs when the privacy link is followed.
    AboutWindow(QWidget* parent, std::function<void()> showPrivacy);

    // Shows the About window for `window`: the open one brought forward, or a new one.
    static AboutWindow* present(QWidget* window, std::function<void()> showPrivacy);
};
