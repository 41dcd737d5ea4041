// CoveringOverlay: a child widget that always covers its parent exactly and stays above the
// parent's other children. Base of the loading overlay and the drop outline.
#pragma once

#include <QWidget>

class CoveringOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CoveringOverlay(QWidget* parent);

    // Shows or hides the overlay, raising it above siblings added since.
    void setActive(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
