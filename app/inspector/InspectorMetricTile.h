// InspectorMetricTile: one tile of the inspector's summary grid, a small title over a value that
// shrinks to 80 % of its size before it is cut.
#pragma once

#include <QString>
#include <QWidget>

class InspectorMetricTile : public QWidget {
    Q_OBJECT
public:
    InspectorMetricTile(QString title, QWidget* parent);

    void setValue(const QString& value);
    const QString& title() const { return title_; }
    const QString& value() const { return value_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;  // caption over the value
    QString value_;  // the figure
};
