// Divider: the one-pixel line in the separator colour that parts areas of a window or sheet.
#pragma once

#include <QFrame>

namespace Divider {
// A horizontal (Qt::Horizontal) or vertical line owned by `parent`.
QFrame* make(Qt::Orientation orientation, QWidget* parent);
}  // namespace Divider
