// The look of a sheet's prominent button (the main action: send, close): white text on the teal
// accent, greyed while disabled.
#pragma once

class QPushButton;

namespace ProminentButton {
void apply(QPushButton* button);
}  // namespace ProminentButton
