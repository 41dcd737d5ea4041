// LoadingOverlay: shown while a load runs. It dims the content with black at 18 %, takes every
// mouse click so the content cannot be used, and shows "Indexing…" with a busy indicator.
#pragma once

#include "ui/CoveringOverlay.h"

class LoadingOverlay : public CoveringOverlay {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* panel_ = nullptr;  // the rounded card in the centre
};
