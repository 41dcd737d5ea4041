// BusyIndicator: a small spinning arc that says work is under way. It turns only while shown
// (setBusy(true)); hidden, it keeps its place so that showing it never lays out its row again.
#pragma once

#include <QTimer>
#include <QWidget>

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    // An indicator of `diameter` pixels, hidden until setBusy(true).
    explicit BusyIndicator(int diameter, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return timer_.isActive(); }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;   // the arc's outer size in pixels
    int angle_ = 0;  // where the arc starts, in degrees; advances with each tick
    QTimer timer_;   // ticks while busy
};
