// WelcomeView: what the window shows until a dataset is loaded: the mark, title and subtitle,
// three feature badges, the open and sample buttons, the drop hint and the more-tools link.
#pragma once

#include <QWidget>

class QPushButton;

class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(QWidget* parent = nullptr);

signals:
    void openFileRequested();
    void loadSampleRequested();
    void moreToolsRequested();
};
