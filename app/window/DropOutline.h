// DropOutline: the dashed teal frame shown while a file is dragged over the window. It lets
// every mouse event through to the content below. With a frame target (the table's rows), it
// frames that area while it shows, so the dashes never run across the column headers.
#pragma once

#include <QPointer>

#include "ui/CoveringOverlay.h"

class DropOutline : public CoveringOverlay {
    Q_OBJECT
public:
    explicit DropOutline(QWidget* parent);

    // Frames `target` (a widget inside the overlay's parent) whenever it is visible.
    void setFrameTarget(QWidget* target) { target_ = target; }
    // The rectangle the frame is drawn in, in the overlay's coordinates.
    QRectF frameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> target_;  // the area to frame while visible; the whole overlay otherwise
};
