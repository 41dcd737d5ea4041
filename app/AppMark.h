// AppMark: the application's mark on the welcome screen, a rounded square with a teal-to-green
// gradient and the table symbol in white.
#pragma once

#include <QWidget>

class AppMark : public QWidget {
    Q_OBJECT
public:
    explicit AppMark(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
