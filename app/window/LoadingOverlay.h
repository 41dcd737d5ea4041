// LoadingOverlay: shown while a load runs. It dims the content with black at 18 %, takes every
// mouse click so the content cannot be used, and shows "Indexing…" with a busy indicator, which
// becomes a progress bar when the load tells how far it has read.
#pragma once

#include <optional>

#include "ui/CoveringOverlay.h"

class QProgressBar;

class LoadingOverlay : public CoveringOverlay {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent);
    // The share read (0…1), or nothing for the busy indicator.
    void setProgress(std::optional<double> share);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* panel_ = nullptr;          // the rounded card in the centre
    QProgressBar* progress_ = nullptr;  // busy (range 0–0) or the share read, in thousandths
};
