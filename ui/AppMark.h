// AppMark: the application's mark on the welcome screen, a rounded square with a teal-to-green
// gradient and the table symbol in white.
#pragma once

#include <QIcon>
#include <QWidget>

class QPainter;

class AppMark : public QWidget {
    Q_OBJECT
public:
    explicit AppMark(QWidget* parent = nullptr);

    // The mark as the application's window icon.
    static QIcon applicationIcon();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints the mark into the 84-point square at the painter's origin.
    static void paintMark(QPainter& painter, qreal pixelRatio);
};
