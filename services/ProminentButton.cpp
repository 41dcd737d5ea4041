// The prominent button's style sheet.
#include "services/ProminentButton.h"

#include <QPushButton>

#include "ui/Palette.h"

namespace ProminentButton {
// Sets a button's whole look through one style sheet, replacing any it had before. The palette
// colours are written into the text when this runs, so a later colour change needs another call.
void apply(QPushButton* button) {
    QColor disabled = Palette::secondaryText();
    disabled.setAlphaF(0.18f);
    // Only the disabled background is made this faint, at 18% opacity; the disabled text has its
    // own colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                         " padding: 5px 16px; }"
                                         "QPushButton:pressed { background: %2; }"
                                         "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(Palette::teal().name(), Palette::teal().darker(120).name(),
                                   Palette::cssColor(disabled), Palette::cssColor(Palette::tertiaryText())));
}
}  // namespace ProminentButton
