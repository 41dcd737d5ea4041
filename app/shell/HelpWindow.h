// HelpWindow: the user guide, a Markdown page compiled into the program (resources/help/guide.md)
// shown in a window of its own beside the main window. One at a time: asking again brings it
// forward.
//
//     HelpWindow::present(mainWindow);
#pragma once

#include <QDialog>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent);

    // Shows the guide for `window`: the open one brought forward, or a new one.
    static HelpWindow* present(QWidget* window);
    // The guide's Markdown text, from the program's resources.
    static QString guideText();

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;  // renders the guide; links inside it move within the page
};
