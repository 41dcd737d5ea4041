// DropOutline: the dashed teal frame shown while a file is dragged over the window. It lets
// every mouse event through to the content below.
#pragma once

#include "ui/CoveringOverlay.h"

class DropOutline : public CoveringOverlay {
    Q_OBJECT
public:
    explicit DropOutline(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
